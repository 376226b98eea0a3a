// The 64-bit division helpers the compiler calls on a 32-bit target; the
// system's 32-bit libgcc cannot be linked into a real-mode program.
#include <cstdint>

namespace {

// Shift-and-subtract: quotient of n / d with the remainder in rem.
uint64_t divide(uint64_t n, uint64_t d, uint64_t* rem) {
    if (d == 0) {
        // What the hardware would do is a fault; the result is undefined.
        if (rem != nullptr) *rem = 0;
        return ~uint64_t{0};
    }
    uint64_t q = 0;
    uint64_t r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1u);
        if (r >= d) {
            r -= d;
            q |= uint64_t{1} << bit;
        }
    }
    if (rem != nullptr) *rem = r;
    return q;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r = 0;
    divide(n, d, &r);
    return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
    uint64_t q = divide(magnitude(n), magnitude(d), nullptr);
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d) {
    uint64_t r = 0;
    divide(magnitude(n), magnitude(d), &r);
    return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
