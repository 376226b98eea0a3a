/*
 * Writes and unpacks ZIP archives in memory, with libdeflate doing the raw deflate and the CRC-32.
 * The writer makes one pass over the entries, growing the local records and the central directory
 * side by side, then joins them and adds the end record. The reader goes the other way: it finds
 * the end record, follows it to the central directory, and from there reaches each entry's data.
 * Failures surface as std::runtime_error, and the deleters and Fd release what is held when one is
 * thrown.
 */
#include "bench_zip.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bench {

namespace {

// Stored low byte first, these begin with the letters PK; this one becomes 50 4B 03 04 in the
// archive.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflate = 8;
// 1994-06-01 12:00:00 in DOS's packed form.
constexpr uint16_t kDosTime = 12u << 11;
// The year since 1980 sits from bit 9, the month from bit 5 and the day in the low bits: 7168 +
// 192 + 1 = 7361. A constant stamp keeps the clock out of the archive's bytes.
constexpr uint16_t kDosDate = ((1994u - 1980u) << 9) | (6u << 5) | 1u;

// Shifting the bytes out one by one gives little-endian fields whatever the host's byte order.
void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Reads single bytes, so the pointer needs no alignment. There is no bounds check: callers must
// first make sure that the field lies inside the archive.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Closes a descriptor when it goes.
struct Fd {
    // A negative value, such as a failed open returns, means that there is nothing to close.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
void write_all(int fd, const void* data, std::size_t size, const fs::path& path) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string read_all(const fs::path& path) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(in.fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the file ended before the size fstat gave, which is an error here
        // rather than a short result.
        if (n <= 0) throw std::runtime_error("cannot read " + path.string());
        got += static_cast<std::size_t>(n);
    }
    return data;
}

// A relative path of plain components: nothing absolute, no "." or "..".
bool stays_below(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // An empty part is refused, as in "a//b". A trailing slash passes: for "dir/" the start
        // moves to the end of the name and the loop stops, which lets directory entries through.
        if (part == "." || part == ".." || (part.empty() && end != name.size())) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void write_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(6));
    if (!compressor) throw std::runtime_error("no memory for a compressor");
    std::string out, central;
    std::string packed;
    for (const ZipEntry& e : entries) {
        // Taken before the local header is added, because the central directory must point at that
        // header; the first entry gets 0.
        const auto offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = static_cast<uint32_t>(libdeflate_crc32(0, e.data.data(), e.data.size()));
        // Room for the worst case, so that compression does not fail for lack of space; libdeflate
        // reports that failure as 0.
        packed.resize(libdeflate_deflate_compress_bound(compressor.get(), e.data.size()));
        std::size_t packed_size = e.data.empty()
                                      ? 0
                                      : libdeflate_deflate_compress(compressor.get(), e.data.data(), e.data.size(),
                                                                    packed.data(), packed.size());
        // Deflate is kept only if it saves something: 100 bytes that pack to 100 or more are
        // stored as they are. Empty entries have a packed size of 0 and are stored as well.
        const bool deflated = packed_size > 0 && packed_size < e.data.size();
        if (!deflated) packed_size = e.data.size();
        const uint16_t method = deflated ? kDeflate : kStored;

        put32(out, kLocalSignature);
        put16(out, 20);
        // With no flags set, the CRC and sizes stand in this header and not after the data, so
        // compression has to come before it.
        put16(out, 0);
        put16(out, method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(packed_size));
        put32(out, static_cast<uint32_t>(e.data.size()));
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out.append(deflated ? packed.data() : e.data.data(), packed_size);

        put32(central, kCentralSignature);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(packed_size));
        put32(central, static_cast<uint32_t>(e.data.size()));
        put16(central, static_cast<uint32_t>(e.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The DOS attributes: directory for a name ending in a slash, archive for a plain file.
        put32(central, e.name.ends_with('/') ? 0x10 : 0x20);
        put32(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, as it is the position where the directory
    // starts.
    const auto central_offset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, once for this disk and once for the whole archive, which are the
    // same for a single-disk archive.
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);

    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.fd < 0) throw std::runtime_error("cannot make " + path.string() + ": " + std::strerror(errno));
    write_all(file.fd, out.data(), out.size(), path);
}

void unpack_zip(const fs::path& path, const fs::path& dest) {
    const std::string bytes = read_all(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    // Always throws, so the code after a failed check can rely on the condition it tested.
    auto fail = [&](const std::string& why) { throw std::runtime_error(path.string() + ": " + why); };

    // The end record: its signature within the last 64 KB + 22 bytes.
    if (size < 22) fail("not a ZIP archive");
    // The search starts where a record without a comment would be and walks back over the longest
    // possible comment. For 70000 bytes it runs from 69978 down to 4443.
    std::size_t end = size - 22;
    const std::size_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
    while (get32(data + end) != kEndSignature) {
        // Tested before the decrement, since end is unsigned and would wrap below 0.
        if (end == lowest) fail("no end of central directory");
        --end;
    }
    const uint16_t count = get16(data + end + 10);
    std::size_t at = get32(data + end + 16);

    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(libdeflate_alloc_decompressor());
    if (!inflater) fail("no memory for an inflater");
    fs::create_directories(dest);
    std::string out;
    for (uint16_t i = 0; i < count; ++i) {
        // The fixed part of a directory record is 46 bytes; the size test comes first so that the
        // signature is not read past the end.
        if (at + 46 > size || get32(data + at) != kCentralSignature) fail("a damaged central directory");
        const uint16_t method = get16(data + at + 10);
        const uint32_t crc = get32(data + at + 16);
        const uint32_t packed = get32(data + at + 20);
        const uint32_t unpacked = get32(data + at + 24);
        const uint16_t name_length = get16(data + at + 28);
        // The name, extra field and comment follow the fixed part, and all three lengths are
        // needed to reach the next record.
        const std::size_t next = at + 46 + name_length + get16(data + at + 30) + get16(data + at + 32);
        const std::size_t local = get32(data + at + 42);
        if (next > size) fail("a damaged central directory");
        const std::string name(reinterpret_cast<const char*>(data + at + 46), name_length);
        // Moved on before the checks below, because a directory entry leaves the loop body early
        // through continue.
        at = next;
        if (!stays_below(name)) fail("the entry name " + name + " leaves the destination");
        if (name.ends_with('/')) {
            fs::create_directories(dest / name);
            continue;
        }
        if (local + 30 > size || get32(data + local) != kLocalSignature) fail(name + ": no local header");
        // The local header carries its own name and extra lengths, and the extra field may differ
        // from the central one, so the data position is worked out from the local values.
        const std::size_t start = local + 30 + get16(data + local + 26) + get16(data + local + 28);
        if (start + packed > size) fail(name + ": the data runs past the end");

        const uint8_t* body = data + start;
        if (method == kDeflate) {
            out.resize(unpacked);
            std::size_t got = 0;
            // Given a place for the real size, libdeflate accepts output shorter than the buffer,
            // hence the separate comparison with the declared size.
            if (libdeflate_deflate_decompress(inflater.get(), body, packed, out.data(), out.size(), &got) !=
                    LIBDEFLATE_SUCCESS ||
                got != unpacked)
                fail(name + ": the deflate data is damaged or of another size");
            // Points into out, so it holds only until the next deflated entry resizes that buffer.
            body = reinterpret_cast<const uint8_t*>(out.data());
        } else if (method != kStored || packed != unpacked) {
            fail(name + ": neither stored nor deflated");
        }
        // Checked before the target is opened, so a damaged entry does not overwrite a file;
        // entries unpacked earlier stay on disk.
        if (static_cast<uint32_t>(libdeflate_crc32(0, body, unpacked)) != crc) fail(name + ": CRC-32 differs");

        const fs::path target = dest / name;
        // An archive need not list its directories, so the parents are made for each file.
        fs::create_directories(target.parent_path());
        Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (file.fd < 0) fail("cannot make " + target.string() + ": " + std::strerror(errno));
        write_all(file.fd, body, unpacked, target);
    }
}

}  // namespace bench
