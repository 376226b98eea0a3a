/*
 * Makes a file's bytes from a seed, its name, a size and a kind. mkd_generate starts one Rng from
 * the seed and the name's hash and hands it to the maker for the kind, which draws from it until
 * it has enough bytes. Every draw moves the shared state on, so the number and order of draws are
 * part of the result: one more, or two swapped, changes what follows.
 */
#include "packaging/disks/mkd_payload.h"

#include <vector>

namespace {

// splitmix64: small, fast and fully defined, so the bytes are the same on
// every host and compiler.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be 0. The remainder favours low values very slightly, which does not matter for
    // the small n used here.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

  private:
    uint64_t state_;
};

// Bytes are taken as unsigned char because a signed char above 127 would be sign-extended and give
// another hash.
uint64_t name_hash(const std::string& name) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

std::string make_text(Rng& rng, uint32_t size) {
    static const char* const SYLLABLES[] = {"ka", "dri", "vex", "tol", "mar", "qu", "ri", "mu", "sor", "ni",
                                            "os", "sa",  "tul", "en",  "lo",  "th", "ar", "ix", "um",  "el"};
    constexpr uint32_t SYLLABLE_COUNT = sizeof SYLLABLES / sizeof SYLLABLES[0];
    std::vector<std::string> words(1500);
    for (std::string& w : words) {
        uint32_t parts = 1 + rng.below(3);
        for (uint32_t i = 0; i < parts; ++i) w += SYLLABLES[rng.below(SYLLABLE_COUNT)];
    }
    std::string out;
    // The last step can overshoot by a line end and one word, at most 3 + 9 bytes, so the spare
    // room avoids a reallocation.
    out.reserve(size + 80);
    size_t column = 0;
    while (out.size() < size) {
        // Frequent words far more often than rare ones, as in real prose.
        double r = static_cast<double>(rng.next() >> 11) / 9007199254740992.0;
        // Cubing r favours the front of the list: r = 0.5 gives 0.125 * 1500 = 187, so half the
        // draws fall on the first 188 words. r stays below 1, which keeps the index in range.
        const std::string& w = words[static_cast<size_t>(r * r * r * words.size())];
        if (column + w.size() > 70) {
            out += ".\r\n";
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += w;
        column += w.size();
    }
    // Cuts the overshoot, which may split a word or a line end.
    out.resize(size);
    return out;
}

std::string make_data(Rng& rng, uint32_t size) {
    uint8_t palette[16];
    for (uint8_t& p : palette) p = static_cast<uint8_t>(rng.next());
    std::string out;
    out.reserve(size + 64);
    while (out.size() < size) {
        uint32_t pick = rng.below(10);
        if (pick < 6) {
            // A run of one palette colour.
            out.append(2 + rng.below(10), static_cast<char>(palette[rng.below(16)]));
        } else if (pick < 8 && out.size() > 64) {
            // A repeat of something seen a little earlier.
            size_t back = 16 + rng.below(48);
            size_t len = 4 + rng.below(12);
            // back is at most 63 and this branch needs more than 64 bytes, so from cannot go below
            // zero.
            size_t from = out.size() - back;
            // len is at most 15 and back at least 16, so only bytes from before the repeat are
            // read.
            for (size_t i = 0; i < len; ++i) out += out[from + i];
        } else {
            // Detail that does not repeat.
            for (uint32_t i = 0, n = 1 + rng.below(4); i < n; ++i) out += static_cast<char>(rng.next());
        }
    }
    out.resize(size);
    return out;
}

std::string make_noise(Rng& rng, uint32_t size) {
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng.next());
    return out;
}

}  // namespace

bool mkd_kind_from_name(const std::string& name, MkdKind& kind) {
    if (name == "text")
        kind = MkdKind::text;
    else if (name == "data")
        kind = MkdKind::data;
    else if (name == "noise")
        kind = MkdKind::noise;
    else
        return false;
    return true;
}

// The name is hashed exactly as given, so a caller that wants the same bytes again must pass the
// same spelling; archive members go in as archive/member.
std::string mkd_generate(uint64_t seed, const std::string& name, uint32_t size, MkdKind kind) {
    Rng rng(seed ^ name_hash(name));
    switch (kind) {
    case MkdKind::text:
        return make_text(rng, size);
    case MkdKind::data:
        return make_data(rng, size);
    case MkdKind::noise:
        return make_noise(rng, size);
    }
    return {};
}
