// Random "C:\CONFIG.SYS" bytes through the machine's drive C:. The check
// answers 0 or -1 as a small model of DOS's reading says; the rewrite
// leaves exactly the model's file: every line of the text before the first
// Ctrl-Z that is not a FILES directive, upper-cased, in order and ended by
// CR LF, a [COMMON] line when a menu's last block is another, "FILES = 20",
// then the Ctrl-Z and all after it as they were; and the check passes on
// it. The model works on whole strings and follows INCLUDE lines by
// recursion, where the rule streams the file through passes and a table.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/cfg_files.h"
#include "harness/fuzz/support/fuzz_machine.h"
#include "platform/formats/dos_path_text.h"

namespace {

constexpr std::size_t kNameMax = 70;    // characters of a block name DOS takes
constexpr std::size_t kNamesKept = 24;  // names the rule keeps for a menu, MENU among them

using pc::dos::dos_upper_text;

// The text DOS reads (up to the first Ctrl-Z) in lines without their line
// ends: CR LF, LF or CR end a line; a last line may have none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

enum class Kind { other, files, header, menuitem, submenu, include };

struct Parsed {
    Kind kind = Kind::other;
    int16_t value = 0;
    std::string name;  // upper-cased, whole (it may be longer than DOS takes)
};

std::string name_at(const std::string& line, std::size_t at) {
    std::size_t end = at;
    const std::string ends(" \t\\/,;=[]\0", 10);
    while (end < line.size() && ends.find(line[end]) == std::string::npos) ++end;
    return dos_upper_text(line.substr(at, end - at));
}

Parsed parse(const std::string& line) {
    Parsed p;
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) return p;
    if (line[at] == '[') {
        p.kind = Kind::header;
        p.name = name_at(line, at + 1);
        return p;
    }
    std::size_t end = at;
    while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || (line[end] >= 'A' && line[end] <= 'Z')))
        ++end;
    const std::map<std::string, Kind> keywords = {
        {"FILES", Kind::files}, {"MENUITEM", Kind::menuitem}, {"SUBMENU", Kind::submenu}, {"INCLUDE", Kind::include}};
    const auto keyword = keywords.find(dos_upper_text(line.substr(at, end - at)));
    if (keyword == keywords.end()) return p;
    if (end < line.size() && line[end] == '?') ++end;
    if (end >= line.size() || std::string("= \t").find(line[end]) == std::string::npos) return p;
    at = line.find_first_not_of("= \t", end);
    if (at == std::string::npos) at = line.size();
    if (keyword->second == Kind::files) {
        bool negative = false;
        if (at < line.size() && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-';
        uint16_t value = 0;
        for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
            value = static_cast<uint16_t>(value * 10 + (line[at] - '0'));
        if (negative) value = static_cast<uint16_t>(-value);
        p.kind = Kind::files;
        p.value = static_cast<int16_t>(value);
        return p;
    }
    p.name = name_at(line, at);
    if (!p.name.empty()) p.kind = keyword->second;
    return p;
}

// A block: its name (none for the lines before the first block) and lines.
struct Section {
    bool named = false;
    std::string name;
    std::vector<Parsed> lines;
};

struct Setting {
    bool set = false;
    int16_t value = 0;
};

// The configurations of a menu, followed through their INCLUDE lines.
class MenuModel {
  public:
    explicit MenuModel(const std::vector<Parsed>& lines) {
        sections_.push_back({});
        for (const Parsed& p : lines) {
            if (p.kind == Kind::header)
                sections_.push_back({true, p.name, {}});
            else
                sections_.back().lines.push_back(p);
        }
    }

    // Whether every configuration offered reads 20 or more; false when the
    // menu cannot be judged.
    bool reaches(int16_t least) {
        std::set<std::string> menus = {"MENU"}, items, included;
        for (std::size_t before = 0; before != menus.size();) {
            before = menus.size();
            for (const Section& s : sections_)
                if (s.named && menus.count(s.name))
                    for (const Parsed& p : s.lines)
                        if (p.kind == Kind::submenu) menus.insert(long_name(p) ? "" : p.name);
        }
        for (const Section& s : sections_)
            if (s.named && menus.count(s.name))
                for (const Parsed& p : s.lines)
                    if (p.kind == Kind::menuitem) items.insert(long_name(p) ? "" : p.name);
        for (std::size_t before = 1; before != included.size();) {
            before = included.size();
            for (const Section& s : sections_)
                if (common(s) || (s.named && (items.count(s.name) || included.count(s.name))))
                    for (const Parsed& p : s.lines)
                        if (p.kind == Kind::include) included.insert(long_name(p) ? "" : p.name);
        }
        std::set<std::string> names = menus;
        names.insert(items.begin(), items.end());
        names.insert(included.begin(), included.end());
        if (too_long_ || names.size() > kNamesKept) return false;

        std::vector<std::string> offered;
        for (const std::string& item : items)
            for (const Section& s : sections_)
                if (s.named && s.name == item) {
                    offered.push_back(item);
                    break;
                }
        bool all = true;
        if (offered.empty()) {
            all = reaches(read_config(nullptr), least);
        } else {
            for (const std::string& c : offered) all = reaches(read_config(&c), least) && all;
        }
        return all && !loop_;
    }

  private:
    static bool common(const Section& s) { return !s.named || s.name == "COMMON"; }
    static bool reaches(const Setting& s, int16_t least) { return s.set && s.value >= least; }
    bool long_name(const Parsed& p) {
        if (p.name.size() > kNameMax) too_long_ = true;
        return p.name.size() > kNameMax;
    }

    void read_lines(const Section& s, Setting& setting) {
        for (const Parsed& p : s.lines) {
            if (p.kind == Kind::files) setting = {true, p.value};
            if (p.kind == Kind::include) {
                const Setting e = effect(p.name);
                if (e.set) setting = e;
            }
        }
    }

    // What reading the blocks named `name` leaves; a name met again while
    // its blocks are being read is a loop.
    Setting effect(const std::string& name) {
        if (visiting_.count(name)) {
            loop_ = true;
            return {};
        }
        if (const auto done = effects_.find(name); done != effects_.end()) return done->second;
        visiting_.insert(name);
        Setting setting;
        for (const Section& s : sections_)
            if (s.named && s.name == name) read_lines(s, setting);
        visiting_.erase(name);
        effects_[name] = setting;
        return setting;
    }

    // A configuration: the common lines and its own blocks, in file order.
    Setting read_config(const std::string* name) {
        Setting setting;
        for (const Section& s : sections_)
            if (common(s) || (name && s.named && s.name == *name)) read_lines(s, setting);
        return setting;
    }

    std::vector<Section> sections_;
    std::map<std::string, Setting> effects_;
    std::set<std::string> visiting_;
    bool loop_ = false;
    bool too_long_ = false;
};

struct Text {
    std::vector<std::string> lines;
    std::vector<Parsed> parsed;
    std::string rest;  // the Ctrl-Z and everything after it, or nothing
};

Text text_of(const std::string& file) {
    Text t;
    const std::size_t mark = file.find('\x1a');
    t.lines = lines_of(file.substr(0, mark));
    if (mark != std::string::npos) t.rest = file.substr(mark);
    for (const std::string& line : t.lines) t.parsed.push_back(parse(line));
    return t;
}

bool has_menu(const Text& t) {
    for (const Parsed& p : t.parsed)
        if (p.kind == Kind::header && p.name == "MENU") return true;
    return false;
}

bool last_header_is_common(const Text& t) {
    for (auto p = t.parsed.rbegin(); p != t.parsed.rend(); ++p)
        if (p->kind == Kind::header) return p->name == "COMMON";
    return false;
}

int16_t model_check(const std::string& file) {
    const Text t = text_of(file);
    std::size_t last = t.parsed.size();
    for (std::size_t i = 0; i < t.parsed.size(); ++i)
        if (t.parsed[i].kind == Kind::files) last = i;
    if (last == t.parsed.size()) return -1;
    const bool enough = t.parsed[last].value >= 20;
    if (!has_menu(t)) return enough ? 0 : -1;
    // Every configuration reads the last directive last when it lies in a
    // [COMMON] block after which come only [COMMON] blocks, no INCLUDE.
    bool in_common = false;
    for (std::size_t i = 0; i < last; ++i)
        if (t.parsed[i].kind == Kind::header) in_common = t.parsed[i].name == "COMMON";
    bool read_last = in_common;
    for (std::size_t i = last + 1; i < t.parsed.size(); ++i) {
        const Parsed& p = t.parsed[i];
        if (p.kind == Kind::include || (p.kind == Kind::header && p.name != "COMMON")) read_last = false;
    }
    if (read_last) return enough ? 0 : -1;
    return MenuModel(t.parsed).reaches(20) ? 0 : -1;
}

std::string model_rewrite(const std::string& file) {
    const Text t = text_of(file);
    std::string out;
    for (std::size_t i = 0; i < t.lines.size(); ++i)
        if (t.parsed[i].kind != Kind::files) out += dos_upper_text(t.lines[i]) + "\r\n";
    if (has_menu(t) && !last_header_is_common(t)) out += "[COMMON]\r\n";
    out += "FILES = 20";
    if (!t.rest.empty()) out += "\r\n" + t.rest;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pc::test::Pc& pc = fuzz::machine();
    fuzz::empty_folder(pc.drive_dir('C'));
    const std::string before(reinterpret_cast<const char*>(data), size);
    pc.write_file("C:\\CONFIG.SYS", before);

    int16_t check = 99;
    pc.run([&] { check = cfg_files_ok(); });
    if (check != model_check(before)) fuzz::fail("the check answered " + std::to_string(check) + ", the model not");

    int16_t rewrite = 99;
    pc.run([&] { rewrite = cfg_set_files(true); });
    fuzz::require(rewrite == 0, "the rewrite did not answer 0");
    fuzz::require(pc.exists("C:\\CONFIG.SYS"), "CONFIG.SYS is gone after the rewrite");
    fuzz::require(!pc.exists("C:\\CONFIG.NEW"), "CONFIG.NEW is left after the rewrite");
    const std::string after = pc.read_file("C:\\CONFIG.SYS");
    fuzz::require(after == model_rewrite(before), "the rewritten file differs from the model");

    pc.run([&] { check = cfg_files_ok(); });
    fuzz::require(check == 0, "the check fails on the rewritten file");
    return 0;
}
