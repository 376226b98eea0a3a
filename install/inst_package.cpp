#include "install/inst_package.h"

#include "install/inst_procedure.h"
#include "platform/dos.h"

namespace {

// The manifest's bytes as read (zero until then: static storage, not part
// of the program file; one byte more than the longest record, so that a
// longer file shows), its rows, and the manifest that points into them.
char g_bytes[INST_MANIFEST_MAX + INST_RECORD_TAIL + 1];
InstManifestTables g_tables;
constexpr InstManifest NO_PACKAGE = {"", "", "", "", "", "", 0, nullptr, 0, {nullptr, 0}, nullptr, 0, 0};
InstManifest g_manifest = NO_PACKAGE;
// A line of the failure's size, whose code the installer has already.
InstFailure g_reason;

// The reason's opening, which names the manifest's file.
constexpr char CANNOT_INSTALL[] = "Cannot install: A:\\install.dat (the package's manifest on disk 1) ";
constexpr size_t NAMED_AT = 16;
constexpr bool names_the_file() {
    for (size_t i = 0; INST_MANIFEST_SOURCE[i] != '\0'; ++i)
        if (CANNOT_INSTALL[NAMED_AT + i] != INST_MANIFEST_SOURCE[i]) return false;
    return true;
}
static_assert(names_the_file());

// Reads the record from disk 1: null with its body, else why not.
const char* read_record(const char*& body, uint16_t& length) {
    const int16_t h = file_open(INST_MANIFEST_SOURCE, FILE_READ_EXISTING);
    if (h == -1) return "cannot be read.";
    const uint16_t got = file_read(h, g_bytes, sizeof g_bytes);
    file_close(h);
    if (got == FILE_IO_ERROR) return "cannot be read.";
    if (got == sizeof g_bytes) return "holds a manifest longer than this program reads.";
    return inst_record_alone(g_bytes, got, INST_RECORD_INSTALLER, body, length);
}

}  // namespace

const char* inst_load_package() {
    const char* body = nullptr;
    uint16_t length = 0;
    const char* why = read_record(body, length);
    if (why == nullptr) why = inst_parse_manifest(body, length, g_tables, g_manifest);
    if (why == nullptr) return nullptr;
    g_reason.clear();
    return g_reason.add(CANNOT_INSTALL).add(why).text;
}

const InstManifest& inst_package() { return g_manifest; }
