#pragma once
// The package's manifest as the packager writes it (the records of
// install/inst_contract.h): the installer's record, which lies on disk 1 as
// INST_MANIFEST and gives the installer the package's texts, directories,
// files and each disk's archives, probe and prompt; and the check's record,
// which ends the check's program file and gives it the title, its name and
// its list. The installer's own files, limits and wording stay in
// inst_contract.h.
#include <cstdint>
#include <string>

#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_set.h"

// A record: body, then its tail.
std::string pkg_record(uint8_t kind, const std::string& body);

// The installer's record for desc laid out as layout. False with why when
// the package passes what the installer reads (its tables' rows, its
// manifest's bytes).
bool pkg_installer_record(const PkgDescription& desc, const PkgLayout& layout, std::string& record, std::string& error);

// The check's record, "" when desc has no check or the check no list.
std::string pkg_check_record(const PkgDescription& desc);

// The name the installed-program check answers to: its file's name without
// the extension ("MOONCHK"), else the title.
std::string pkg_check_name(const PkgDescription& desc);
