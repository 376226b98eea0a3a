// Power-on state of the machine: vector table, BIOS data area, screen.
#include "platform/host/bios/bios_data_area.h"
#include "platform/host/bios/ext_memory_bios.h"
#include "platform/host/bios/keyboard_bios.h"
#include "platform/host/bios/video_bios.h"
#include "platform/host/cpu/handler_registry.h"
#include "platform/host/cpu/vector_table.h"
#include "platform/host/machine/machine.h"
#include "platform/host/console/console_state.h"
#include "platform/host/xms/xms_driver.h"
#include "platform/host/runtime/break_handler.h"
#include "platform/host/xms/multiplex.h"

namespace pc {

namespace {

// Where vectors that nobody serves point: an IRET in the BIOS.
IntVector unused_vector_handler(IntFrame&) { return INT_IRET; }

}  // namespace

// Fills all 256 vectors with the plain IRET handler first, then overwrites those that have a
// service, so an interrupt nobody serves simply returns. The counter is an int because a uint8_t
// would wrap before reaching 256.
void Machine::boot_bios() {
    const IntVector unused = system_vector_of(unused_vector_handler);
    for (int n = 0; n < 256; ++n) write_vector(*this, static_cast<uint8_t>(n), unused);
    write_vector(*this, 0x10, system_vector_of(video::int10_handler));
    write_vector(*this, 0x15, system_vector_of(ext_memory::int15_handler));
    write_vector(*this, 0x16, system_vector_of(keyboard::int16_handler));
    write_vector(*this, 0x1B, system_vector_of(dos_break_handler));
    write_vector(*this, 0x2F, system_vector_of(multiplex::dos_int2f_handler));
    // These replace the INT 15h and INT 2Fh vectors written just above, so they must come after
    // them. Without an XMS driver the plain handlers stay.
    if (xms_) {
        write_vector(*this, 0x15, XmsDriver::int15_hook());
        write_vector(*this, 0x2F, system_vector_of(multiplex::xms_int2f_hook));
    }

    set_bda16(bda::kMemoryKb, 640);
    set_bda16(bda::kWarmBootFlag, 0);
    keyboard::reset(*this);
    // On a monochrome machine set_mode turns this 3 into mode 7. It also clears the screen and
    // homes the cursor.
    video::set_mode(*this, 3);
    *console_ = ConsoleState{};
}

}  // namespace pc
