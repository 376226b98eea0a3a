/*
 * Decides whether a typed directory can be installed to, and words the refusal when it cannot. The
 * tests run from the form of the path through its drive, each name and the whole length to a trial
 * open on the disk, and the first that fails gives the answer. Later tests rely on earlier ones:
 * the walk over the names starts at index 3 because drive, colon and backslash are already proven.
 * The length limit follows from the package's deepest directory.
 */
#include "install/inst_target.h"

#include <cstddef>
#include <cstring>

#include "install/inst_package.h"
#include "install/inst_text.h"
#include "platform/common/dos/dos_dirs.h"
#include "platform/common/names/dos_names.h"
#include "platform/dos.h"
#include "platform/dos_limits.h"

namespace {

// Shared by all refusals: a returned reason holds only until the next one is composed, and is cut
// at 63 characters.
InstText<64> g_reason;

const char* refuse(const char* a, const char* b = "", const char* c = "") {
    g_reason.clear();
    g_reason.add(a).add(b).add(c);
    return g_reason.text;
}

// Null when the n characters at name form one 8.3 name DOS can hold.
const char* check_name(const char* name, size_t n) {
    if (n == 0) return refuse("Two backslashes in a row: a name is missing");
    if ((n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.')) {
        return refuse(". and .. are not directory names here");
    }
    size_t base = 0;
    while (base < n && name[base] != '.') ++base;
    // For GAME.V1 base is 4 and ext is 2; a name without a dot has base equal to n and ext 0.
    const size_t ext = base < n ? n - base - 1 : 0;
    for (size_t i = 0; i < n; ++i) {
        if (i == base) continue;
        if (!dos_name_char(name[i])) {
            const char shown[] = {name[i], '\0'};
            if (name[i] == '.') return refuse("A DOS name holds one dot at most");
            // Not cut at the blank: that would install somewhere else than typed.
            if (name[i] == ' ') return refuse("A DOS name holds no blanks");
            if (static_cast<unsigned char>(name[i]) < 0x20) return refuse("DOS names cannot hold control characters");
            // The directory tool makes names every code page shows alike.
            if (static_cast<unsigned char>(name[i]) >= 0x80)
                return refuse("Use plain letters and digits: no accented characters");
            return refuse("DOS names cannot hold the character ", shown);
        }
    }
    // The last test refuses a dot with nothing after it, as in GAME.
    if (base == 0 || base > 8 || ext > 3 || (base < n && ext == 0)) {
        return refuse("A DOS name has 1 to 8 characters, a dot and 3 more");
    }
    // Only the part before the dot is passed, so an extension does not hide a device name.
    if (dos_device_name(name, base)) {
        char device[7] = {};
        for (size_t i = 0; i < base && i < 6; ++i) device[i] = dos_upper(name[i]);
        return refuse(device, " is a DOS device, not a directory name");
    }
    return nullptr;
}

}  // namespace

int16_t inst_target_max_length() {
    const size_t deepest = std::strlen(inst_package().deepest_dir);
    // The 3 stands for the drive, colon and root backslash, which the directory limit does not
    // count. These subtractions are unsigned, so the deepest directory must stay shorter than both
    // limits.
    const size_t by_dir = INST_DOS_DIR_MAX + 3 - deepest;
    const size_t by_file = DOS_PATH_MAX - deepest - 1 - DOS_NAME_MAX;
    return static_cast<int16_t>(by_dir < by_file ? by_dir : by_file);
}

const char* inst_check_target(const char* target) {
    const size_t n = std::strlen(target);
    const char letter = dos_upper(target[0]);
    // The length is tested first, so a shorter text is never read past its end.
    if (n < 3 || letter < 'A' || letter > 'Z' || target[1] != ':' || target[2] != '\\') {
        return refuse("Type the whole path, drive and backslash: ", inst_package().default_target);
    }
    const char drive[] = {letter, ':', '\0'};
    if (letter == 'A' || letter == 'B') return refuse(drive, " is a floppy drive; choose a hard disk, such as C:");
    if (!dos_drive_exists(static_cast<int16_t>(letter - 'A')))
        return refuse("There is no drive ", drive, " on this machine");
    if (n == 3) return refuse("Choose a directory below the root, such as ", inst_package().default_target);
    // Must come before the walk, which would take the empty last name for two backslashes in a
    // row.
    if (target[n - 1] == '\\') return refuse("Leave out the backslash at the end");
    // C:\GAMES\KAL has n = 12: the names run from 3 to 8 and from 9 to 12, then start becomes 13
    // and the walk ends.
    for (size_t start = 3; start <= n;) {
        size_t end = start;
        while (end < n && target[end] != '\\') ++end;
        if (const char* why = check_name(target + start, end - start)) return why;
        start = end + 1;
    }
    if (n > static_cast<size_t>(inst_target_max_length())) {
        InstText<8> most;
        most.add_uint(static_cast<uint32_t>(inst_target_max_length()));
        // The number is copied into the shared buffer, so the local text may go.
        return refuse("Too long for DOS: the path may have at most ", most.text, " characters");
    }
    // An existing file of that name: the tree cannot be made there.
    const int16_t file = file_open(target, FILE_READ_EXISTING);
    if (file != -1) {
        file_close(file);
        return refuse("That path is a file, not a directory");
    }
    return nullptr;
}
