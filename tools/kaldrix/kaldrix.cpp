/*
 * Checks the files named in a list by size and CRC-32 and shows the outcome on one screen.
 * kaldrix_main clears the shared report, check fills it, and verdict, show and whole only read it,
 * so check has to run before them. list_read separates an installation that could not be checked
 * from one that was checked and found damaged. The same verdict text appears on the report screen
 * and, after the key press, on standard output.
 */
#include "tools/kaldrix/kaldrix.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "tools/kit/tool_list_line.h"
#include "tools/kit/tool_text.h"
#include "install/inst_manifest.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_limits.h"

namespace {

constexpr uint16_t SHOWN_PROBLEMS = 12;  // rows of the screen given to problems
constexpr uint8_t SCREEN_ATTR = 0x1F;    // bright white on blue
constexpr uint8_t DOS_ATTR = 0x07;
constexpr uint16_t READ_CHUNK = 4096;

enum class Problem : uint8_t { missing, wrong_size, wrong_crc };

// The path is copied because the parsed one points into line_buf, which the next line overwrites.
struct Shown {
    Problem kind;
    char path[TOOL_PATH_MAX];
};

struct Report {
    bool list_read = false;
    ToolPath list_error;  // why not, when list_read is false
    uint32_t files = 0;
    // Counts every problem found, including those beyond the rows kept in shown.
    uint32_t problems = 0;
    Shown shown[SHOWN_PROBLEMS];
};

// Static: a real-mode program's stack is small.
Report report;
uint8_t chunk[READ_CHUNK];
// Holds the line being parsed; an entry's path stays valid only until the next text_gets.
char line_buf[256];

// Size and CRC-32 of a file read to its end; false when it cannot be
// opened or read.
bool file_sum(const char* path, uint32_t& size, uint32_t& crc) {
    int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h == -1) return false;
    // With a null buffer zlib returns the starting value for a running CRC.
    uLong sum = crc32(0L, Z_NULL, 0);
    uint32_t total = 0;
    bool ok = true;
    for (;;) {
        uint16_t got = file_read(h, chunk, READ_CHUNK);
        if (got == 0) break;
        // Tested before got is used as a length, since the error value shares the return with the
        // byte count.
        if (got == FILE_IO_ERROR) {
            ok = false;
            break;
        }
        sum = crc32(sum, chunk, got);
        total += got;
    }
    file_close(h);
    // After a read error these cover only the part read, so callers must look at the result first.
    size = total;
    crc = static_cast<uint32_t>(sum);
    return ok;
}

void note(Problem kind, const char* path) {
    // With 15 problems the first 12 are stored and the last 3 only counted.
    if (report.problems < SHOWN_PROBLEMS) {
        Shown& s = report.shown[report.problems];
        s.kind = kind;
        size_t n = 0;
        // Stops one short of the array, so that the terminator fits and a longer path is cut.
        for (; path[n] != '\0' && n + 1 < TOOL_PATH_MAX; ++n) s.path[n] = path[n];
        s.path[n] = '\0';
    }
    ++report.problems;
}

void check(const char* game_dir) {
    ToolPath list_path;
    tool_path_join(list_path, game_dir, INST_CHECK_LIST);
    // A list path that did not fit is treated like a list that cannot be opened, instead of
    // opening a shortened name.
    TextStream* list = list_path.overflow ? nullptr : text_open(list_path.text, "rt");
    if (list == nullptr) {
        tool_path_set(report.list_error, "cannot read ");
        tool_path_add(report.list_error, list_path.text);
        return;
    }
    uint32_t number = 0;
    ToolPath file_path;
    while (text_gets(line_buf, static_cast<int16_t>(sizeof line_buf), list) != nullptr) {
        // Counts comments and blank lines too, so the number in the message matches the line in
        // the file.
        ++number;
        ToolListFields entry;
        ToolListLine kind = tool_list_parse_line(line_buf, entry);
        if (kind == ToolListLine::comment) continue;
        if (kind == ToolListLine::malformed) {
            tool_path_set(report.list_error, list_path.text);
            tool_path_add(report.list_error, " line ");
            tool_path_add_number(report.list_error, number);
            tool_path_add(report.list_error, " is not a file entry");
            text_close(list);
            // One malformed line voids the whole check. Findings from earlier lines are dropped,
            // and list_read stays false, so the screen shows only the reason.
            report.problems = 0;
            report.files = 0;
            return;
        }
        ++report.files;
        tool_path_join(file_path, game_dir, entry.path);
        uint32_t got_size = 0, got_crc = 0;
        // A file that cannot be opened or read, or whose path is too long, counts as missing. The
        // size is compared before the CRC, so a file gets one problem at most.
        if (file_path.overflow || !file_sum(file_path.text, got_size, got_crc))
            note(Problem::missing, entry.path);
        else if (got_size != entry.size)
            note(Problem::wrong_size, entry.path);
        else if (got_crc != entry.crc)
            note(Problem::wrong_crc, entry.path);
    }
    text_close(list);
    // Set only after the last line, because whole needs both this and zero problems.
    report.list_read = true;
}

bool whole() { return report.list_read && report.problems == 0; }

void verdict(ToolPath& out) {
    tool_path_set(out, INST_NAME);
    if (!report.list_read) {
        tool_path_add(out, " is not installed here: ");
        tool_path_add(out, report.list_error.text);
        tool_path_add(out, ".");
    } else if (whole()) {
        tool_path_add(out, " is installed and whole: ");
        tool_path_add_number(out, report.files);
        tool_path_add(out, " files checked.");
    } else {
        tool_path_add(out, " is damaged: ");
        tool_path_add_number(out, report.problems);
        tool_path_add(out, " of ");
        tool_path_add_number(out, report.files);
        tool_path_add(out, " files missing or changed.");
    }
}

void line(const char* a, const char* b = "", const char* c = "") {
    con_puts(a);
    con_puts(b);
    con_puts(c);
    con_puts("\r\n");
}

const char* label(Problem kind) {
    switch (kind) {
    case Problem::missing:
        return "  missing         ";
    case Problem::wrong_size:
        return "  wrong size      ";
    case Problem::wrong_crc:
        return "  damaged (CRC)   ";
    }
    return "";
}

// Expects report to be complete and said to hold the verdict, and leaves the screen colours set
// for kaldrix_main to restore.
void show(const char* where, const ToolPath& said) {
    con_textattr(SCREEN_ATTR);
    con_clrscr();
    // The title letter-spaced and underlined: "K A L D R I X".
    ToolPath heading, rule;
    tool_path_set(heading, "  ");
    tool_path_set(rule, "  ");
    for (const char* c = INST_NAME; *c != '\0'; ++c) {
        // Every letter but the first gets a gap before it, and the rule grows by the same amount:
        // seven letters give 13 columns in both strings.
        if (c != INST_NAME) {
            tool_path_add_char(heading, ' ');
            tool_path_add_char(rule, '-');
        }
        tool_path_add_char(heading, *c);
        tool_path_add_char(rule, '-');
    }
    line("");
    line(heading.text);
    line(rule.text);
    line("");
    line("  Checking the installation in ", where, " ...");
    line("");
    // Bounds the loop to entries filled in this run; shown itself is not cleared between runs.
    uint16_t shown = report.problems < SHOWN_PROBLEMS ? static_cast<uint16_t>(report.problems) : SHOWN_PROBLEMS;
    for (uint16_t i = 0; i < shown; ++i) line(label(report.shown[i].kind), report.shown[i].path);
    if (report.problems > SHOWN_PROBLEMS) {
        ToolPath more;
        tool_path_set(more, "  ... and ");
        tool_path_add_number(more, report.problems - SHOWN_PROBLEMS);
        line(more.text, " more.");
    }
    if (report.problems != 0) line("");
    line("  ", said.text);
    // Left out when the list could not be read, as nothing was found damaged in that case.
    if (report.list_read && !whole()) line("  Please install it again from disk 1.");
    line("");
    line("  Press any key.");
}

void usage() {
    ToolPath said;
    tool_path_set(said, "Usage: ");
    tool_path_add(said, INST_CHECK_NAME);
    tool_path_add(said, " [gamedir]");
    out_puts(said.text);
    out_puts("Checks every file of the installed game in gamedir (default: the directory");
    tool_path_set(said, INST_CHECK_NAME);
    tool_path_add(said, ".EXE was started from) against the list ");
    tool_path_add(said, INST_CHECK_LIST);
    tool_path_add(said, " there.");
    out_puts(said.text);
}

}  // namespace

int16_t kaldrix_main() {
    // The program may run again in the same memory (the host's tests).
    report.list_read = false;
    // The problem count is also the next index into shown, so it must start at 0.
    report.files = 0;
    report.problems = 0;
    tool_path_set(report.list_error, "");
    if (dos_asks_usage(dos_command_tail())) {
        usage();
        return 0;
    }
    ToolWords args;
    const bool split = tool_split_words(dos_command_tail(), args);
    // The game directory: as given, else the program's own directory, else
    // (a program started without a file) the current directory.
    ToolPath game_dir;
    if (split && args.count > 0)
        tool_path_set(game_dir, args.word[0]);
    else
        tool_path_dir_of(game_dir, dos_program_path());
    check(game_dir.text);

    ToolPath where;
    // An empty game_dir works for opening files but would show as nothing, so the full current
    // directory is spelled out for the screen.
    if (game_dir.length != 0) {
        tool_path_set(where, game_dir.text);
    } else {
        char cwd[DOS_CWD_SIZE] = {};
        // Drive 0 means the current drive. The result lacks the leading backslash, which is why
        // ":\" is added before it.
        dos_getcwd(0, cwd);
        tool_path_set(where, "");
        tool_path_add_char(where, static_cast<char>('A' + dos_getdisk()));
        tool_path_add(where, ":\\");
        tool_path_add(where, cwd);
    }
    ToolPath said;
    verdict(said);
    show(where.text, said);
    if (kbd_getch() == 0) kbd_getch();  // a key without a character: take its scan code too
    con_textattr(DOS_ATTR);
    con_clrscr();
    // Written after the screen is cleared, so that the verdict stays visible on return to DOS.
    out_puts(said.text);
    return whole() ? 0 : 1;
}
