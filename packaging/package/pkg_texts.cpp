/*
 * Puts together the texts a package shows, from the fixed wording of inst_contract.h and the
 * package's own title, start command, target and disk count. Each function is a pure string build
 * with no shared state, so they may be called in any order. The one link between them is that
 * pkg_prompt_width measures what pkg_disk_prompt returns.
 */
#include "packaging/package/pkg_texts.h"

#include <cctype>

#include "install/inst_contract.h"
#include "platform/common/names/dos_names.h"

std::string pkg_dialog_title(const std::string& title) {
    return std::string(INST_TITLE_BEFORE) + title + INST_TITLE_AFTER;
}

std::string pkg_play_line(const std::string& start) { return std::string(INST_PLAY_BEFORE) + start + INST_PLAY_AFTER; }

std::string pkg_disk_prompt(const std::string& title, size_t n, size_t count) {
    // The title's words with a capital first letter, as "Kaldrix".
    std::string name = title;
    bool word_start = true;
    for (char& c : name) {
        auto u = static_cast<unsigned char>(c);
        // Folds the rest of each word too, so "MOON DUST" and "moon dust" both give "Moon Dust".
        // Only a space starts a new word: "X-RAY" becomes "X-ray".
        c = static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
        word_start = c == ' ';
    }
    return INST_PROMPT_BEFORE + name + INST_PROMPT_DISK + std::to_string(n) + "/" + std::to_string(count) +
           INST_PROMPT_AFTER;
}

// The prompt must carry its control characters, as pkg_disk_prompt makes it: the subtraction is
// unsigned and wraps on a shorter string.
size_t pkg_prompt_width(const std::string& prompt) { return prompt.size() - INST_PROMPT_CONTROLS; }

std::string pkg_usage(const std::string& title, const std::string& target, size_t disks) {
    // The disk counts that are written as words.
    static const char* const WORDS[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    std::string its = disks == 1                               ? "its floppy disk"
                      : disks < sizeof WORDS / sizeof WORDS[0] ? std::string("its ") + WORDS[disks] + " floppy disks"
                                                               : "its " + std::to_string(disks) + " floppy disks";
    // A single disk is never asked for, so the phrase is then empty and the sentence runs straight
    // on to "and checks".
    std::string asks = disks == 2  ? "asks for disk 2 when it needs it, "
                       : disks > 2 ? "asks for disks 2 to " + std::to_string(disks) + " when it needs them, "
                                   : "";
    return "INSTALL puts " + title + " from " + its + " in drive A: onto a hard disk.\n" +
           "Run it from disk 1 with no arguments: A:\\INSTALL.EXE\n" + "It asks for the target directory (" + target +
           " unless you type another),\n" + asks + "and checks that C:\\CONFIG.SYS sets FILES\n" +
           "to 20 or more. Exit status 0 when installed or left with Esc at the path,\n" +
           "1 when the installation failed (the reason is shown, and written here),\n" +
           "2 when left with Esc or Ctrl-Break at a disk prompt. A failed or left\n" +
           "installation removes again what it had made.";
}

std::string pkg_volume_label(const std::string& title) {
    std::string label;
    // Skipped characters do not count towards the 10: "Moon Dust 2: Gold" gives MOONDUST2G.
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)) && label.size() < 10) label += dos_upper(c);
    // A title without one letter or digit still yields a label.
    return label.empty() ? "DISK" : label;
}
