#pragma once
// The package this installer installs: its manifest, read from disk 1
// (INST_MANIFEST_SOURCE) once at the installer's start and the same for the
// rest of the run. Every step takes its tables and texts from here; the
// manifest is the program's fixed data, so it is kept in one place rather
// than handed down every call.
#include "install/inst_manifest.h"

// Reads the manifest. Null when it is there and sound; else the reason, one
// line: "Cannot install: A:\install.dat (the package's manifest on disk 1)
// holds a damaged manifest: its checksum does not match." Until one
// succeeds, inst_package() is empty; a program stops at a failed one.
const char* inst_load_package();

// The manifest that inst_load_package read. Always the same object (so a
// function may take it once: gnu::const).
[[gnu::const]] const InstManifest& inst_package();
