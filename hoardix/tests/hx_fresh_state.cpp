/*
 * Assigns the store's variables their closed values and installs the given hook. It releases
 * nothing: a block, vector or file still held is merely forgotten, so it belongs between programs.
 */
#include "hx_fresh_state.h"

#include <cstring>

#include "hoardix/hx_ext.h"
#include "hoardix/hx_store.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"

namespace hx_test {

void fresh_store_state(HxErrorHook hook) {
    hx_kind = 0;
    std::memset(hx_blocks, 0, sizeof hx_blocks);
    hx_xms_entry = FarPtr{0, 0};
    hx_xms_handle = 0;
    hx_xms_base_kb = 0;
    hx_xms_size_kb = 0;
    hx_ext_start_kb = HX_EXT_CLOSED;
    hx_ext_size_kb = 0;
    hx_ext_prev_vector = FarPtr{0, 0};
    hx_swap_handle = -1;
    std::memcpy(hx_swap_name, "?:DISKMEM?.SWP", HX_SWAP_NAME_BYTES);
    hx_set_error_hook(hook);
}

}  // namespace hx_test
