/*
 * Gives the store tests what differs by kind: the machine to build, the name shown for a test, and
 * whether the backend's globals are back at their closed values. StoreCore uses the first before a
 * run and the last after a close or a refused open.
 */
#include "store_kinds.h"

#include "hoardix/hx_ext.h"
#include "hoardix/hx_query.h"
#include "hoardix/hx_swap.h"
#include "hoardix/hx_xms.h"

namespace hx_test {

pc::test::Options options_for_kind(int16_t kind) {
    pc::test::Options options;
    if (kind == HX_EXTMEM) {
        options.xms = false;
        options.ext_kb = 3072;
    }
    return options;
}

std::string kind_name(int16_t kind) {
    switch (kind) {
    case HX_XMS:
        return "Xms";
    case HX_EXTMEM:
        return "ExtendedMemory";
    case HX_SWAP:
        return "SwapFile";
    default:
        // Unlisted kinds keep distinct names, such as Kind7 for 7.
        return "Kind" + std::to_string(kind);
    }
}

std::string kind_param_name(const testing::TestParamInfo<int16_t>& param) { return kind_name(param.param); }

bool backend_idle(int16_t kind) {
    switch (kind) {
    case HX_XMS:
        return hx_xms_handle == 0;
    case HX_EXTMEM:
        return hx_ext_start_kb == HX_EXT_CLOSED && hx_ext_size_kb == 0;
    case HX_SWAP:
        return hx_swap_handle == -1;
    default:
        return true;
    }
}

}  // namespace hx_test
