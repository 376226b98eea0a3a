#pragma once
// Deterministic stand-in content for the game's files: the same seed,
// name, size and kind always give the same bytes.
//
//   text   prose-like lines of made-up words (compresses about 3:1)
//   data   level and picture data: runs and repeats over a small palette
//          (compresses well)
//   noise  uniform bytes, as sound or packed data (does not compress)
#include <cstdint>
#include <string>

enum class MkdKind { text, data, noise };

bool mkd_kind_from_name(const std::string& name, MkdKind& kind);
std::string mkd_generate(uint64_t seed, const std::string& name, uint32_t size, MkdKind kind);
