#pragma once
// A program's part of the package's manifest read from the end of its own
// program file, once, at its start (inst_contract.h), and checked before
// anything else of it is used.
#include <cstdint>

// Reads the file at path to its end through buffer (2 * capacity bytes)
// and finds, in its last capacity bytes (at most a record's tail and the
// longest body this program reads), the record of kind that ends it. Null
// with the body (in buffer) and its length when it is there and its
// checksum holds; else why not, the end of a sentence that follows the
// file's name ("cannot be read.", "holds a damaged manifest: its checksum
// does not match."). Only reads, no seeks: the file is read once, front to
// back, a program file of a few KB.
const char* inst_read_record_end(const char* path, uint8_t kind, char* buffer, uint16_t capacity, const char*& body,
                                 uint16_t& length);
