#pragma once
// The words of a program's command tail (dos_command_tail of platform/dos.h)
// as the programs read them: runs of characters between blanks and tabs,
// up to the tail's end or a CR. DOS knows no quoting.

// Whether the first word of tail is word.
inline bool dos_first_word_is(const char* tail, const char* word) {
    while (*tail == ' ' || *tail == '\t') ++tail;
    for (; *word != '\0'; ++word, ++tail)
        if (*tail != *word) return false;
    return *tail == '\0' || *tail == ' ' || *tail == '\t' || *tail == '\r';
}

// Whether tail asks for the program's usage: its first word is "/?".
inline bool dos_asks_usage(const char* tail) { return dos_first_word_is(tail, "/?"); }
