/*
 * Loads a game directory's file list and measures each file it names, gathering the differences in
 * a KalReport. read_list parses the whole list before a single file is opened, so a list that
 * fails part way yields an error text and no problems at all.
 */
#include "kaldrix/kal_check.h"

#include "common/tool_crc.h"
#include "common/tool_list.h"
#include "common/tool_path.h"
#include "platform/dos.h"

namespace {

// Counts every line, blank or not, so that an error names the line an editor shows. Entries read
// before a malformed line stay in the vector; kal_check drops them by returning at once.
bool read_list(const std::string& path, std::vector<ToolListEntry>& entries, std::string& error) {
    TextStream* list = text_open(path.c_str(), "rt");
    if (list == nullptr) {
        error = "cannot read " + path;
        return false;
    }
    char line[256];
    int number = 0;
    while (text_gets(line, static_cast<int16_t>(sizeof line), list) != nullptr) {
        ++number;
        ToolListEntry entry;
        ToolListLine kind = tool_list_parse(line, entry);
        if (kind == ToolListLine::malformed) {
            error = path + " line " + std::to_string(number) + " is not a file entry";
            text_close(list);
            return false;
        }
        if (kind == ToolListLine::entry) entries.push_back(entry);
    }
    text_close(list);
    return true;
}

}  // namespace

KalReport kal_check(const std::string& game_dir) {
    KalReport report;
    std::vector<ToolListEntry> entries;
    if (!read_list(tool_join(game_dir, TOOL_LIST_NAME), entries, report.list_error)) return report;
    report.list_read = true;
    report.files = static_cast<uint32_t>(entries.size());
    for (const ToolListEntry& entry : entries) {
        ToolFileSum sum = tool_file_sum(tool_join(game_dir, entry.path).c_str());
        // The tests run from coarse to fine and stop at the first that fails, so a file adds at
        // most one problem: one that is both the wrong size and the wrong CRC is reported as wrong
        // size.
        if (!sum.ok)
            report.problems.push_back({KalProblem::Kind::missing, entry.path});
        else if (sum.size != entry.size)
            report.problems.push_back({KalProblem::Kind::wrong_size, entry.path});
        else if (sum.crc != entry.crc)
            report.problems.push_back({KalProblem::Kind::wrong_crc, entry.path});
    }
    return report;
}
