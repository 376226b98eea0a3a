// out_puts: the program's standard output. On the console the bytes go
// teletype through the video BIOS (INT 10h 0Eh) at the cursor; redirected,
// they are written as they are. Either way "\n" becomes CR LF, as the DOS
// C runtime's text mode writes it, and a line end follows the string. When
// handle 1 was made a copy of a file handle, the bytes go to that file.
#include "platform/host/console/standard_output.h"

#include <algorithm>
#include <string>

#include "platform/host/machine/machine.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host/dos/dos_machine.h"

namespace pc {

void StandardOutput::write_bytes(const char* data, std::size_t size) {
    if (sink_)
        sink_(data, size);
    else
        captured_.append(data, size);
}

}  // namespace pc

void out_puts(const char* s) {
    std::string bytes;
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '\n') bytes += '\r';
        bytes += *p;
    }
    bytes += "\r\n";
    // Handle 1 made a copy of a file handle (dos_dup2): the bytes go there.
    if (pc::Dos* dos = pc::Dos::active(); dos != nullptr && dos->redirected(FILE_STDOUT)) {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto part = static_cast<uint16_t>(std::min<std::size_t>(bytes.size() - at, 0x8000));
            const uint16_t done = dos->file_write(FILE_STDOUT, bytes.data() + at, part);
            if (done == FILE_IO_ERROR || done == 0) break;  // a full disk takes no more
            at += done;
        }
        return;
    }
    pc::Machine& m = pc::machine();
    if (!m.output().is_console()) {
        m.output().write_bytes(bytes.data(), bytes.size());
        return;
    }
    for (char c : bytes) {
        IntFrame regs{};
        regs.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
        int_call(0x10, regs);
    }
    m.refresh_frontend();
}
