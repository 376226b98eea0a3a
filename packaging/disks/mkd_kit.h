#pragma once
// Where the packaging tools find the kit's own files: below the prefix they
// are installed in (bin/.. : share/kaldrix/dos, share/kaldrix/demo, ...),
// so that an installed kit needs no source tree; a tool that runs from its
// build folder falls back to the tree's places.
#include <filesystem>

// prefix/relative when the running program lies in prefix/bin and that
// exists; else fallback.
std::filesystem::path mkd_kit_path(const std::filesystem::path& relative, const std::filesystem::path& fallback);

// The kit's prebuilt DOS programs.
inline constexpr const char* MKD_KIT_DOS = "share/kaldrix/dos";
// The demo game's disk manifest and package manifest.
inline constexpr const char* MKD_KIT_DEMO = "share/kaldrix/demo";
