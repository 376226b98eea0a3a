/*
 * Repeats a scenario with the fault moved further along each time, and builds the machine and
 * CONFIG.SYS text for it.
 */
#include "sweep.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace faults {

int sweep(int first, int step, const std::function<uint64_t(int nth)>& run,
          const std::function<void(const SweepRun&)>& check, int limit) {
    int reached = 0;
    for (int nth = first; nth <= limit; nth += step) {
        SweepRun r;
        r.nth = nth;
        r.operations = run(nth);
        {
            SCOPED_TRACE(testing::Message() << "I/O operation " << nth << " of " << r.operations << " failing");
            check(r);
        }
        if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure()) break;
        // check has seen this unfaulted run too. With first 2, step 3 and 6 operations a run, 2
        // and 5 count and 8 ends the sweep, giving 2.
        if (!r.fault_reached()) return reached;
        ++reached;
    }
    // The break after a failed check also lands here, so that failure is not reported as a reached
    // limit.
    if (!testing::Test::HasFailure()) ADD_FAILURE() << "the sweep did not end within " << limit << " operations";
    return reached;
}

void installation_machine(std::unique_ptr<pc::test::Pc>& machine, const char* config) {
    // Assignment alone would build the new machine before destroying the old.
    machine.reset();
    machine = std::make_unique<pc::test::Pc>();
    const fs::path disks = KALDRIX_DISK_SET;
    machine->map_drive('A', {disks / "disk1", disks / "disk2"});
    machine->set_free_kb('C', 20000);
    machine->write_file("C:\\CONFIG.SYS", config);
}

std::string config_leftovers() {
    // With the lines below, 3491 bytes in all.
    std::string text = "\x1a";
    for (int i = 0; i < 200; ++i) text += "rem old line " + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace faults
