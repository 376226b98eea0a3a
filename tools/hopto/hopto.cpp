#include "hopto/hopto.h"

#include <cctype>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

int16_t fail(const std::string& line) {
    out_puts(("hopto: " + line).c_str());
    return 1;
}

bool drive_exists(int16_t drive) {
    dfree df{};
    dos_getdfree(static_cast<uint8_t>(drive + 1), &df);
    return df.df_sclus != 0xFFFF;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The absolute form "X:\A\B" of path on drive, without a trailing
// backslash (except for the root "X:\").
std::string absolute_path(int16_t drive, const std::string& path) {
    std::string abs(1, static_cast<char>('A' + drive));
    abs += ":\\";
    if (path.empty() || !is_separator(path[0])) {
        char cwd[80] = {};
        dos_getcwd(static_cast<int16_t>(drive + 1), cwd);
        abs += cwd;
        if (cwd[0] != '\0') abs += '\\';
    }
    for (char c : path) abs += is_separator(c) ? '\\' : c;
    // Collapse doubled separators and drop a trailing one.
    std::string clean;
    for (char c : abs) {
        if (c == '\\' && !clean.empty() && clean.back() == '\\') continue;
        clean += c;
    }
    if (clean.size() > 3 && clean.back() == '\\') clean.pop_back();
    return clean;
}

}  // namespace

int16_t hopto_main() {
    std::vector<std::string> args = tool_args();
    if (args.size() != 1) return fail("usage: hopto PATH");
    std::string path = args[0];

    int16_t drive = dos_getdisk();
    if (path.size() >= 2 && path[1] == ':') {
        unsigned char letter = static_cast<unsigned char>(path[0]);
        if (!std::isalpha(letter)) return fail("invalid drive in " + path);
        drive = static_cast<int16_t>(std::toupper(letter) - 'A');
        path.erase(0, 2);
    }
    if (!drive_exists(drive)) return fail(std::string("no such drive ") + char('A' + drive) + ":");

    std::string target = absolute_path(drive, path);
    char saved[80] = {};
    dos_getcwd(static_cast<int16_t>(drive + 1), saved);
    std::string saved_dir = std::string(1, char('A' + drive)) + ":\\" + saved;

    // Walk down from the root: each level is entered if it is a directory,
    // made if it is missing, and refused if a file stands in its place.
    for (size_t i = 3; i <= target.size(); ++i) {
        if (i < target.size() && target[i] != '\\') continue;
        std::string level = target.substr(0, i);
        if (dos_chdir(level.c_str()) == 0) continue;
        if (file_access(level.c_str(), 0) == 0) {
            dos_chdir(saved_dir.c_str());
            return fail(level + " is a file, not a directory");
        }
        if (dos_mkdir(level.c_str()) != 0 || dos_chdir(level.c_str()) != 0) {
            dos_chdir(saved_dir.c_str());
            return fail("cannot make directory " + level);
        }
    }
    if (dos_chdir(target.c_str()) != 0) {
        dos_chdir(saved_dir.c_str());
        return fail("cannot enter " + target);
    }
    dos_setdisk(drive);
    return 0;
}
