#pragma once
// Which frontend a host program runs with, from the environment:
//   PC_KEYS=<file>     a key script (see key_script.h) in a file, or
//   PC_KEYS_TEXT=<s>   the same script in the variable itself:
//                      the headless frontend, fed from the script;
//   neither, with a controlling terminal: the terminal frontend;
//   neither, no terminal: the headless frontend with no keys (a program
//                      that waits for a key ends there, saying so).
#include <memory>
#include <string>

#include "platform/host/frontend/frontend.h"

namespace pc {

struct FrontendChoice {
    std::unique_ptr<Frontend> frontend;  // null when the choice failed
    std::string error;                   // then one line saying why
};

// The choice, without side effects beyond opening the terminal.
FrontendChoice choose_host_frontend();

// choose_host_frontend(); when it fails, writes its line to standard error
// and gives null: the runner then ends with status 125 before the program
// starts.
std::unique_ptr<Frontend> make_host_frontend();

}  // namespace pc
