/*
 * Turns the one argument into an absolute path, makes its directories and then enters it. The
 * checks run from cheap to lasting: word count, drive letter, component names, drive existence and
 * path length all come before the first directory is made. The current directory and drive change
 * last, so an earlier failure leaves both alone.
 */
#include "tools/hopto/hopto.h"

#include <cstdint>

#include "platform/common/dos/dos_dirs.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/common/names/dos_names.h"
#include "tools/kit/tool_text.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_limits.h"

namespace {

// Returns the exit code, so a caller can report and leave in one statement.
int16_t fail(const char* a, const char* b = "", const char* c = "") {
    tool_say("hopto", a, b, c);
    return 1;
}

// The absolute form "X:\A\B" of path on drive, without a trailing
// backslash (except for the root "X:\").
void absolute_path(int16_t drive, const char* path, ToolPath& out) {
    // Built in two passes: raw may hold doubled or trailing separators, and out receives the tidy
    // form. With drive 3, current directory "GAMES" and path "NEW/", raw is "D:\GAMES\NEW\" and
    // out is "D:\GAMES\NEW".
    ToolPath raw;
    tool_path_set(raw, "");
    tool_path_add_char(raw, static_cast<char>('A' + drive));
    tool_path_add(raw, ":\\");
    if (path[0] == '\0' || !dos_is_separator(path[0])) {
        char cwd[DOS_CWD_SIZE] = {};
        // DOS counts drives from 1 here, with 0 for the current one, and gives the directory
        // without its leading backslash. A root therefore comes back empty and needs no separator
        // after it.
        dos_getcwd(static_cast<int16_t>(drive + 1), cwd);
        tool_path_add(raw, cwd);
        if (cwd[0] != '\0') tool_path_add_char(raw, '\\');
    }
    for (const char* p = path; *p != '\0'; ++p) tool_path_add_char(raw, dos_is_separator(*p) ? '\\' : *p);
    // Collapse doubled separators and drop a trailing one.
    tool_path_set(out, "");
    // Carried over because out could fit after collapsing even though raw had already lost
    // characters.
    out.overflow = raw.overflow;
    for (size_t i = 0; i < raw.length; ++i) {
        if (raw.text[i] == '\\' && out.length != 0 && out.text[out.length - 1] == '\\') continue;
        tool_path_add_char(out, raw.text[i]);
    }
    // A length of 3 is "X:\", whose backslash must stay.
    if (out.length > 3 && out.text[out.length - 1] == '\\') out.text[--out.length] = '\0';
}

// The first component of path (separators '\' or '/') that DOS cannot
// hold, copied into bad; false when every component is a DOS name.
bool bad_component(const char* path, ToolPath& bad) {
    const char* p = path;
    while (*p != '\0') {
        while (dos_is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !dos_is_separator(*p)) ++p;
        const size_t length = static_cast<size_t>(p - start);
        // Length 0 occurs only after a trailing separator.
        if (length != 0 && !dos_name_ok(start, length)) {
            tool_path_set_n(bad, start, length);
            return true;
        }
    }
    return false;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void usage() {
    out_puts("Usage: HOPTO [drive:]path");
    out_puts("Makes the directory path and every missing directory above it, then makes it");
    out_puts("the current directory of its drive and that drive the current drive.");
}

}  // namespace

int16_t hopto_main() {
    if (dos_asks_usage(dos_command_tail())) {
        usage();
        return 0;
    }
    ToolWords args;
    const bool split = tool_split_words(dos_command_tail(), args);
    if (!split || args.count != 1) return fail("usage: hopto PATH");
    const char* path = args.word[0];

    int16_t drive = dos_getdisk();
    // Testing path[0] first keeps path[1] inside the string. A bare "D:" leaves an empty path,
    // which absolute_path turns into that drive's current directory.
    if (path[0] != '\0' && path[1] == ':') {
        if (!is_letter(path[0])) return fail("invalid drive in ", path);
        drive = static_cast<int16_t>(dos_upper(path[0]) - 'A');
        path += 2;
    }
    ToolPath bad;
    if (bad_component(path, bad)) return fail(bad.text, " is not a name DOS can hold");
    char letter[3] = {static_cast<char>('A' + drive), ':', '\0'};
    if (!dos_drive_exists(drive)) return fail("no such drive ", letter);

    ToolPath target;
    absolute_path(drive, path, target);
    if (target.overflow) return fail("cannot make directory ", target.text);
    // Nothing changes the current directory before the whole path is there.
    size_t failed = 0;
    const DosMakeDirs made = dos_make_dirs(target.text, failed);
    if (made != DosMakeDirs::made) {
        ToolPath level;
        // failed serves as the length of the part of target to name in the message.
        tool_path_set_n(level, target.text, failed);
        if (made == DosMakeDirs::file_in_way) return fail(level.text, " is a file, not a directory");
        return fail("cannot make directory ", level.text);
    }
    // Entering a path on another drive sets that drive's directory but does not switch to it,
    // hence dos_setdisk afterwards.
    if (dos_chdir(target.text) != 0) return fail("cannot enter ", target.text);
    dos_setdisk(drive);
    return 0;
}
