#pragma once
// kaldrix [GAMEDIR]: the installed-program check of a package (KALDRIX.EXE
// for the demo game, under the package's own name for another). Its
// package's part of the manifest ends its own program file (inst_contract.h):
// the title it reports by, the name it answers to and its list. It checks
// the installed directory (default: the folder the program was started
// from, where the installation put it) against that list of files, sizes
// and CRC-32s (KALDRIX.LST for KALDRIX, which the installation unpacks
// there), shows a one-screen report, waits for a key, and writes a one-line
// verdict to standard output. Exit 0 when every listed file is there and
// intact, 1 otherwise (the list itself missing or unreadable included, and a
// program file without its sound manifest, said in one line before anything
// else). "/?" shows a usage and checks nothing.
#include <cstdint>

int16_t kaldrix_main();
