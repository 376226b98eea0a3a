/*
 * Splits command tails, builds paths and writes messages in fixed buffers, without the heap. The
 * word pointers refer to the text inside the same DosWords, so they are valid only as long as that
 * object. Path building goes through dos_path_add_char, which holds the length check, so a caller
 * can append several parts and test overflow once at the end.
 */
#include "common/dos_words.h"

#include <cstring>

#include "platform/console.h"

bool dos_split_words(const char* tail, DosWords& out) {
    out.count = 0;
    size_t n = 0;
    const char* p = tail != nullptr ? tail : "";
    while (*p != '\0' && *p != '\r') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0' || *p == '\r') break;
        // Tested only once another word begins, so eight words followed by blanks still succeed.
        if (out.count == DOS_WORDS_MAX) return false;
        out.word[out.count++] = out.text + n;
        while (*p != '\0' && *p != '\r' && *p != ' ' && *p != '\t' && n + 1 < sizeof out.text) out.text[n++] = *p++;
        // The copy loop stops at n = 127 at the latest, which leaves room for this NUL.
        out.text[n++] = '\0';
        if (n >= sizeof out.text) break;
    }
    return true;
}

void dos_path_set(DosPath& p, const char* s) {
    p.length = 0;
    p.overflow = false;
    p.text[0] = '\0';
    dos_path_add(p, s);
}

void dos_path_add(DosPath& p, const char* s) {
    for (; *s != '\0'; ++s) dos_path_add_char(p, *s);
}

void dos_path_add_char(DosPath& p, char c) {
    // One byte is kept for the NUL, so 159 characters fit.
    if (p.length + 1 >= sizeof p.text) {
        p.overflow = true;
        return;
    }
    p.text[p.length++] = c;
    p.text[p.length] = '\0';
}

void dos_path_join(DosPath& out, const char* dir, const char* name) {
    // Empties out before dir and name are read, so neither may point into out.text.
    dos_path_set(out, dir);
    size_t n = std::strlen(dir);
    if (n != 0 && dir[n - 1] != '\\' && dir[n - 1] != '/' && dir[n - 1] != ':') dos_path_add_char(out, '\\');
    dos_path_add(out, name);
}

void dos_path_dir_of(DosPath& out, const char* path) {
    dos_path_set(out, "");
    size_t n = std::strlen(path);
    // n stands for "no separator", as a real index is below it.
    size_t cut = n;
    for (size_t i = 0; i < n; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i;
    if (cut == n) return;
    // Keep the colon of a drive and the backslash of a root ("\" or "C:\").
    size_t keep = (path[cut] == ':' || cut == 0 || (cut == 2 && path[1] == ':')) ? cut + 1 : cut;
    for (size_t i = 0; i < keep; ++i) dos_path_add_char(out, path[i]);
}

void dos_say(const char* tool, const char* a, const char* b, const char* c, const char* d) {
    char line[320];
    size_t n = 0;
    const char* parts[] = {tool, ": ", a, b, c, d};
    // Text beyond 319 characters is dropped; unused parts must be empty strings, not null.
    for (const char* part : parts)
        for (; *part != '\0' && n + 1 < sizeof line; ++part) line[n++] = *part;
    line[n] = '\0';
    out_puts(line);
}
