#pragma once
// The usage that "INSTALL.EXE /?" prints: what the installer does for this
// package (its name, its disks, its default target) and its exit status.

// Writes the usage to standard output.
void inst_print_usage();
