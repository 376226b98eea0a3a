#include "platform/host/frontend/select.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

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

// The whole file; nullopt when it cannot be read (missing, a folder, ...).
// Pipes are fine: PC_KEYS=<(...) in a shell.
std::optional<std::string> read_script(const char* path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

}  // namespace

FrontendChoice choose_host_frontend() {
    const char* file = std::getenv("PC_KEYS");
    const char* text = std::getenv("PC_KEYS_TEXT");
    if (file && text) return FrontendChoice{nullptr, "PC_KEYS and PC_KEYS_TEXT are both set: give only one"};
    if (file) {
        const auto script = read_script(file);
        if (!script) return FrontendChoice{nullptr, std::string("PC_KEYS: cannot read the key script ") + file};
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
    return std::move(choice.frontend);
}

}  // namespace pc
