#pragma once
// A file entry's data, inflated or copied, handed to a sink and checked as
// it passes: no more bytes than the directory's size, and at the end
// exactly that size and the directory's CRC-32.
#include <cstdint>

#include "tools/xpand/xpd_inflate.h"
#include "tools/xpand/xpd_zip.h"

XpdData xpd_entry_data(const XpdZip& zip, XpdInflater& inflater, uint32_t data_start, const XpdEntry& entry,
                       XpdSink sink, void* context, const char*& problem);
