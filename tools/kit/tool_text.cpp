/*
 * Splits command tails and builds paths in fixed buffers, without allocating. The path functions
 * all end in tool_path_add_char, which alone enforces the size limit, so callers can chain several
 * and test overflow once at the end.
 */
#include "tools/kit/tool_text.h"

#include <cstring>

#include "platform/common/names/dos_names.h"
#include "platform/console.h"

bool tool_split_words(const char* tail, ToolWords& out) {
    out.count = 0;
    size_t n = 0;
    const char* p = tail != nullptr ? tail : "";
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0' || *p == '\r') return true;
        // Reached only when another word follows, so exactly TOOL_WORDS_MAX words still succeed.
        if (out.count == TOOL_WORDS_MAX) return false;
        out.word[out.count++] = out.text + n;
        for (; *p != '\0' && *p != '\r' && *p != ' ' && *p != '\t'; ++p) {
            if (n + 1 >= sizeof out.text) return false;  // never a word cut short
            out.text[n++] = *p;
        }
        out.text[n++] = '\0';
    }
}

void tool_path_set(ToolPath& p, const char* s) {
    // The text is emptied before s is read, so s must not point into p.
    p.length = 0;
    p.overflow = false;
    p.text[0] = '\0';
    tool_path_add(p, s);
}

void tool_path_set_n(ToolPath& p, const char* s, size_t n) {
    tool_path_set(p, "");
    for (size_t i = 0; i < n; ++i) tool_path_add_char(p, s[i]);
}

void tool_path_add(ToolPath& p, const char* s) {
    for (; *s != '\0'; ++s) tool_path_add_char(p, *s);
}

void tool_path_add_char(ToolPath& p, char c) {
    if (p.length + 1 >= sizeof p.text) {
        // The flag stays until the next set, and the text remains a terminated prefix.
        p.overflow = true;
        return;
    }
    p.text[p.length++] = c;
    p.text[p.length] = '\0';
}

void tool_path_add_number(ToolPath& p, uint32_t value) {
    // Ten digits cover 4294967295, and they are produced last digit first.
    char digits[11];
    int16_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) tool_path_add_char(p, digits[--n]);
}

void tool_path_join(ToolPath& out, const char* dir, const char* name) {
    tool_path_set(out, dir);
    size_t n = std::strlen(dir);
    if (n != 0 && !dos_is_separator(dir[n - 1]) && dir[n - 1] != ':') tool_path_add_char(out, '\\');
    tool_path_add(out, name);
}

void tool_path_dir_of(ToolPath& out, const char* path) {
    size_t n = std::strlen(path);
    // n stands for no separator found, which leaves keep at 0.
    size_t cut = n;
    for (size_t i = 0; i < n; ++i)
        if (dos_is_separator(path[i]) || path[i] == ':') cut = i;
    // Keep the colon of a drive and the backslash of a root ("\" or "C:\").
    size_t keep = 0;
    // "C:\A" has its cut at 2 and keeps "C:\"; "C:\A\B" has it at 4 and keeps "C:\A".
    if (cut != n) keep = (path[cut] == ':' || cut == 0 || (cut == 2 && path[1] == ':')) ? cut + 1 : cut;
    tool_path_set_n(out, path, keep);
}

void tool_say(const char* tool, const char* a, const char* b, const char* c, const char* d) {
    char line[320];
    size_t n = 0;
    const char* parts[] = {tool, ": ", a, b, c, d};
    for (const char* part : parts)
        for (; *part != '\0' && n + 1 < sizeof line; ++part) line[n++] = *part;
    line[n] = '\0';
    out_puts(line);
}
