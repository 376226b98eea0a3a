#include "hoardix/hx_query.h"

#include "platform/console.h"
#include "platform/dos.h"

HxErrorHook hx_error_hook = hx_default_error;
FarPtr hx_xms_entry = {0, 0};

namespace {
constexpr uint8_t XMS_QUERY_FREE = 0x08;

// BL codes with which the driver's free-memory query still gives a size.
bool xms_free_code_accepted(uint8_t bl) { return bl == 0x00 || bl == 0xA0 || bl == 0xA1 || bl == 0xE5; }
}  // namespace

uint16_t hx_xms_largest() {
    if (xms_detect() == 0) {
        return 0;
    }
    hx_xms_entry = xms_entry_point();
    // BX still holds the entry's offset: BL is not cleared before the call.
    XmsRegs out = xms_call(hx_xms_entry, XMS_QUERY_FREE, 0, hx_xms_entry.off);
    if (!xms_free_code_accepted(static_cast<uint8_t>(out.bx & 0xFF))) {
        return HX_QUERY_FAILED;
    }
    return out.ax;
}

uint16_t hx_ext_size() { return bios_ext_size(); }

uint16_t hx_drive_free(int16_t drive) {
    DiskFree df{};
    dos_getdfree(static_cast<uint8_t>(drive + 1), &df);
    if (df.df_sclus == DOS_NO_DRIVE) {
        return HX_QUERY_FAILED;
    }
    // Up to 48 bits: 64-bit, so no figure of the drive can overflow it.
    uint64_t bytes = static_cast<uint64_t>(df.df_avail) * df.df_bsec * df.df_sclus;
    uint64_t kb = bytes >> 10;
    if (kb >= 0xFFFF) {
        return HX_QUERY_SATURATED;
    }
    return static_cast<uint16_t>(kb);
}

uint16_t hx_query_free(int16_t kind, int16_t drive) {
    uint16_t kb = HX_QUERY_FAILED;
    switch (kind) {
    case HX_XMS:
        kb = hx_xms_largest();
        break;
    case HX_EXTMEM:
        kb = hx_ext_size();
        break;
    case HX_SWAP:
        kb = hx_drive_free(drive);
        break;
    default:
        break;
    }
    if (kb == HX_QUERY_FAILED) {
        hx_error_hook();
        return HX_QUERY_FAILED;
    }
    return kb;
}

void hx_set_error_hook(HxErrorHook fn) { hx_error_hook = fn; }

void hx_default_error() {
    video_set_mode(3);
    out_puts("Hoardix error !\a\r\n");
    dos_exit(255);
}
