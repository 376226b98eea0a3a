/*
 * Cuts a command tail into words in one pass, storing a word at the blank that ends it and the
 * last one after the loop.
 */
#include "common/tool_args.h"

#include "platform/dos.h"

std::vector<std::string> tool_split_tail(const char* tail) {
    std::vector<std::string> words;
    if (tail == nullptr) return words;
    std::string word;
    for (const char* p = tail; *p != '\0' && *p != '\r'; ++p) {
        if (*p == ' ' || *p == '\t') {
            // Runs of blanks add no empty words.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::vector<std::string> tool_args() { return tool_split_tail(dos_command_tail()); }
