#pragma once
// Writing extracted files so that no half-written file is ever left: the
// bytes go to a temporary file in the target's directory, which replaces
// the target only once it is complete (as the host extractor does).
#include <cstdint>

#include "common/dos_words.h"

// Makes dir and every missing directory above it; existing ones are fine.
// A failure shows later, when a file below it cannot be created.
void xpd_dos_make_dirs(const char* dir);

struct XpdDosOut {
    int16_t handle;
    DosPath temp;
    DosPath final_path;
};

// Opens a temporary file XPDnnnnn.TMP beside final_path. False when none
// can be made.
bool xpd_dos_out_open(XpdDosOut& out, const char* final_path);
// False when not every byte was written (a full disk or a write error).
bool xpd_dos_out_write(XpdDosOut& out, const uint8_t* data, uint16_t size);
// Closes the temporary file and puts it in the place of the target,
// replacing an existing file. False (and nothing left behind) when it
// cannot.
bool xpd_dos_out_commit(XpdDosOut& out);
// Closes and deletes the temporary file.
void xpd_dos_out_discard(XpdDosOut& out);
