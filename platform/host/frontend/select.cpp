#include "platform/host/frontend/select.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/key_script.h"
#include "platform/host/frontend/terminal/terminal_frontend.h"

namespace pc {
namespace {

FrontendChoice scripted(const std::string& setting, const std::string& script) {
    FrontendChoice choice;
    std::string error;
    auto events = parse_key_script(script, error);
    if (!events) {
        choice.error = setting + ": " + error;
        return choice;
    }
    choice.frontend = std::make_unique<HeadlessFrontend>(std::move(*events));
    return choice;
}

// Standing in for a terminal that is not there: no keys, and when the
// program waits for one, a line saying why none can come (the headless
// frontend then ends the run).
class NoTerminalFrontend : public HeadlessFrontend {
  public:
    void poll(bool waiting, int timeout_ms) override {
        // The message has to come before the base call, which throws KeysRanOut when no events are
        // left. Events added later are still delivered without it.
        if (waiting && events_left() == 0 && !told_) {
            told_ = true;
            std::fprintf(stderr,
                         "%s: the program waits for a key, but there is no terminal to type it on and no key "
                         "script (PC_KEYS or PC_KEYS_TEXT)\n",
                         program_invocation_short_name);
        }
        HeadlessFrontend::poll(waiting, timeout_ms);
    }

  private:
    bool told_ = false;
};

// Key scripts are small; a larger "script" is a mistaken setting.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// The whole script file, read to its end; nullopt with `why` set when it is
// not a regular file or a pipe, cannot be read to its end, or is larger
// than kMaxScriptBytes. Pipes are fine: PC_KEYS=<(...) in a shell.
std::optional<std::string> read_script(const char* path, std::string& why) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::string("cannot read the key script ") + path;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        why = std::string("cannot read the key script ") + path + ": not a file or a pipe";
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            why = std::string("cannot read the key script ") + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buf, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxScriptBytes) {
            ::close(fd);
            why = std::string("the key script ") + path + " is larger than 1 MB";
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

FrontendChoice choose_host_frontend() {
    const char* file = std::getenv("PC_KEYS");
    const char* text = std::getenv("PC_KEYS_TEXT");
    if (file && text) return FrontendChoice{nullptr, "PC_KEYS and PC_KEYS_TEXT are both set: give only one"};
    if (file) {
        std::string why;
        const auto script = read_script(file, why);
        if (!script) return FrontendChoice{nullptr, "PC_KEYS: " + why};
        return scripted("PC_KEYS", *script);
    }
    if (text) return scripted("PC_KEYS_TEXT", text);

    auto opened = term::TerminalFrontend::open();
    switch (opened.problem) {
    case term::TerminalFrontend::Problem::none:
        return FrontendChoice{std::move(opened.frontend), {}};
    case term::TerminalFrontend::Problem::no_terminal:
        return FrontendChoice{std::make_unique<NoTerminalFrontend>(), {}};
    case term::TerminalFrontend::Problem::too_small:
        break;
    }
    return FrontendChoice{nullptr, opened.message};
}

std::unique_ptr<Frontend> make_host_frontend() {
    FrontendChoice choice = choose_host_frontend();
    if (!choice.frontend) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, choice.error.c_str());
    // The move is needed: a member of a local is not moved implicitly on return, and a unique_ptr
    // cannot be copied.
    return std::move(choice.frontend);
}

}  // namespace pc
