#pragma once
// The installer's manifest: the C++ header (inst_package.h) that carries a
// package's own values into the installer's and the check's builds. It
// declares what install/inst_manifest.h describes; the installer's own
// files, limits and wording stay in install/inst_contract.h.
#include <string>

#include "packaging/package/pkg_description.h"
#include "packaging/package/pkg_set.h"

// The manifest for desc laid out as layout; source names the description
// in the header's first comment.
std::string pkg_manifest_header(const PkgDescription& desc, const PkgLayout& layout, const std::string& source);
