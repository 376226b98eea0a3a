/*
 * Turns DOS path text into a list of upper-case 8.3 components without looking at a disk.
 * parse_dos_path only splits and keeps the components as typed. normalize_dos_path then applies
 * them to a base directory and puts the real names through dos_component_name, so a path that
 * parses can still be refused there. No state is kept between calls.
 */
#include "platform/formats/dos_path_text.h"

#include "platform/common/names/dos_names.h"

namespace pc::dos {
namespace {

// A character of an 8.3 name: the emulated DOS also takes every byte from
// 80h up, whatever the code page makes of it.
bool is_name_char(unsigned char c) { return c >= 0x80 || dos_name_char(static_cast<char>(c)); }

}  // namespace

std::string dos_upper_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dos_upper(c);
    return out;
}

std::optional<std::string> dos_component_name(std::string_view component) {
    std::string_view name = component;
    std::string_view ext;
    if (std::size_t dot = component.find('.'); dot != std::string_view::npos) {
        name = component.substr(0, dot);
        ext = component.substr(dot + 1);
        // ext begins after the first dot, so a dot inside it is a second one: "A.B.C" gives name
        // "A" and ext "B.C" and is refused.
        if (ext.find('.') != std::string_view::npos) return std::nullopt;
    }
    if (name.empty() || name.size() > 8 || ext.size() > 3) return std::nullopt;
    std::string out;
    for (char c : name) {
        if (!is_name_char(static_cast<unsigned char>(c))) return std::nullopt;
        out += dos_upper(c);
    }
    if (!ext.empty()) {
        out += '.';
        for (char c : ext) {
            if (!is_name_char(static_cast<unsigned char>(c))) return std::nullopt;
            out += dos_upper(c);
        }
    }
    return out;
}

std::optional<ParsedPath> parse_dos_path(std::string_view path) {
    if (path.empty() || path.size() > DOS_PATH_MAX) return std::nullopt;
    ParsedPath out;
    std::string_view rest = path;
    // "C:X" gives drive 2 and a relative path with the part "X"; "C:" alone is accepted too, with
    // no parts and absolute still false.
    if (rest.size() >= 2 && rest[1] == ':') {
        char letter = dos_upper(rest[0]);
        if (letter < 'A' || letter > 'Z') return std::nullopt;
        out.drive = letter - 'A';
        rest.remove_prefix(2);
    }
    if (!rest.empty() && dos_is_separator(rest[0])) {
        out.absolute = true;
        rest.remove_prefix(1);
    }
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !dos_is_separator(rest[end])) ++end;
        if (end == 0) return std::nullopt;  // two separators in a row
        out.parts.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
        if (!rest.empty()) rest.remove_prefix(1);  // the separator; a trailing one is allowed
    }
    return out;
}

std::optional<std::vector<std::string>> normalize_dos_path(const std::vector<std::string>& base,
                                                           const ParsedPath& path) {
    std::vector<std::string> parts = path.absolute ? std::vector<std::string>{} : base;
    for (const std::string& part : path.parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // "." and ".." have to be dealt with before this call, because dos_component_name refuses
        // both.
        std::optional<std::string> name = dos_component_name(part);
        if (!name) return std::nullopt;
        parts.push_back(std::move(*name));
    }
    // The 3 counts the drive letter, colon and root backslash that join_dos_parts leaves out:
    // parts "A" and "B.C" join to 5 characters and count as 8. Measuring after the loop lets ".."
    // shorten a long path first.
    if (3 + join_dos_parts(parts).size() > DOS_PATH_MAX) return std::nullopt;
    return parts;
}

std::string join_dos_parts(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

}  // namespace pc::dos
