#pragma once
// The store's program-wide state as a new program starts with it: tests,
// fuzz targets and benchmarks run many programs in one host process, where
// the loader of a real DOS would give each a fresh data segment.
#include "hoardix/hx_query.h"

namespace hx_test {

// Every store variable back to its value at program start; hook becomes the
// store's error hook.
void fresh_store_state(HxErrorHook hook);

}  // namespace hx_test
