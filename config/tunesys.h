#pragma once
// tunesys: checks that "C:\CONFIG.SYS" sets FILES to 20 or more. When it
// does, the program ends silently with exit code 0. Otherwise it rewrites the
// file, tells the user, waits for a key pressed after the message and
// restarts the machine so that DOS reads the new setting. A rewrite that an
// earlier run left unfinished is finished first. When the rewrite cannot be
// made (the file or its temporary cannot be written, a full disk), one line
// says so and the program ends with exit code 1, without a restart that
// would start the machine with the old setting. "/?" shows a usage and
// changes nothing.
#include <cstdint>

// The program's entry; the only argument it knows is "/?".
int16_t tunesys_main();
