#pragma once
// Swap-file backend: the store's region is a file "?:DISKMEM?.SWP" in the
// current directory of a drive, made under the first free digit at open,
// grown at once to the full size and deleted at close. A block at start_kb
// occupies the file from offset start_kb * 1024.
#include <cstdint>

#include "platform/far.h"

inline constexpr uint16_t HX_SWAP_NAME_BYTES = 15;
inline constexpr uint16_t HX_SWAP_DRIVE_AT = 0;  // drive letter
inline constexpr uint16_t HX_SWAP_DIGIT_AT = 9;  // the digit that makes the name new
// Bytes per write while the file is grown (FC00h).
inline constexpr uint16_t HX_SWAP_FILL_CHUNK = 0xFC00;

// The last name built; close deletes the file of this name.
extern char hx_swap_name[HX_SWAP_NAME_BYTES];
// Handle of the open swap file, -1 while closed.
extern int16_t hx_swap_handle;

// Makes the file on drive (0 = A:) and grows it to size_kb * 1024 bytes.
// -1 when a file is already open, the drive number is not a drive letter,
// all ten names are in use, or making or growing the file fails; a file
// that was made is deleted again then.
int16_t hx_swap_open(int16_t drive, uint16_t size_kb);
// Closes and deletes the file. -1 when none is open.
int16_t hx_swap_close();

// Transfers bytes at start_kb * 1024 in the file: 0, or -1 when the seek
// fails or fewer bytes move.
int16_t hx_swap_read(FarPtr dst, uint16_t start_kb, uint16_t bytes);
int16_t hx_swap_write(uint16_t start_kb, FarPtr src, uint16_t bytes);

// Writes count bytes to handle in chunks of at most HX_SWAP_FILL_CHUNK, each
// from src (readable for that many bytes). 0, or -1 when a write fails or
// makes no progress.
int16_t hx_swap_fill(int16_t handle, FarPtr src, uint32_t count);
