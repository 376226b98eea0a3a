#pragma once
// An entry's data, inflated with zlib (raw deflate) or copied when stored,
// handed to a sink piece by piece; its length and CRC-32 are checked
// against the central directory as the data ends.
#include <cstdint>

#include "xpand/xpd_zip.h"

// Gets each piece of data; false stops the transfer.
using XpdSink = bool (*)(void* context, const uint8_t* data, uint16_t size);

enum class XpdData { ok, damaged, sink_failed };

// Sets up the inflater once (its state and 32 KB window live on the heap).
bool xpd_data_init();
XpdData xpd_entry_data(const XpdZip& zip, const XpdZipEntry& entry, XpdSink sink, void* context, const char*& problem);
