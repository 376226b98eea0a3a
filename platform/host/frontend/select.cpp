#include "platform/host/frontend/select.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

}  // namespace

FrontendChoice choose_host_frontend() {
    const char* file = std::getenv("PC_KEYS");
    const char* text = std::getenv("PC_KEYS_TEXT");
    if (file && text) return FrontendChoice{nullptr, "PC_KEYS and PC_KEYS_TEXT are both set: give only one"};
    if (file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        if (in) bytes << in.rdbuf();
        if (!in || in.bad()) return FrontendChoice{nullptr, std::string("PC_KEYS: cannot read the key script ") + file};
        return scripted("PC_KEYS", bytes.str());
    }
    if (text) return scripted("PC_KEYS_TEXT", text);

    auto opened = term::TerminalFrontend::open();
    switch (opened.problem) {
        case term::TerminalFrontend::Problem::none:
            return FrontendChoice{std::move(opened.frontend), {}};
        case term::TerminalFrontend::Problem::no_terminal:
            return FrontendChoice{std::make_unique<HeadlessFrontend>(), {}};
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
