#pragma once
// The check of an installed game directory against its file list.
#include <cstdint>
#include <string>
#include <vector>

struct KalProblem {
    enum class Kind { missing, wrong_size, wrong_crc } kind;
    std::string path;  // as the list gives it
};

struct KalReport {
    bool list_read = false;  // the list was found and every line parsed
    std::string list_error;  // why not, when list_read is false
    uint32_t files = 0;      // files listed
    std::vector<KalProblem> problems;
    bool whole() const { return list_read && problems.empty(); }
};

// Reads game_dir's list (game_dir "" = the current directory) and checks
// every file it names.
KalReport kal_check(const std::string& game_dir);
