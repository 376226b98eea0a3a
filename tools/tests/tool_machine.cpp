/*
 * Runs the DOS tools inside an emulated machine, against a demo disk set that is built once per
 * test process. ToolMachine maps A: to the two folders of that set and registers the tools' entry
 * points; its methods make their DOS calls inside pc.run. host_sum and files_below look at the
 * results from the host side.
 */
#include "tool_machine.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "tools/hopto/hopto.h"
#include "tools/kaldrix/kaldrix.h"
#include "platform/dos.h"
#include "platform/dos_limits.h"
#include "platform/common/names/dos_names.h"
#include "platform/formats/dos_path_text.h"
#include "platform/formats/program_file.h"
#include "platform/host/testing/host_files.h"
#include "tools/xpand/xpand.h"

namespace fs = std::filesystem;

namespace {

DemoDisks make_demo_disks() {
    DemoDisks d;
    std::ifstream in(KALDRIX_DEMO_MANIFEST);
    std::string error;
    if (!mkd_parse_manifest(in, d.manifest, error)) throw std::runtime_error("demo manifest: " + error);
    if (!mkd_make_set(d.manifest, pc::program_file_contents, d.set, error)) throw std::runtime_error(error);
    // The folder is made only after the set has been built, so a bad manifest throws without
    // leaving one behind.
    d.dir = pc::test::make_temp_dir("tools-demo-disks");
    if (!mkd_write_set(d.set, d.dir, error)) throw std::runtime_error(error);
    return d;
}

struct DemoDisksHolder {
    DemoDisks disks = make_demo_disks();
    ~DemoDisksHolder() {
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(disks.dir, ec);
    }
};

}  // namespace

// Both sides are folded to upper case, so the spelling's case does not matter. The pointer is into
// set.installed and lives as long as the set; null means not listed.
const ToolListEntry* DemoDisks::installed(const std::string& game_path) const {
    for (const ToolListEntry& e : set.installed)
        if (pc::dos::dos_upper_text(e.path) == pc::dos::dos_upper_text(game_path)) return &e;
    return nullptr;
}

const DemoDisks& demo_disks() {
    // Built on the first call and kept until the process ends, so the tests share one set and must
    // not change its files.
    static DemoDisksHolder holder;
    return holder.disks;
}

HostSum host_sum(const fs::path& file) {
    HostSum sum;
    if (!fs::is_regular_file(file)) return sum;
    const std::string bytes = pc::test::slurp(file);
    sum.exists = true;
    sum.size = bytes.size();
    sum.crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return sum;
}

ToolMachine::ToolMachine() {
    const DemoDisks& disks = demo_disks();
    pc.map_drive('A', {disks.dir / "disk1", disks.dir / "disk2"});
    pc.register_program("hopto", hopto_main);
    pc.register_program("xpand", xpand_main);
    pc.register_program("kaldrix", kaldrix_main);
}

int ToolMachine::spawn(const std::string& dos_path, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int status = -1;
    pc.run([&] { status = dos_spawn(dos_path.c_str(), argv.data()); });
    return status;
}

void ToolMachine::go_to(const std::string& dos_path) {
    pc.run([&] {
        // Changing directory does not change the current drive, so that is selected first;
        // dos_setdisk counts from 0, C: being 2.
        if (dos_path.size() >= 2 && dos_path[1] == ':') dos_setdisk(static_cast<int16_t>(dos_upper(dos_path[0]) - 'A'));
        if (dos_chdir(dos_path.c_str()) != 0) throw std::runtime_error("cannot enter " + dos_path);
    });
}

int16_t ToolMachine::current_drive() {
    int16_t drive = -1;
    pc.run([&] { drive = dos_getdisk(); });
    return drive;
}

std::string ToolMachine::cwd(char drive) {
    char buf[DOS_CWD_SIZE] = {};
    // dos_getcwd counts drives from 1, unlike dos_setdisk: C: is 3 here.
    pc.run([&] { dos_getcwd(static_cast<int16_t>(dos_upper(drive) - 'A' + 1), buf); });
    return buf;
}

std::vector<std::string> ToolMachine::files_below(const fs::path& dir) {
    std::vector<std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).generic_string());
    // Directory iteration has no fixed order; sorting makes the list comparable.
    std::sort(files.begin(), files.end());
    return files;
}
