#pragma once
// Injected host faults: the n-th operation of a kind fails, a drive that
// fills up after a number of bytes, and a power cut after the n-th
// operation. Counts every DOS I/O operation.
#include <cstdint>
#include <map>
#include <vector>

namespace pc::dos {

// The kinds of DOS I/O operation a fault can be planned for; `any` matches
// every kind.
enum class IoOp { open, creat, read, write, close, seek, unlink, rename, chmod, mkdir, rmdir, any };

// Thrown by the first DOS I/O operation after a power cut: the running
// programs end there, as the machine stops dead. Every operation after it
// fails without touching the disk (the handles that the ending programs
// leave open are released, nothing they had not yet written arrives).
struct PowerCut {};

class FaultPlan {
  public:
    void fail_nth(IoOp op, int nth);
    // Counts one operation of kind op; true when it is to fail.
    bool hit(IoOp op);
    uint64_t count() const { return count_; }

    void fill_after(char drive, uint64_t bytes) { room_[drive] = bytes; }
    // The power goes once `operations` more operations have been made.
    void cut_power_after(uint64_t operations) { power_until_ = count_ + operations; }
    bool power_cut() const { return power_off_; }
    // True while fill_after limits the drive (a write must then know how far
    // it grows its file).
    bool limits_room(char drive) const { return room_.count(drive) != 0; }
    // How many of `growth` new bytes the drive still takes, and takes them.
    uint64_t take_room(char drive, uint64_t growth);
    void clear();

  private:
    struct Pending {
        IoOp op;
        int remaining;
    };
    std::vector<Pending> pending_;
    std::map<char, uint64_t> room_;
    uint64_t count_ = 0;
    uint64_t power_until_ = UINT64_MAX;
    bool power_off_ = false;
};

}  // namespace pc::dos
