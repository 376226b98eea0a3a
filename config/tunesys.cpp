#include "config/tunesys.h"

#include "config/cfg_files.h"
#include "platform/common/console/kbd_fresh.h"
#include "platform/common/dos/dos_tail.h"
#include "platform/console.h"
#include "platform/dos.h"

int16_t tunesys_main() {
    if (dos_asks_usage(dos_command_tail())) {
        out_puts("Usage: TUNESYS");
        out_puts("Checks that C:\\CONFIG.SYS sets FILES to 20 or more. If it does not, the file");
        out_puts("is rewritten with FILES = 20 and the machine restarts after a key.");
        return 0;
    }
    cfg_finish_rewrite();
    int16_t in_order = cfg_files_ok();
    if (in_order != -1) {
        return in_order;
    }
    // A read-only file is replaced as well.
    cfg_set_files(true);
    if (cfg_files_ok() != 0) {
        // Restarting now would start the machine with FILES still too low.
        out_puts("tunesys: C:\\CONFIG.SYS could not be rewritten; FILES is still below 20.");
        return 1;
    }
    out_puts("Update your CONFIG.SYS");
    out_puts("Preset any key to REBOOT.");
    // Keys typed before the message must not start the restart; any key
    // after it does, a function key too.
    kbd_fresh_key();
    sys_reboot();
}
