// The host executable of the menu example, written by hand: the program
// runs on the emulated PC that the environment describes.
#include <cstdint>

#include "platform/host/runner/host_runner.h"

int16_t menu_main();

int main(int argc, char** argv) { return pc::host_program_main("menu", &menu_main, argc, argv); }
