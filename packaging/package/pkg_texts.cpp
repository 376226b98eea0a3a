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
        c = static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
        word_start = c == ' ';
    }
    return INST_PROMPT_BEFORE + name + INST_PROMPT_DISK + std::to_string(n) + "/" + std::to_string(count) +
           INST_PROMPT_AFTER;
}

size_t pkg_prompt_width(const std::string& prompt) { return prompt.size() - INST_PROMPT_CONTROLS; }

std::string pkg_volume_label(const std::string& title) {
    std::string label;
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)) && label.size() < 10) label += dos_upper(c);
    return label.empty() ? "DISK" : label;
}
