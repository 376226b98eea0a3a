#pragma once
// kaldrix [GAMEDIR]: the installed-program check of a package (KALDRIX.EXE
// for the demo game). Checks the installed directory (default: the folder
// the program was started from, where the installation put it) against its
// list of files, sizes and CRC-32s (INST_CHECK_LIST of the installer's
// manifest, KALDRIX.LST for KALDRIX, which the installation unpacks
// there), names the package by its title (INST_NAME), shows a one-screen
// report, waits for a key, and writes a one-line verdict to standard
// output. Exit 0 when every listed file is there and intact, 1 otherwise
// (the list itself missing or unreadable included). "/?" shows a usage and
// checks nothing.
#include <cstdint>

int16_t kaldrix_main();
