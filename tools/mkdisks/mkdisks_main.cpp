// mkdisks OUT [MANIFEST]: builds the disk set of MANIFEST (default: the
// demo set) as the folders OUT/disk1, OUT/disk2, ... Refuses a set whose
// files do not fit their disks, before writing anything.
#include <fstream>
#include <iostream>

#include "mkdisks/mkd_build.h"
#include "mkdisks/mkd_manifest.h"
#include "mkdisks/mkd_program.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: mkdisks OUT [MANIFEST]\n";
        return 2;
    }
    std::string manifest_path = argc == 3 ? argv[2] : KALDRIX_DEMO_MANIFEST;
    std::ifstream in(manifest_path);
    if (!in) {
        std::cerr << "mkdisks: cannot read " << manifest_path << "\n";
        return 1;
    }
    MkdManifest manifest;
    std::string error;
    if (!mkd_parse_manifest(in, manifest, error)) {
        std::cerr << "mkdisks: " << manifest_path << ": " << error << "\n";
        return 1;
    }
    MkdSet set;
    if (!mkd_make_set(manifest, mkd_program_file, set, error) || !mkd_write_set(set, argv[1], error)) {
        std::cerr << "mkdisks: " << error << "\n";
        return 1;
    }
    for (const MkdDiskImage& disk : set.disks)
        std::cout << "disk" << disk.number << ": " << disk.files.size() << " files, " << disk.used << " of "
                  << disk.capacity << " bytes\n";
    std::cout << "installed game: " << set.installed.size() << " listed files, " << set.installed_bytes
              << " bytes\n";
    return 0;
}
