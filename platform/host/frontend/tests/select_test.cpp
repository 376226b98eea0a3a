// The host frontend chosen from the environment: key scripts and their errors.
#include "platform/host/frontend/select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/host/frontend/headless.h"
#include "platform/host/testing/host_files.h"

namespace pc {
namespace {

// Each test puts a key script into the environment, as a file named by PC_KEYS or as text in
// PC_KEYS_TEXT, and checks the frontend or the error that choose_host_frontend returns. The
// environment belongs to the whole process, so the fixture unsets both variables before and after
// each test. A test that goes from one variable to the other must call clear() in between, because
// having both set is itself an error.
class FrontendChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        ::unsetenv("PC_KEYS");
        ::unsetenv("PC_KEYS_TEXT");
    }
};

// Any other frontend, or none, gives the largest size_t, which matches no expected count, so the
// caller's comparison fails instead of a null pointer being followed.
std::size_t scripted_events(const FrontendChoice& choice) {
    const auto* headless = dynamic_cast<const HeadlessFrontend*>(choice.frontend.get());
    return headless ? headless->events_left() : static_cast<std::size_t>(-1);
}

TEST_F(FrontendChoiceTest, AKeyScriptGivesTheHeadlessFrontendWithItsEvents) {
    ::setenv("PC_KEYS_TEXT", "text ab\nkey Enter\nswap A\nctrl-break\n", 1);
    FrontendChoice choice = choose_host_frontend();
    ASSERT_TRUE(choice.frontend) << choice.error;
    // Two characters, Enter, the swap and the ctrl-break make five.
    EXPECT_EQ(scripted_events(choice), 5u);

    clear();
    const pc::test::TempDir dir("keys");
    const auto file = dir.path() / "KEYS.TXT";
    pc::test::put_file(file, "# from a file\r\nkey F1 F2\r\n");
    ::setenv("PC_KEYS", file.c_str(), 1);
    choice = choose_host_frontend();
    ASSERT_TRUE(choice.frontend) << choice.error;
    EXPECT_EQ(scripted_events(choice), 2u);
}

TEST_F(FrontendChoiceTest, ABadKeySettingIsRefusedNamingIt) {
    struct Case {
        const char* keys_file;
        const char* keys_text;
        std::string error;
    };
    // The directory and the device are refused for their kind. /proc/self/mem passes as a file and
    // fails only when read. /tmp/x need not exist: the clash of the two settings is what gets
    // reported.
    const Case cases[] = {
        {nullptr, "key Enter\nkey Entr", "PC_KEYS_TEXT: line 2: unknown key \"Entr\""},
        {"/nonexistent/keys.txt", nullptr, "PC_KEYS: cannot read the key script /nonexistent/keys.txt"},
        {"/tmp", nullptr, "PC_KEYS: cannot read the key script /tmp: not a file or a pipe"},
        {"/dev/zero", nullptr, "PC_KEYS: cannot read the key script /dev/zero: not a file or a pipe"},
        {"/proc/self/mem", nullptr, "PC_KEYS: cannot read the key script /proc/self/mem: Input/output error"},
        {"/tmp/x", "key Enter", "PC_KEYS and PC_KEYS_TEXT are both set: give only one"},
    };
    for (const Case& c : cases) {
        clear();
        if (c.keys_file) ::setenv("PC_KEYS", c.keys_file, 1);
        if (c.keys_text) ::setenv("PC_KEYS_TEXT", c.keys_text, 1);
        const FrontendChoice choice = choose_host_frontend();
        EXPECT_FALSE(choice.frontend) << c.error;
        EXPECT_EQ(choice.error, c.error);
    }
}

TEST_F(FrontendChoiceTest, AKeyScriptFileMayHoldUpToOneMegabyte) {
    const pc::test::TempDir dir("keys");
    const std::string file = (dir.path() / "BIG_KEYS.TXT").string();
    // 2 + 61 + 1 bytes, so 16384 lines make exactly 1048576 bytes and the script ends right on the
    // limit. They are all comments, so a script without events is accepted too.
    const std::string line = "# " + std::string(61, '-') + "\n";  // 64 bytes
    std::string script;
    while (script.size() < (1u << 20)) script += line;
    pc::test::put_file(file, script);
    ::setenv("PC_KEYS", file.c_str(), 1);
    FrontendChoice choice = choose_host_frontend();
    EXPECT_TRUE(choice.frontend) << choice.error;

    // One byte more crosses the limit. The temporary stream closes at the end of this statement,
    // so the byte is in the file before it is read again.
    std::ofstream(file, std::ios::binary | std::ios::app) << "#";
    choice = choose_host_frontend();
    EXPECT_FALSE(choice.frontend);
    EXPECT_EQ(choice.error, "PC_KEYS: the key script " + file + " is larger than 1 MB");
}

}  // namespace
}  // namespace pc
