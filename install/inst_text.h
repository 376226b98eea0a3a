#pragma once
// A line of text built in place: the messages the installer composes (the
// progress row, failure reasons, target refusals). Text beyond the capacity
// is dropped; the line always ends in a NUL.
#include <cstddef>
#include <cstdint>

// dst (of size bytes) = the pieces in turn, cut to fit with its NUL (the
// first size - 1 characters); false when they were cut. A null piece is
// none.
bool inst_join(char* dst, size_t size, const char* a, const char* b = nullptr, const char* c = nullptr,
               const char* d = nullptr);

template <size_t N>
struct InstText {
    char text[N] = {};
    size_t len = 0;

    InstText& add(const char* s) {
        while (s != nullptr && *s != '\0' && len + 1 < N) text[len++] = *s++;
        text[len] = '\0';
        return *this;
    }
    InstText& add(char c) {
        if (len + 1 < N) text[len++] = c;
        text[len] = '\0';
        return *this;
    }
    InstText& add_uint(uint32_t n) {
        char digits[10];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count != 0) add(digits[--count]);
        return *this;
    }
    // Blanks up to column width (0-based length), for rows drawn over old text.
    InstText& pad_to(size_t width) {
        while (len < width) add(' ');
        return *this;
    }
    // Keeps the first n characters (all of them when there are fewer).
    void cut_to(size_t n) {
        if (n < len) len = n;
        text[len] = '\0';
    }
    void clear() {
        len = 0;
        text[0] = '\0';
    }
};
