#include "hoardix/hx_swap.h"

#include "platform/dos.h"

char hx_swap_name[HX_SWAP_NAME_BYTES] = "?:DISKMEM?.SWP";
int16_t hx_swap_handle = -1;

namespace {
constexpr int16_t LAST_DRIVE = 25;  // Z:
// What the file is grown with: the BIOS ROM segment, always readable for a
// full chunk; its contents do not matter.
constexpr FarPtr FILL_SOURCE = far_ptr(0xF000, 0x0000);

// Picks the first digit whose name does not exist yet; false when all do.
bool choose_free_name() {
    for (char digit = '0'; digit <= '9'; ++digit) {
        hx_swap_name[HX_SWAP_DIGIT_AT] = digit;
        if (file_access(hx_swap_name, 0) != 0) {
            return true;
        }
    }
    return false;
}

int16_t seek_to(uint16_t start_kb) {
    int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(start_kb) << 10);
    return file_seek(hx_swap_handle, offset, FILE_SEEK_SET) == -1 ? -1 : 0;
}

int16_t abandon(int16_t handle) {
    if (handle != -1) {
        file_close(handle);
    }
    file_unlink(hx_swap_name);
    hx_swap_handle = -1;
    return -1;
}
}  // namespace

int16_t hx_swap_fill(int16_t handle, FarPtr src, uint32_t count) {
    uint32_t written = 0;
    while (written < count) {
        uint32_t left = count - written;
        uint16_t chunk = left < HX_SWAP_FILL_CHUNK ? static_cast<uint16_t>(left) : HX_SWAP_FILL_CHUNK;
        uint16_t n = file_write_far(handle, src, chunk);
        // No progress (a full disk) would otherwise repeat forever.
        if (n == FILE_IO_ERROR || n == 0) {
            return -1;
        }
        written += n;
    }
    return 0;
}

int16_t hx_swap_open(int16_t drive, uint16_t size_kb) {
    if (hx_swap_handle != -1) {
        return -1;
    }
    // Anything but a drive letter would make the name point elsewhere.
    if (drive < 0 || drive > LAST_DRIVE) {
        return -1;
    }
    hx_swap_name[HX_SWAP_DRIVE_AT] = static_cast<char>('A' + drive);
    if (!choose_free_name()) {
        return -1;
    }
    int16_t created = file_creat(hx_swap_name, FILE_ATTR_ARCHIVE);
    if (created == -1) {
        return -1;
    }
    file_close(created);
    int16_t handle = file_open(hx_swap_name, FILE_RDWR_EXISTING);
    if (handle == -1) {
        return abandon(handle);
    }
    hx_swap_handle = handle;
    if (hx_swap_fill(handle, FILL_SOURCE, static_cast<uint32_t>(size_kb) << 10) != 0) {
        return abandon(handle);
    }
    file_close(handle);
    hx_swap_handle = file_open(hx_swap_name, FILE_RDWR_EXISTING);
    if (hx_swap_handle == -1) {
        return abandon(-1);
    }
    return 0;
}

int16_t hx_swap_close() {
    if (hx_swap_handle == -1) {
        return -1;
    }
    file_close(hx_swap_handle);
    hx_swap_handle = -1;
    file_unlink(hx_swap_name);
    return 0;
}

int16_t hx_swap_read(FarPtr dst, uint16_t start_kb, uint16_t bytes) {
    if (seek_to(start_kb) != 0) {
        return -1;
    }
    return file_read_far(hx_swap_handle, dst, bytes) == bytes ? 0 : -1;
}

int16_t hx_swap_write(uint16_t start_kb, FarPtr src, uint16_t bytes) {
    if (seek_to(start_kb) != 0) {
        return -1;
    }
    return file_write_far(hx_swap_handle, src, bytes) == bytes ? 0 : -1;
}
