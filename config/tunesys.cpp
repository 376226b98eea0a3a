#include "config/tunesys.h"

#include "config/cfg_files.h"
#include "platform/console.h"
#include "platform/dos.h"

int16_t tunesys_main() {
    int16_t in_order = cfg_files_ok();
    if (in_order != -1) {
        return in_order;
    }
    // A read-only file is replaced as well.
    cfg_set_files(true);
    out_puts("Update your CONFIG.SYS");
    out_puts("Preset any key to REBOOT.");
    // Keys typed before the message must not start the restart.
    while (kbd_hit() != 0) {
        kbd_getch();
    }
    // The first value of any key ends the wait, 0 for a function key too.
    kbd_getch();
    sys_reboot();
}
