#pragma once
// The usage that "INSTALL.EXE /?" prints: what the installer does for this
// package (its name, its disks, its default target) and its exit status,
// as the package's manifest carries it.

// Writes the usage to standard output.
void inst_print_usage();
