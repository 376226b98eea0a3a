// The packaging tool over package descriptions (what mkpackage DESC FOLDER
// OUT does: the description parsed, the set built from a folder, the
// installer's manifest made, the disks and the list written into OUT).
// The first byte picks what OUT holds before the run: nothing, an earlier
// run's output, or that output with a link planted at its list that leads
// out; the rest is the description. Whatever it says: the run succeeds or
// refuses with one line (no exception, no crash); nothing outside OUT
// changes (the folder holds a link that leads out of it, to a file beside
// it); OUT holds only what its record names; the installer's record reads
// back as the installer reads it, its texts with no control character but
// the usage's line ends.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/fuzz/support/fuzz_machine.h"
#include "install/inst_manifest.h"
#include "packaging/disks/mkd_build.h"
#include "packaging/disks/mkd_out.h"
#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_manifest.h"
#include "packaging/package/pkg_set.h"
#include "platform/host/testing/host_files.h"

namespace fs = std::filesystem;

namespace {

using pc::test::put_file;

std::string fake_program(const std::string& program) { return "MZ fake " + program + std::string(200, 'p'); }

// The fuzz process's folders: the package's files, a file beside them that
// a link in them leads to, and OUT.
struct Sandbox {
    pc::test::TempDir dir{"package-fuzz"};
    fs::path root = dir.path(), files = root / "files", out = root / "out", earlier = root / "earlier";
    Sandbox() {
        put_file(files / "run.exe", std::string(3000, 'r'));
        put_file(files / "READ.ME", "read me\r\n");
        put_file(files / "data/LEVEL.DAT", std::string(5000, 'l'));
        put_file(files / "data/SUB/DEEP.DAT", "deep");
        put_file(root / "outside/SECRET.TXT", "outside");
        fs::create_symlink("../outside/SECRET.TXT", files / "LINK.TXT");
        fs::create_directory_symlink("../outside", files / "OUTDIR");
        fs::create_symlink("data/LEVEL.DAT", files / "INLINK.DAT");
        // An earlier run's OUT, copied in for the inputs that start from it.
        std::istringstream in(
            "title EARLIER\nstart E\ntarget C:\\E\nformat 360\ncheck e.exe\n"
            "archive a.xpd .\n  list E.LST\n  file READ.ME\nend\n");
        PkgDescription desc;
        MkdSet set;
        PkgLayout layout;
        std::string error;
        std::vector<MkdOutFile> written;
        if (!pkg_parse(in, desc, error) || !pkg_make_set(desc, files, fake_program, set, layout, error))
            fuzz::fail("the earlier package does not build: " + error);
        mkd_set_files(set, written);
        written.push_back({layout.list_name, layout.list});
        if (!mkd_out_write(earlier, {files, {}}, written, error)) fuzz::fail("the earlier OUT: " + error);
    }
};

Sandbox& sandbox() {
    static Sandbox box;
    return box;
}

void one_line(const std::string& error) {
    fuzz::require(!error.empty(), "a refusal without its reason");
    fuzz::require(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
                  "a reason of more than one line");
}

// The installer's record as INSTALL.EXE reads it: within what it reads,
// its checksum and tables sound, and no text with a control character
// (the usage alone has line feeds, between its lines).
void installer_reads_back(const std::string& record) {
    fuzz::require(record.size() <= INST_MANIFEST_MAX + INST_RECORD_TAIL, "a record longer than the installer reads");
    const char* body = nullptr;
    uint16_t length = 0;
    const char* why = inst_record_at_end(record.data(), record.size(), INST_RECORD_INSTALLER, body, length);
    fuzz::require(why == nullptr && body == record.data(), "a record the installer cannot find");
    InstManifestTables tables;
    InstManifest m;
    fuzz::require(inst_parse_manifest(body, length, tables, m) == nullptr, "a record the installer cannot parse");
    for (const char* t = body; t < body + length; ++t) {
        const auto c = static_cast<unsigned char>(*t);
        const bool in_usage = t >= m.usage && t < m.usage + std::strlen(m.usage);
        fuzz::require(c == 0 || c >= 0x20 || (in_usage && c == '\n') || t < m.title,
                      "a control character in the installer's texts");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Sandbox& box = sandbox();
    fuzz::Bytes input(data, size);
    const int state = input.byte() % 3;
    const std::string text = input.rest();

    std::error_code ec;
    fs::remove_all(box.out, ec);
    if (state != 0) fs::copy(box.earlier, box.out, fs::copy_options::recursive, ec);
    if (state == 2) {
        fs::remove(box.out / "E.LST", ec);
        fs::create_symlink(box.root / "outside/SECRET.TXT", box.out / "E.LST", ec);
    }
    const auto before = pc::test::tree_below(box.root, box.out);

    std::istringstream in(text);
    PkgDescription desc;
    MkdSet set;
    PkgLayout layout;
    std::string error;
    const MkdOutRules rules{box.files, {}};
    if (!pkg_parse(in, desc, error) || !pkg_make_set(desc, box.files, fake_program, set, layout, error)) {
        one_line(error);
    } else {
        // The installer's record of the package: made, or refused in one line.
        std::string installer, refusal;
        if (pkg_installer_record(desc, layout, installer, refusal))
            installer_reads_back(installer);
        else
            one_line(refusal);
        std::vector<MkdOutFile> files;
        mkd_set_files(set, files);
        if (!layout.list_name.empty()) files.push_back({layout.list_name, layout.list});
        if (!mkd_out_write(box.out, rules, files, error)) {
            one_line(error);
            fuzz::require(state == 2, "a sound package refused by an OUT that is the packaging's own");
        } else {
            fuzz::require(state != 2, "an OUT holding a link was written");
            // Everything in OUT is named by its record.
            const std::string record = pc::test::slurp(box.out / MKD_OUT_RECORD);
            for (const auto& [path, what] : pc::test::tree_below(box.out)) {
                if (path == MKD_OUT_RECORD) continue;
                const std::string entry = what == "folder" ? path + "/" : path;
                fuzz::require(record.find("\n" + entry + "\n") != std::string::npos,
                              ("OUT holds what its record does not name: " + path).c_str());
            }
        }
    }
    fuzz::require(pc::test::tree_below(box.root, box.out) == before, "something outside OUT changed");
    fuzz::require(pc::test::slurp(box.root / "outside/SECRET.TXT") == "outside", "the file beside the folder changed");
    return 0;
}
