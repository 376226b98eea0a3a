#pragma once
// tunesys: checks that "C:\CONFIG.SYS" sets FILES to 20 or more. When it
// does, the program ends silently with exit code 0. Otherwise it rewrites the
// file, tells the user, waits for a key pressed after the message and
// restarts the machine so that DOS reads the new setting.
#include <cstdint>

// The program's entry; it reads no command line.
int16_t tunesys_main();
