// Machine settings from the environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/host/settings/settings.h"
#include "platform/host/testing/host_files.h"

namespace {

namespace fs = std::filesystem;

// Feeds made-up environments to the settings parser and checks both what it stores and what it
// refuses. Each test gets its own temporary folders, so drive settings can name folders that
// exist, and a fresh settings object that the parser fills in place. An empty result from parse
// means success; otherwise it holds the error text.
class Settings : public ::testing::Test {
  protected:
    Settings() {
        fs::create_directories(root_ / "c");
        fs::create_directories(root_ / "d1");
        fs::create_directories(root_ / "d2");
    }

    // The lookup gives null for a name that is not in the map, so unset stays distinct from set to
    // empty. The pointers it returns point into env and are good only while that map lives.
    std::optional<std::string> parse(const std::map<std::string, std::string>& env) {
        return pc::parse_settings(
            [&env](const char* name) -> const char* {
                auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            settings_);
    }
    std::string dir(const char* name) { return (root_ / name).string(); }

    pc::test::TempDir dir_{"pc-settings"};
    // Initialised from dir_, so it has to be declared after it.
    const fs::path root_ = dir_.path();
    pc::MachineSettings settings_;
};

TEST_F(Settings, DefaultsWithoutAnySetting) {
    EXPECT_FALSE(parse({}));
    EXPECT_TRUE(settings_.drives.empty());
    EXPECT_EQ(settings_.cwd, "");
    EXPECT_FALSE(settings_.mono);
    EXPECT_EQ(settings_.extended_kb, 15360u);
    EXPECT_TRUE(settings_.xms);
}

TEST_F(Settings, ReadsDrivesFloppyListsAndMachineValues) {
    // The colon splits PC_A into two disks of one drive, kept in order, so disks[1] is d2.
    EXPECT_FALSE(parse({{"PC_A", dir("d1") + ":" + dir("d2")},
                        {"PC_C", dir("c")},
                        {"PC_FREE_C", "6656"},
                        {"PC_CWD", "C:\\GAMES"},
                        {"PC_DISPLAY", "mono"},
                        {"PC_MEMORY", "65599"},
                        {"PC_XMS", "off"}}));
    ASSERT_EQ(settings_.drives.size(), 2u);
    EXPECT_EQ(settings_.drives[0].letter, 'A');
    ASSERT_EQ(settings_.drives[0].disks.size(), 2u);
    EXPECT_EQ(settings_.drives[0].disks[1], fs::path(dir("d2")));
    EXPECT_EQ(settings_.drives[1].letter, 'C');
    EXPECT_EQ(settings_.drives[1].free_kb, 6656u);
    EXPECT_EQ(settings_.cwd, "C:\\GAMES");
    EXPECT_TRUE(settings_.mono);
    EXPECT_EQ(settings_.extended_kb, 65599u);
    EXPECT_FALSE(settings_.xms);
}

TEST_F(Settings, BadValuesNameTheSettingAndChangeNothing) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* setting;
    };
    // The PC_FREE_C cases come with a valid PC_C, so drives staying empty shows that one bad
    // setting keeps the good ones from being stored too.
    const Case cases[] = {
        {{{"PC_C", "/no/such/folder"}}, "PC_C"},
        {{{"PC_A", dir("d1") + "::" + dir("d2")}}, "PC_A"},
        {{{"PC_B", dir("d1") + ":/missing"}}, "PC_B"},
        {{{"PC_C", dir("c")}, {"PC_FREE_C", "12kb"}}, "PC_FREE_C"},
        {{{"PC_C", dir("c")}, {"PC_FREE_C", "-1"}}, "PC_FREE_C"},
        {{{"PC_C", dir("c")}, {"PC_FREE_C", "99999999999"}}, "PC_FREE_C"},
        {{{"PC_FREE_D", "100"}}, "PC_FREE_D"},
        {{{"PC_CWD", "GAMES"}}, "PC_CWD"},
        {{{"PC_DISPLAY", "colour"}}, "PC_DISPLAY"},
        {{{"PC_MEMORY", "lots"}}, "PC_MEMORY"},
        {{{"PC_MEMORY", "5000000"}}, "PC_MEMORY"},
        {{{"PC_MEMORY", " 100"}}, "PC_MEMORY"},
        {{{"PC_XMS", "yes"}}, "PC_XMS"},
    };
    for (const Case& c : cases) {
        settings_ = pc::MachineSettings{};
        // 4321 differs from the default 15360, so a parser that writes defaults before it fails is
        // noticed as well.
        settings_.extended_kb = 4321;
        const auto error = parse(c.env);
        ASSERT_TRUE(error) << c.setting;
        // rfind with position 0 matches only at the start: the message has to begin with the
        // setting's name.
        EXPECT_EQ(error->rfind(c.setting, 0), 0u) << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos);
        EXPECT_EQ(settings_.extended_kb, 4321u) << "untouched";
        EXPECT_TRUE(settings_.drives.empty());
    }
}

}  // namespace
