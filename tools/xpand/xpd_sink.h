#pragma once
// How an entry's data is handed on as it is inflated or copied, and how
// that transfer ends.
#include <cstdint>

// Gets each piece of an entry's data; false stops the transfer.
using XpdSink = bool (*)(void* context, const uint8_t* data, uint32_t size);

enum class XpdData { ok, damaged, sink_failed };
