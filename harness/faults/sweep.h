#pragma once
// The sweep itself: run a scenario with its n-th I/O operation failing, for
// n = 1, 2, ... until a run no longer reaches the fault.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/testing/pc_harness.h"

namespace faults {

struct SweepRun {
    int nth = 0;              // the operation made to fail
    uint64_t operations = 0;  // I/O operations the run made
    bool fault_reached() const { return operations >= static_cast<uint64_t>(nth); }
};

// run(nth) sets the machine up, arms the fault with Pc::fail_io and runs the
// scenario, giving the operations it made; check(run) tests the invariants
// afterwards. n goes from first in steps of step, so that a long sweep can
// be split over several tests (first = 1..step). Stops after the first run
// that did not reach its fault; gives the number of runs that did.
int sweep(int first, int step, const std::function<uint64_t(int nth)>& run,
          const std::function<void(const SweepRun&)>& check, int limit = 100000);

// A new machine for an installation (only one exists at a time: the old one
// in `machine` goes first): the demo disks in A:, 20000 KB free on C:, and
// `config` as C:\CONFIG.SYS.
void installation_machine(std::unique_ptr<pc::test::Pc>& machine, const char* config);

// A CONFIG.SYS ending: a Ctrl-Z, then what an earlier file left behind
// it, more bytes than one write of the rewrite takes.
std::string config_leftovers();

}  // namespace faults
