#pragma once
// hopto PATH: the directory tool of disk 1. Makes the directory PATH and
// every missing directory above it, makes it the current directory of its
// drive and that drive the current drive. Exit 0; on failure (no such
// drive, a name DOS cannot hold, a file in the way, a directory that
// cannot be made) one line on standard output, exit 1, and the drive's
// current directory as it was. A name DOS cannot hold is refused before
// anything is made. "/?" shows a usage and changes nothing.
#include <cstdint>

int16_t hopto_main();
