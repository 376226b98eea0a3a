// HXTEST.EXE: the Hoardix block store on the real services of a PC. One
// line per check on standard output; the exit code is the number of failed
// checks (at most 255).
//
//   HXTEST XMS              the store in an XMS block (the XMS driver)
//   HXTEST EXT SELF         in the top of extended memory (INT 15h); SELF is
//                           this program's path, started again as
//                           "SELF SIZE KB" to see the 88h answer as another
//                           program sees it, while open and after close
//   HXTEST SWAP D           in a swap file on drive D
//   HXTEST SIZE KB          exit 0 when INT 15h 88h answers KB, 1 otherwise
//
// Each backend runs the same sequence: the fresh store's placement of 1024,
// 1026 and 2 bytes; the first-fit walk over a freed gap; a seeded random
// run of alloc, write, read and free checked against a model of the
// layout and of every block's bytes; close.
#include <cstdint>
#include <cstring>

#include "hoardix/hx_ext.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "platform/common/names/dos_names.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/far.h"

namespace {

constexpr uint16_t BUFFER_BYTES = 8192;  // the largest block of the random run
constexpr uint16_t BUFFER_PARAS = BUFFER_BYTES / 16;
constexpr uint16_t RANDOM_STORE_KB = 64;
constexpr uint16_t RANDOM_STEPS = 300;
constexpr uint16_t MAX_LIVE = 40;

uint16_t failures = 0;
uint16_t passed = 0;
uint16_t hook_calls = 0;
void count_hook() { ++hook_calls; }

void decimal(uint32_t v, char* out) {
    char d[11];
    int16_t n = 0;
    do {
        d[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int16_t k = 0;
    while (n > 0) out[k++] = d[--n];
    out[k] = '\0';
}

uint16_t parse(const char* s) {
    uint32_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10 + static_cast<uint32_t>(*s - '0');
    return static_cast<uint16_t>(v);
}

// "hxtest: ok   <what>" or "hxtest: FAIL <what> (got G, expected E)".
void report(bool ok, const char* what, int32_t got = 0, int32_t expected = 0) {
    char line[160] = "hxtest: ";
    std::strcat(line, ok ? "ok   " : "FAIL ");
    std::strcat(line, what);
    if (!ok) {
        char g[12], e[12];
        decimal(static_cast<uint32_t>(got < 0 ? -got : got), g);
        decimal(static_cast<uint32_t>(expected < 0 ? -expected : expected), e);
        std::strcat(line, " (got ");
        if (got < 0) std::strcat(line, "-");
        std::strcat(line, g);
        std::strcat(line, ", expected ");
        if (expected < 0) std::strcat(line, "-");
        std::strcat(line, e);
        std::strcat(line, ")");
    }
    out_puts(line);
    if (ok) {
        ++passed;
    } else {
        ++failures;
    }
}

bool expect(int32_t got, int32_t expected, const char* what) {
    report(got == expected, what, got, expected);
    return got == expected;
}

// A check of the random run: one line only when it fails (the run shows
// its figures once at the end).
bool quiet(int32_t got, int32_t expected, const char* what) {
    if (got == expected) return true;
    report(false, what, got, expected);
    return false;
}

// Checks the chain quietly: ascending, mutual links, no overlap, inside
// the region. Reports only a fault.
bool chain_sound(uint16_t size_kb, const char* when) {
    int16_t prev = HX_HEAD;
    uint16_t end = 0;
    uint16_t steps = 0;
    for (int16_t i = hx_blocks[HX_HEAD].next; i != HX_TAIL; i = hx_blocks[i].next) {
        if (i < HX_FIRST_BLOCK || i >= HX_TABLE_ENTRIES || hx_blocks[i].prev != prev || hx_blocks[i].in_use != 1 ||
            hx_blocks[i].start_kb < end || ++steps > 254) {
            report(false, when, i, prev);
            return false;
        }
        end = static_cast<uint16_t>(hx_blocks[i].start_kb + hx_blocks[i].kb);
        prev = i;
    }
    if (hx_blocks[HX_TAIL].prev != prev || end > size_kb || hx_blocks[HX_TAIL].start_kb != size_kb) {
        report(false, when, end, size_kb);
        return false;
    }
    return true;
}

// Where first fit puts a block of kb KB: the end of the first entry whose
// gap to the next one holds it, or -1.
int32_t first_fit_start(uint16_t kb) {
    for (int16_t i = HX_HEAD; i != HX_TAIL; i = hx_blocks[i].next) {
        uint16_t end = static_cast<uint16_t>(hx_blocks[i].start_kb + hx_blocks[i].kb);
        if (static_cast<uint16_t>(hx_blocks[hx_blocks[i].next].start_kb - end) >= kb) return end;
    }
    return -1;
}

struct Backend {
    const char* name;
    int16_t kind;
    int16_t drive;
};

bool open_store(const Backend& b, uint16_t size_kb, const char* what) {
    return expect(hx_open(b.kind, b.drive, size_kb), 0, what);
}

void worked_placement(const Backend& b) {
    if (!open_store(b, 64, "open a 64 KB store")) return;
    expect(hx_alloc(1024), 2, "1024 bytes: index 2");
    expect(hx_alloc(1026), 3, "1026 bytes: index 3");
    expect(hx_alloc(2), 4, "2 bytes: index 4");
    expect(hx_blocks[2].start_kb, 0, "index 2 at KB 0");
    expect(hx_blocks[3].start_kb, 1, "index 3 at KB 1, 2 KB long");
    expect(hx_blocks[3].kb, 2, "index 3 takes 2 KB");
    expect(hx_blocks[4].start_kb, 3, "index 4 at KB 3");
    expect(hx_close(), 0, "close the 64 KB store");
}

void worked_first_fit(const Backend& b) {
    if (!open_store(b, 16, "open a 16 KB store")) return;
    int16_t p = hx_alloc(1024), q = hx_alloc(4096), r = hx_alloc(1024);
    expect(hx_blocks[p].start_kb, 0, "P (1 KB) at KB 0");
    expect(hx_blocks[q].start_kb, 1, "Q (4 KB) at KB 1");
    expect(hx_blocks[r].start_kb, 5, "R (1 KB) at KB 5");
    expect(hx_free(q), 0, "free Q");
    int16_t a = hx_alloc(2048);
    expect(a, q, "2 KB after freeing Q: Q's index again");
    expect(hx_blocks[a].start_kb, 1, "... in Q's gap at KB 1");
    int16_t c = hx_alloc(2048);
    expect(hx_blocks[c].start_kb, 3, "the next 2 KB fill the rest of Q's gap at KB 3");
    int16_t d = hx_alloc(1024);
    expect(hx_blocks[d].start_kb, 6, "1 KB more goes past R, to KB 6");
    chain_sound(16, "the chain after the first-fit walk");
    expect(hx_close(), 0, "close the 16 KB store");
}

struct Live {
    int16_t index;
    uint16_t bytes;
    uint8_t seed;
};

uint32_t rng = 19931104u;
uint16_t next_random() {
    rng = rng * 1103515245u + 12345u;
    return static_cast<uint16_t>(rng >> 16);
}

uint8_t pattern(uint8_t seed, uint16_t i) { return static_cast<uint8_t>(seed + i * 7 + (i >> 8)); }

constexpr uint16_t CHUNK = 256;
uint8_t chunk[CHUNK];

void fill(uint16_t seg, uint16_t bytes, uint8_t seed) {
    for (uint16_t at = 0; at < bytes; at = static_cast<uint16_t>(at + CHUNK)) {
        uint16_t left = static_cast<uint16_t>(bytes - at);
        uint16_t n = left < CHUNK ? left : CHUNK;
        for (uint16_t i = 0; i < n; ++i) chunk[i] = pattern(seed, static_cast<uint16_t>(at + i));
        far_write(far_ptr(seg, at), chunk, n);
    }
}

// The first byte that differs from the pattern, or -1.
int32_t differs(uint16_t seg, uint16_t bytes, uint8_t seed) {
    for (uint16_t at = 0; at < bytes; at = static_cast<uint16_t>(at + CHUNK)) {
        uint16_t left = static_cast<uint16_t>(bytes - at);
        uint16_t n = left < CHUNK ? left : CHUNK;
        far_read(chunk, far_ptr(seg, at), n);
        for (uint16_t i = 0; i < n; ++i)
            if (chunk[i] != pattern(seed, static_cast<uint16_t>(at + i))) return at + i;
    }
    return -1;
}

void random_run(const Backend& b, uint16_t src, uint16_t dst) {
    if (!open_store(b, RANDOM_STORE_KB, "open a 64 KB store for the random run")) return;
    Live live[MAX_LIVE];
    uint16_t count = 0, allocs = 0, refused = 0, frees = 0, reads = 0;
    bool ok = true;
    for (uint16_t step = 0; step < RANDOM_STEPS && ok; ++step) {
        uint16_t roll = next_random() % 8;
        if (count < MAX_LIVE && (roll < 4 || count == 0)) {
            uint16_t bytes = static_cast<uint16_t>((next_random() % (BUFFER_BYTES / 2) + 1) * 2);
            uint16_t kb = static_cast<uint16_t>((bytes + 1023u) / 1024u);
            int32_t where = first_fit_start(kb);
            uint16_t hooks = hook_calls;
            int16_t index = hx_alloc(bytes);
            if (where < 0) {
                ok = quiet(index, -1, "random run: a block that fits no gap is refused") &&
                     quiet(hook_calls != hooks, 1, "random run: a refusal calls the hook");
                ++refused;
                continue;
            }
            if (index < HX_FIRST_BLOCK || hx_blocks[index].start_kb != where) {
                ok = quiet(index < 0 ? -1 : hx_blocks[index].start_kb, where,
                           "random run: a new block goes into the first gap that holds it");
                continue;
            }
            uint8_t seed = static_cast<uint8_t>(next_random());
            fill(src, bytes, seed);
            if (!quiet(hx_write(index, far_ptr(src, 0)), 0, "random run: write")) ok = false;
            live[count++] = Live{index, bytes, seed};
            ++allocs;
        } else if (roll < 6) {
            Live& l = live[next_random() % count];
            fill(dst, l.bytes, static_cast<uint8_t>(~l.seed));
            if (!quiet(hx_read(far_ptr(dst, 0), l.index), 0, "random run: read")) ok = false;
            int32_t at = differs(dst, l.bytes, l.seed);
            if (at >= 0) ok = quiet(at, -1, "random run: a block reads back as written");
            ++reads;
        } else {
            uint16_t k = next_random() % count;
            if (!quiet(hx_free(live[k].index), 0, "random run: free")) ok = false;
            live[k] = live[--count];
            ++frees;
        }
        if (ok && !chain_sound(RANDOM_STORE_KB, "random run: the chain stays sound")) ok = false;
    }
    for (uint16_t i = 0; i < count && ok; ++i) {
        hx_read(far_ptr(dst, 0), live[i].index);
        int32_t at = differs(dst, live[i].bytes, live[i].seed);
        if (at >= 0) ok = quiet(at, -1, "random run: every block at the end reads back as written");
    }
    if (ok) {
        char line[120] = "random run: ";
        char n[12];
        const uint16_t figures[] = {allocs, refused, reads, frees};
        const char* names[] = {" allocs, ", " refused, ", " reads, ", " frees, every block as written"};
        for (int16_t i = 0; i < 4; ++i) {
            decimal(figures[i], n);
            std::strcat(line, n);
            std::strcat(line, names[i]);
        }
        report(true, line);
    }
    expect(hx_close(), 0, "close the random run's store");
}

void run_backend(const Backend& b, uint16_t src, uint16_t dst) {
    worked_placement(b);
    worked_first_fit(b);
    random_run(b, src, dst);
    expect(hx_kind, 0, "the store is closed at the end");
}

// Runs "self SIZE kb": 0 when the other program saw 88h answer kb.
int16_t seen_by_another_program(const char* self, uint16_t kb) {
    char digits[12];
    decimal(kb, digits);
    const char* args[] = {"SIZE", digits, nullptr};
    return dos_spawn(self, args);
}

int16_t finish() {
    char line[80] = "hxtest: ";
    char n[12];
    decimal(passed, n);
    std::strcat(line, n);
    std::strcat(line, " checks passed, ");
    decimal(failures, n);
    std::strcat(line, n);
    std::strcat(line, " failed");
    out_puts(line);
    return static_cast<int16_t>(failures > 255 ? 255 : failures);
}

}  // namespace

int16_t hxtest_main() {
    char tail[128];
    std::strncpy(tail, dos_command_tail(), sizeof tail - 1);
    tail[sizeof tail - 1] = '\0';
    const char* words[4] = {"", "", "", ""};
    int16_t n = 0;
    for (char* p = tail; *p != '\0' && *p != '\r' && n < 4;) {
        while (*p == ' ') ++p;
        if (*p == '\0' || *p == '\r') break;
        words[n++] = p;
        while (*p != '\0' && *p != '\r' && *p != ' ') ++p;
        if (*p != '\0') *p++ = '\0';
    }

    if (std::strcmp(words[0], "SIZE") == 0) return bios_ext_size() == parse(words[1]) ? 0 : 1;

    hx_set_error_hook(count_hook);
    uint16_t src = dos_allocmem(BUFFER_PARAS), dst = dos_allocmem(BUFFER_PARAS);
    if (src == 0 || dst == 0) {
        out_puts("hxtest: FAIL no DOS memory for the transfer buffers");
        return 1;
    }

    if (std::strcmp(words[0], "XMS") == 0) {
        uint16_t free_kb = hx_query_free(HX_XMS, 0);
        report(free_kb != HX_QUERY_FAILED && free_kb >= RANDOM_STORE_KB, "XMS driver found with room", free_kb,
               RANDOM_STORE_KB);
        run_backend(Backend{"XMS", HX_XMS, 0}, src, dst);
    } else if (std::strcmp(words[0], "EXT") == 0 && words[1][0] != '\0') {
        uint16_t full = bios_ext_size();
        report(full >= RANDOM_STORE_KB, "INT 15h 88h reports extended memory", full, RANDOM_STORE_KB);
        expect(seen_by_another_program(words[1], full), 0, "another program sees the full size first");
        run_backend(Backend{"EXT", HX_EXTMEM, 0}, src, dst);
        // While open, every caller sees extended memory end where the
        // store begins; after close, the full size again.
        if (open_store(Backend{"EXT", HX_EXTMEM, 0}, RANDOM_STORE_KB, "open again for the size query")) {
            uint16_t reduced = static_cast<uint16_t>(full - RANDOM_STORE_KB);
            expect(bios_ext_size(), reduced, "88h while open: the size less the store");
            expect(seen_by_another_program(words[1], reduced), 0,
                   "another program sees the reduced size while the store is open");
            expect(hx_close(), 0, "close");
        }
        expect(bios_ext_size(), full, "88h after close: the full size");
        expect(seen_by_another_program(words[1], full), 0, "another program sees the full size after close");
    } else if (std::strcmp(words[0], "SWAP") == 0 && words[1][0] != '\0') {
        char letter = dos_upper(words[1][0]);
        int16_t drive = static_cast<int16_t>(letter - 'A');
        run_backend(Backend{"SWAP", HX_SWAP, drive}, src, dst);
        expect(file_access(hx_swap_name, 0), -1, "the swap file is gone after close");
    } else {
        out_puts("usage: HXTEST XMS | HXTEST EXT SELF | HXTEST SWAP D | HXTEST SIZE KB");
        return 255;
    }
    dos_freemem(dst);
    dos_freemem(src);
    return finish();
}
