/*
 * Prints the usage line by line to standard output: lines that depend on the package are put
 * together in one reused text buffer, the rest are fixed strings. The disk count is a compile-time
 * constant, so the wording for one, two or more disks is settled in the build and needs no
 * manifest field. The add calls append and return the line, which is why the buffer is cleared
 * before it takes the next one.
 */
#include "install/inst_usage.h"

#include <cstddef>

#include "install/inst_manifest.h"
#include "install/inst_text.h"
#include "platform/console.h"

namespace {

constexpr size_t DISKS = INST_DISK_COUNT;
// The disk counts that are written as words.
constexpr const char* NUMBER_WORDS[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
constexpr size_t WORDS = sizeof NUMBER_WORDS / sizeof NUMBER_WORDS[0];

using Line = InstText<100>;

// "its floppy disk", "its two floppy disks", "its 12 floppy disks".
Line& add_disks(Line& line) {
    line.add("its ");
    if (DISKS == 1) return line.add("floppy disk");
    // A count indexes its own word because entry 0 is a filler: 9 gives "nine", while 10 equals
    // WORDS and is written in digits.
    if (DISKS < WORDS) {
        line.add(NUMBER_WORDS[DISKS]);
    } else {
        line.add_uint(DISKS);
    }
    return line.add(" floppy disks");
}

// What the installer asks for after the target: each later disk.
Line& add_disk_requests(Line& line) {
    if (DISKS == 2) line.add("asks for disk 2 when it needs it, ");
    // Three disks give "asks for disks 2 to 3 when it needs them, "; a single disk gets neither
    // phrase.
    if (DISKS > 2) line.add("asks for disks 2 to ").add_uint(DISKS).add(" when it needs them, ");
    return line.add("and checks that C:\\CONFIG.SYS sets FILES");
}

}  // namespace

void inst_print_usage() {
    Line line;
    out_puts(
        add_disks(line.add("INSTALL puts ").add(INST_NAME).add(" from ")).add(" in drive A: onto a hard disk.").text);
    out_puts("Run it from disk 1 with no arguments: A:\\INSTALL.EXE");
    line.clear();
    out_puts(
        line.add("It asks for the target directory (").add(INST_DEFAULT_TARGET).add(" unless you type another),").text);
    line.clear();
    out_puts(add_disk_requests(line).text);
    out_puts("to 20 or more. Exit status 0 when installed or left with Esc at the path,");
    out_puts("1 when the installation failed (the reason is shown, and written here),");
    out_puts("2 when left with Esc or Ctrl-Break at a disk prompt. A failed or left");
    out_puts("installation removes again what it had made.");
}
