// The packaging command on folders and descriptions as people make them:
// names in any case find the folder's files as DOS would, two entries that
// DOS folds to one are refused, files no line names are said (or refused
// with --strict), and a description saved by a DOS or Windows editor reads
// as any other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "packaging/disks/mkd_payload.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct Ran {
    int status = -1;
    std::string out, err;
};

// mkpackage --host [extra] DESC FOLDER OUT, its output and errors apart.
Ran package(const fs::path& dir, const std::string& extra = "") {
    const fs::path out_log = dir / "out.log", err_log = dir / "err.log";
    const std::string command = std::string(MKPACKAGE_BIN) + " --host " + extra + " " + quoted(dir / "game.pkg") + " " +
                                quoted(dir / "files") + " " + quoted(dir / "out") + " >" + quoted(out_log) + " 2>" +
                                quoted(err_log);
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, pc::test::slurp(out_log), pc::test::slurp(err_log)};
}

const char* const DESCRIPTION =
    "title STAR\nstart STAR\ntarget C:\\STAR\nformat 1440\ndir data\n"
    "copy star.exe\narchive star.xpd data\n  file levels\\w1.lvl\nend\n";

}  // namespace

TEST(PackageNames, AsDosMatchesThem) {
    const std::string star = mkd_generate(5, "star", 9000, MkdKind::data);
    const std::string level = mkd_generate(5, "level", 4000, MkdKind::text);
    const struct {
        const char* what;
        std::string description;
        std::function<void(const fs::path&)> files;
        int status;
        std::string said;  // in the errors ("" for none)
    } rows[] = {
        {"names in another case than the folder's", DESCRIPTION,
         [&](const fs::path& d) {
             pc::test::put_file(d / "STAR.EXE", star);
             pc::test::put_file(d / "Data/LEVELS/W1.lvl", level);
         },
         0, ""},
        {"two entries that DOS folds to one", DESCRIPTION,
         [&](const fs::path& d) {
             pc::test::put_file(d / "star.exe", star);
             pc::test::put_file(d / "STAR.EXE", star);
             pc::test::put_file(d / "data/levels/w1.lvl", level);
         },
         1, "are one name on DOS (STAR.EXE): rename or remove one of them"},
        {"two folders that DOS folds to one", DESCRIPTION,
         [&](const fs::path& d) {
             pc::test::put_file(d / "star.exe", star);
             pc::test::put_file(d / "data/levels/w1.lvl", level);
             pc::test::put_file(d / "DATA/other.txt", "x");
         },
         1, "are one name on DOS (DATA)"},
        {"a description saved by a DOS editor: upper-case directives, CR LF, tabs, Ctrl-Z",
         "TITLE\tSTAR\r\nSTART STAR\r\nTarget C:\\STAR   \r\nFORMAT 1440\r\nDIR data\r\nCOPY star.exe\r\n"
         "ARCHIVE star.xpd data\r\n\tFILE levels\\w1.lvl\r\nEND\r\n\x1A",
         [&](const fs::path& d) {
             pc::test::put_file(d / "star.exe", star);
             pc::test::put_file(d / "data/levels/w1.lvl", level);
         },
         0, ""},
        {"a description saved with a byte-order mark", "\xEF\xBB\xBF" + std::string(DESCRIPTION),
         [&](const fs::path& d) {
             pc::test::put_file(d / "star.exe", star);
             pc::test::put_file(d / "data/levels/w1.lvl", level);
         },
         0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        pc::test::TempDir tmp;
        pc::test::put_file(tmp.path() / "game.pkg", row.description);
        row.files(tmp.path() / "files");
        const Ran r = package(tmp.path());
        EXPECT_EQ(r.status, row.status) << r.out << r.err;
        if (row.said.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
        }
        if (row.status != 0) {
            EXPECT_FALSE(fs::exists(tmp.path() / "out"));
            continue;
        }
        // The disk carries the folder's bytes under the description's name.
        EXPECT_EQ(pc::test::slurp(tmp.path() / "out" / "disk1" / "star.exe"), star);
        EXPECT_TRUE(fs::is_regular_file(tmp.path() / "out" / "disk1" / "star.xpd"));
    }
}

// Files of the folder that no line names: each said by its name on
// standard error, the disks made without them; --strict refuses them and
// writes nothing.
TEST(PackageNames, FilesNoLineNamesAreSaidOrRefused) {
    pc::test::TempDir tmp;
    pc::test::put_file(tmp.path() / "game.pkg", DESCRIPTION);
    const fs::path files = tmp.path() / "files";
    pc::test::put_file(files / "star.exe", "star");
    pc::test::put_file(files / "data/levels/w1.lvl", "level");
    pc::test::put_file(files / "README.TXT", "left over");
    pc::test::put_file(files / "data/old/W0.LVL", "left over");

    Ran r = package(tmp.path(), "--strict");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mkpackage: " + (tmp.path() / "game.pkg").string() + ": " + (files / "data/old/W0.LVL").string() +
                         " is in the folder, and no line names it (--strict; 1 more such file)\n");
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));

    r = package(tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string said = " is in the folder, and no line of " + (tmp.path() / "game.pkg").string() +
                             " names it: it is left off the disks\n";
    // In the order of their DOS names.
    EXPECT_EQ(r.err, "mkpackage: " + (files / "data/old/W0.LVL").string() + said +
                         "mkpackage: " + (files / "README.TXT").string() + said);
    EXPECT_FALSE(fs::exists(tmp.path() / "out" / "disk1" / "README.TXT"));
    EXPECT_EQ(pc::test::slurp(tmp.path() / "out" / "disk1" / "star.exe"), "star");
    // One disk and one file copied: the summary counts in the singular.
    EXPECT_NE(r.out.find("STAR: 1 disk of 1440 KB, "), std::string::npos) << r.out;
}
