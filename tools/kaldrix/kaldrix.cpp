#include "kaldrix/kaldrix.h"

#include <string>
#include <vector>

#include "common/tool_args.h"
#include "kaldrix/kal_check.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

// Rows of the screen given to the list of problems; the rest say more.
constexpr size_t kShownProblems = 12;
constexpr uint8_t kScreenAttr = 0x1F;  // bright white on blue
constexpr uint8_t kDosAttr = 0x07;

void line(const std::string& text) {
    con_puts(text.c_str());
    con_puts("\r\n");
}

const char* label(KalProblem::Kind kind) {
    switch (kind) {
    case KalProblem::Kind::missing:
        return "  missing         ";
    case KalProblem::Kind::wrong_size:
        return "  wrong size      ";
    case KalProblem::Kind::wrong_crc:
        return "  damaged (CRC)   ";
    }
    return "";
}

std::string verdict(const KalReport& report) {
    if (!report.list_read) return "KALDRIX is not installed here: " + report.list_error + ".";
    if (report.whole()) return "KALDRIX is installed and whole: " + std::to_string(report.files) + " files checked.";
    return "KALDRIX is damaged: " + std::to_string(report.problems.size()) + " of " + std::to_string(report.files) +
           " files missing or changed.";
}

void show(const KalReport& report, const std::string& where) {
    con_textattr(kScreenAttr);
    con_clrscr();
    line("");
    line("  K A L D R I X");
    line("  -------------");
    line("");
    line("  Checking the installation in " + where + " ...");
    line("");
    for (size_t i = 0; i < report.problems.size() && i < kShownProblems; ++i)
        line(label(report.problems[i].kind) + report.problems[i].path);
    if (report.problems.size() > kShownProblems)
        line("  ... and " + std::to_string(report.problems.size() - kShownProblems) + " more.");
    if (!report.problems.empty()) line("");
    line("  " + verdict(report));
    if (report.list_read && !report.whole()) line("  Please install it again from disk 1.");
    line("");
    line("  Press any key.");
}

}  // namespace

int16_t kaldrix_main() {
    std::vector<std::string> args = tool_args();
    std::string game_dir = args.empty() ? "" : args[0];
    KalReport report = kal_check(game_dir);

    std::string where = game_dir;
    if (where.empty()) {
        char cwd[80] = {};
        dos_getcwd(0, cwd);
        where = std::string(1, static_cast<char>('A' + dos_getdisk())) + ":\\" + cwd;
    }
    show(report, where);
    if (kbd_getch() == 0) kbd_getch();  // a key without a character: take its scan code too
    con_textattr(kDosAttr);
    con_clrscr();
    out_puts(verdict(report).c_str());
    return report.whole() ? 0 : 1;
}
