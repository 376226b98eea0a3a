// The <cstring> functions that the compiled code calls (some the compiler
// itself emits for copies and clears). This file is built without the
// compiler's loop-to-library-call rewriting, or memset would call itself.
#include <cstddef>

extern "C" {

// Copies upward from the lowest byte, so if dst lies inside the source range, later reads pick up
// bytes already overwritten; memmove handles overlap.
void* memcpy(void* dst, const void* src, size_t n) {
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    while (n-- != 0) *d++ = *s++;
    return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    if (d < s) {
        while (n-- != 0) *d++ = *s++;
    } else {
        // With dst above src, copying from the top reads each byte before it is overwritten: for d
        // = s + 1 and n = 3 the order is index 2, 1, 0.
        while (n != 0) {
            --n;
            d[n] = s[n];
        }
    }
    return dst;
}

void* memset(void* dst, int c, size_t n) {
    char* d = static_cast<char*>(dst);
    while (n-- != 0) *d++ = static_cast<char>(c);
    return dst;
}

// Bytes compare as unsigned, so 0x80 ranks above 0x7F; a zero n gives 0.
int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; n != 0; --n, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

void* memchr(const void* s, int c, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(s);
    for (; n != 0; --n, ++p)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
    return nullptr;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

int strcmp(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
    for (; n != 0; --n, ++a, ++b) {
        if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
        // Both characters are equal here, so a terminator ends both strings at once.
        if (*a == '\0') return 0;
    }
    return 0;
}

char* strcpy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != '\0') {}
    return dst;
}

// When src has n or more characters, no terminator is written and the caller must add one, as
// hxtest_main does for its tail buffer.
char* strncpy(char* dst, const char* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = '\0';
    return dst;
}

char* strcat(char* dst, const char* src) {
    strcpy(dst + strlen(dst), src);
    return dst;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        // Matching before the end test lets a search for '\0' return the terminator's own address.
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (*s == '\0') return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* found = nullptr;
    for (;; ++s) {
        if (*s == static_cast<char>(c)) found = s;
        if (*s == '\0') return const_cast<char*>(found);
    }
}

char* strstr(const char* haystack, const char* needle) {
    size_t n = strlen(needle);
    // An empty needle must enter the loop even on an empty haystack; strncmp with n of 0 then
    // matches at once.
    for (; *haystack != '\0' || n == 0; ++haystack) {
        if (strncmp(haystack, needle, n) == 0) return const_cast<char*>(haystack);
        if (*haystack == '\0') break;
    }
    return nullptr;
}

}  // extern "C"
