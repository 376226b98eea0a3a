// out_puts: the program's standard output. When handle 1 is the console
// device the bytes go teletype through the video BIOS at the cursor;
// redirected, they are written to the handle as they are. Either way "\n"
// becomes CR LF and a line end follows the string.
#include "platform/dos/console/video.h"
#include "platform/dos/cpu/machine.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace {

constexpr int16_t STDOUT = 1;

// IOCTL 4400h: a character device that is the console's output.
bool stdout_is_console() {
    IntFrame r = dosrt::regs();
    r.ax = 0x4400;
    r.bx = STDOUT;
    dosrt::intr(0x21, r);
    return !dosrt::carry(r) && (r.dx & 0x82) == 0x82;
}

class Output {
  public:
    explicit Output(bool console) : console_(console) {}
    void put(char c) {
        if (console_) {
            dosrt::video::teletype(c);
            return;
        }
        if (len_ == sizeof buf_) flush();
        buf_[len_++] = c;
    }
    void flush() {
        if (len_ != 0) file_write(STDOUT, buf_, len_);
        len_ = 0;
    }

  private:
    bool console_;
    char buf_[128];
    uint16_t len_ = 0;
};

}  // namespace

void out_puts(const char* s) {
    Output out(stdout_is_console());
    for (const char* p = s != nullptr ? s : ""; *p != '\0'; ++p) {
        if (*p == '\n') out.put('\r');
        out.put(*p);
    }
    out.put('\r');
    out.put('\n');
    out.flush();
}
