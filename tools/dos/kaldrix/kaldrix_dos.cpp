// kaldrix [GAMEDIR] for real DOS: the behaviour, screen and verdict of the
// host check (kaldrix/kaldrix.h) on fixed buffers. Reads KALDRIX.LST in
// GAMEDIR (default: the current directory), checks every listed file's size
// and CRC-32 (zlib's crc32), shows the report, waits for a key and writes
// the verdict line. Exit 0 when every listed file is there and intact, 1
// otherwise.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "common/dos_words.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr const char* LIST_NAME = "KALDRIX.LST";
constexpr uint16_t SHOWN_PROBLEMS = 12;  // rows of the screen given to problems
constexpr uint8_t SCREEN_ATTR = 0x1F;    // bright white on blue
constexpr uint8_t DOS_ATTR = 0x07;
constexpr uint16_t READ_CHUNK = 4096;

enum class Problem : uint8_t { missing, wrong_size, wrong_crc };

struct Shown {
    Problem kind;
    char path[DOS_PATH_MAX];
};

struct Report {
    bool list_read = false;
    DosPath list_error;  // why not, when list_read is false
    uint32_t files = 0;
    uint32_t problems = 0;
    Shown shown[SHOWN_PROBLEMS];
};

Report report;
uint8_t chunk[READ_CHUNK];
char line_buf[256];

// Decimal digits of value into out (at least 11 bytes).
void decimal(uint32_t value, char* out) {
    char digits[11];
    int16_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int16_t k = 0;
    while (n > 0) out[k++] = digits[--n];
    out[k] = '\0';
}

// Parses digits in base from *p up to the next blank; false unless at
// least one digit and a value that fits 32 bits. *p is left past the blank.
bool take_number(const char*& p, uint32_t base, uint32_t& value) {
    uint64_t v = 0;
    const char* s = p;
    for (; *s != ' '; ++s) {
        uint32_t d;
        if (*s >= '0' && *s <= '9') {
            d = static_cast<uint32_t>(*s - '0');
        } else if (base == 16 && *s >= 'a' && *s <= 'f') {
            d = static_cast<uint32_t>(*s - 'a' + 10);
        } else if (base == 16 && *s >= 'A' && *s <= 'F') {
            d = static_cast<uint32_t>(*s - 'A' + 10);
        } else {
            return false;  // also the end of the line before a blank
        }
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return false;
    }
    if (s == p) return false;
    value = static_cast<uint32_t>(v);
    p = s + 1;
    return true;
}

enum class Line : uint8_t { entry, comment, malformed };

// One list line: "<size> <CRC-32 in hex> <path>"; blank lines and lines
// starting with ';' are comments. The line end is cut off in place.
Line parse_line(char* line, uint32_t& size, uint32_t& crc, const char*& path) {
    uint16_t n = 0;
    while (line[n] != '\0') ++n;
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n == 0 || line[0] == ';') return Line::comment;
    const char* p = line;
    if (!take_number(p, 10, size) || !take_number(p, 16, crc)) return Line::malformed;
    if (*p == '\0') return Line::malformed;
    for (const char* q = p; *q != '\0'; ++q)
        if (*q == ' ') return Line::malformed;
    path = p;
    return Line::entry;
}

// Size and CRC-32 of a file read to its end; false when it cannot be
// opened or read.
bool file_sum(const char* path, uint32_t& size, uint32_t& crc) {
    int16_t h = file_open(path, FILE_READ_EXISTING);
    if (h == -1) return false;
    uLong sum = crc32(0L, Z_NULL, 0);
    uint32_t total = 0;
    bool ok = true;
    for (;;) {
        uint16_t got = file_read(h, chunk, READ_CHUNK);
        if (got == 0) break;
        if (got == FILE_IO_ERROR) {
            ok = false;
            break;
        }
        sum = crc32(sum, chunk, got);
        total += got;
    }
    file_close(h);
    size = total;
    crc = static_cast<uint32_t>(sum);
    return ok;
}

void note(Problem kind, const char* path) {
    if (report.problems < SHOWN_PROBLEMS) {
        Shown& s = report.shown[report.problems];
        s.kind = kind;
        size_t n = 0;
        for (; path[n] != '\0' && n + 1 < DOS_PATH_MAX; ++n) s.path[n] = path[n];
        s.path[n] = '\0';
    }
    ++report.problems;
}

void check(const char* game_dir) {
    DosPath list_path;
    dos_path_join(list_path, game_dir, LIST_NAME);
    TextStream* list = text_open(list_path.text, "rt");
    if (list == nullptr) {
        dos_path_set(report.list_error, "cannot read ");
        dos_path_add(report.list_error, list_path.text);
        return;
    }
    uint32_t number = 0;
    DosPath file_path;
    while (text_gets(line_buf, static_cast<int16_t>(sizeof line_buf), list) != nullptr) {
        ++number;
        uint32_t size = 0, crc = 0;
        const char* path = nullptr;
        Line kind = parse_line(line_buf, size, crc, path);
        if (kind == Line::comment) continue;
        if (kind == Line::malformed) {
            char digits[11];
            decimal(number, digits);
            dos_path_set(report.list_error, list_path.text);
            dos_path_add(report.list_error, " line ");
            dos_path_add(report.list_error, digits);
            dos_path_add(report.list_error, " is not a file entry");
            text_close(list);
            report.problems = 0;
            report.files = 0;
            return;
        }
        ++report.files;
        dos_path_join(file_path, game_dir, path);
        uint32_t got_size = 0, got_crc = 0;
        if (file_path.overflow || !file_sum(file_path.text, got_size, got_crc))
            note(Problem::missing, path);
        else if (got_size != size)
            note(Problem::wrong_size, path);
        else if (got_crc != crc)
            note(Problem::wrong_crc, path);
    }
    text_close(list);
    report.list_read = true;
}

bool whole() { return report.list_read && report.problems == 0; }

void verdict(DosPath& out) {
    char files[11], problems[11];
    decimal(report.files, files);
    decimal(report.problems, problems);
    if (!report.list_read) {
        dos_path_set(out, "KALDRIX is not installed here: ");
        dos_path_add(out, report.list_error.text);
        dos_path_add(out, ".");
    } else if (whole()) {
        dos_path_set(out, "KALDRIX is installed and whole: ");
        dos_path_add(out, files);
        dos_path_add(out, " files checked.");
    } else {
        dos_path_set(out, "KALDRIX is damaged: ");
        dos_path_add(out, problems);
        dos_path_add(out, " of ");
        dos_path_add(out, files);
        dos_path_add(out, " files missing or changed.");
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

void show(const char* where, const DosPath& said) {
    con_textattr(SCREEN_ATTR);
    con_clrscr();
    line("");
    line("  K A L D R I X");
    line("  -------------");
    line("");
    line("  Checking the installation in ", where, " ...");
    line("");
    uint16_t shown = report.problems < SHOWN_PROBLEMS ? static_cast<uint16_t>(report.problems) : SHOWN_PROBLEMS;
    for (uint16_t i = 0; i < shown; ++i) line(label(report.shown[i].kind), report.shown[i].path);
    if (report.problems > SHOWN_PROBLEMS) {
        char more[11];
        decimal(report.problems - SHOWN_PROBLEMS, more);
        con_puts("  ... and ");
        line(more, " more.");
    }
    if (report.problems != 0) line("");
    line("  ", said.text);
    if (report.list_read && !whole()) line("  Please install it again from disk 1.");
    line("");
    line("  Press any key.");
}

}  // namespace

int16_t kaldrix_main() {
    DosWords args;
    const char* game_dir = "";
    if (dos_split_words(dos_command_tail(), args) && args.count > 0) game_dir = args.word[0];
    check(game_dir);

    DosPath where;
    if (game_dir[0] != '\0') {
        dos_path_set(where, game_dir);
    } else {
        char cwd[80] = {};
        dos_getcwd(0, cwd);
        dos_path_set(where, "");
        dos_path_add_char(where, static_cast<char>('A' + dos_getdisk()));
        dos_path_add(where, ":\\");
        dos_path_add(where, cwd);
    }
    DosPath said;
    verdict(said);
    show(where.text, said);
    if (kbd_getch() == 0) kbd_getch();  // a key without a character: take its scan code too
    con_textattr(DOS_ATTR);
    con_clrscr();
    out_puts(said.text);
    return whole() ? 0 : 1;
}
