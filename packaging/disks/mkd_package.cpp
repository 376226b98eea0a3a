/*
 * Splits a package manifest file into its one or two records by working backwards from the end of
 * its bytes. take_record cuts the last record off, so the optional check record has to go before
 * the installer's record becomes the last one. The caller's strings are set only when both steps
 * succeed.
 */
#include "packaging/disks/mkd_package.h"

#include <fstream>
#include <iterator>

#include "install/inst_manifest.h"

namespace {

// The record of kind that ends bytes, taken off them; "" with why when there is none.
std::string take_record(std::string& bytes, uint8_t kind, std::string& why) {
    const char* body = nullptr;
    uint16_t length = 0;
    if (const char* problem = inst_record_at_end(bytes.data(), bytes.size(), kind, body, length)) {
        why = problem;
        return {};
    }
    // body points into bytes, so its offset is taken before the resize; the copy runs from there
    // to the end and includes the record's tail.
    const size_t start = static_cast<size_t>(body - bytes.data());
    std::string record = bytes.substr(start);
    bytes.resize(start);
    return record;
}

}  // namespace

bool mkd_read_package_manifest(const std::filesystem::path& path, std::string& installer_record,
                               std::string& check_record, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        error = path.string() + " cannot be read";
        return false;
    }
    std::string why;
    std::string check;
    // The check's record is last, when there is one.
    if (bytes.size() >= INST_RECORD_TAIL &&
        static_cast<uint8_t>(bytes[bytes.size() - INST_RECORD_TAIL + INST_RECORD_KIND_AT]) == INST_RECORD_CHECK) {
        check = take_record(bytes, INST_RECORD_CHECK, why);
        if (check.empty()) {
            error = path.string() + " " + why;
            return false;
        }
    }
    std::string installer = take_record(bytes, INST_RECORD_INSTALLER, why);
    // The installer's record must use up all that remains, so leftover bytes in front of it are an
    // error.
    if (installer.empty() || !bytes.empty()) {
        error = path.string() + " " + (installer.empty() ? why : "holds bytes before the installer's manifest.");
        return false;
    }
    installer_record = std::move(installer);
    check_record = std::move(check);
    return true;
}
