/*
 * Turns environment variables into machine settings, reading each one through the caller's lookup
 * function and checking it before use. The work is done on a copy and the first bad value returns
 * a message, so the caller's settings change only after every check has passed. Drives are read
 * first, because a free-space value is attached to a drive that is already in the list.
 */
#include "platform/host/settings/settings.h"

#include <charconv>
#include <system_error>

#include "platform/common/names/dos_names.h"
#include "platform/host/memory/physical_memory.h"

namespace pc {

namespace {

const char* value_of(const EnvironmentLookup& getenv, const std::string& name) {
    const char* v = getenv(name.c_str());
    return v && *v ? v : nullptr;
}

std::optional<uint32_t> parse_kb(const std::string& text, uint32_t max) {
    // The digit test turns away signs, blanks and units such as "640K". The 64-bit value then lets
    // 4294967296 be compared with max instead of wrapping, and a number too long even for that
    // comes back as an error in ec.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::vector<std::string> split_disks(const std::string& text, bool floppy) {
    if (!floppy) return {text};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        // On the last part colon is npos, and npos - start still reaches past the end, so substr
        // takes the rest. "/a::/b" gives "/a", "" and "/b"; the empty part is kept so that the
        // caller can report it.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> parse_settings(const EnvironmentLookup& getenv, MachineSettings& settings) {
    MachineSettings parsed = settings;
    // Drives the caller had set are dropped, while the other fields keep the caller's value when
    // their variable is not set.
    parsed.drives.clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("PC_") + letter;
        const char* value = value_of(getenv, name);
        if (!value) continue;
        DriveConfig drive;
        drive.letter = letter;
        for (const std::string& folder : split_disks(value, letter == 'A' || letter == 'B')) {
            std::error_code ec;
            if (folder.empty()) return name + ": empty folder name in the list '" + value + "'";
            if (!std::filesystem::is_directory(folder, ec)) return name + ": no such folder: " + folder;
            // Made absolute so that a later change of the process's working directory does not
            // move the drive.
            drive.disks.emplace_back(std::filesystem::absolute(folder, ec));
        }
        parsed.drives.push_back(std::move(drive));
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("PC_FREE_") + letter;
        const char* value = value_of(getenv, name);
        if (!value) continue;
        const auto kb = parse_kb(value, UINT32_MAX);
        if (!kb) return name + ": not a number of KB: '" + value + "'";
        // Points into parsed.drives, which does not grow in this loop, so the pointer stays valid
        // until free_kb is set.
        DriveConfig* drive = nullptr;
        for (DriveConfig& d : parsed.drives)
            if (d.letter == letter) drive = &d;
        if (!drive) return name + ": drive " + letter + ": is not mapped (set PC_" + letter + ")";
        drive->free_kb = *kb;
    }
    if (const char* cwd = value_of(getenv, "PC_CWD")) {
        const std::string text = cwd;
        // Zero stands for a missing "X:" prefix and fails the range test below. A lower-case
        // letter passes, but the text is stored as typed.
        const char d = text.size() >= 2 && text[1] == ':' ? dos_upper(text[0]) : 0;
        if (d < 'A' || d > 'Z') return "PC_CWD: not a drive and directory like C:\\GAMES: '" + text + "'";
        parsed.cwd = text;
    }
    if (const char* display = value_of(getenv, "PC_DISPLAY")) {
        const std::string text = display;
        if (text == "color")
            parsed.mono = false;
        else if (text == "mono")
            parsed.mono = true;
        else
            return "PC_DISPLAY: must be color or mono, not '" + text + "'";
    }
    if (const char* memory = value_of(getenv, "PC_MEMORY")) {
        const auto kb = parse_kb(memory, PhysicalMemory::kMaxExtendedKb);
        if (!kb)
            return std::string("PC_MEMORY: not a number of KB from 0 to ") +
                   std::to_string(PhysicalMemory::kMaxExtendedKb) + ": '" + memory + "'";
        parsed.extended_kb = *kb;
    }
    if (const char* xms = value_of(getenv, "PC_XMS")) {
        const std::string text = xms;
        if (text == "on")
            parsed.xms = true;
        else if (text == "off")
            parsed.xms = false;
        else
            return "PC_XMS: must be on or off, not '" + text + "'";
    }
    settings = std::move(parsed);
    return std::nullopt;
}

}  // namespace pc
