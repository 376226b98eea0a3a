#pragma once
// What the installer and the floppies show of a package: the installer's
// wording (install/inst_contract.h) with the package's title and start
// command set into it, and the floppies' volume label.
#include <cstddef>
#include <string>

// The dialog's title: " TITLE INSTALL ".
std::string pkg_dialog_title(const std::string& title);

// The completion line: "Please enter START to play.".
std::string pkg_play_line(const std::string& start);

// The disk prompt's first line for disk n of count, its words with a
// capital first letter: "\n\r\a ... Please inster Moondust disk 2/3  into A:  ".
std::string pkg_disk_prompt(const std::string& title, size_t n, size_t count);

// The columns of the dialog a prompt takes (its leading control
// characters take none).
size_t pkg_prompt_width(const std::string& prompt);

// The floppy images' volume label before the disk number: the title's
// letters and digits in upper case, at most 10.
std::string pkg_volume_label(const std::string& title);
