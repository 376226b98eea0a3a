#pragma once
// The package manifest file that mkpackage --manifest writes for a disk
// manifest's set (mkdisks --manifest): the installer's record, then the
// check's when the package has a check (install/inst_contract.h).
#include <filesystem>
#include <string>

// Reads and splits the file, each record checked (its tail, its checksum,
// the installer's first and alone before the check's). False with a
// one-line reason.
bool mkd_read_package_manifest(const std::filesystem::path& path, std::string& installer_record,
                               std::string& check_record, std::string& error);
