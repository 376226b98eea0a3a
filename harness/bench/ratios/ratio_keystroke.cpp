// Bytes the terminal is sent for one keystroke in the installer's path
// field against a full repaint of the same screen.
#include <numeric>
#include <stdexcept>
#include <vector>

#include "harness/bench/common/bench_machine.h"
#include "harness/bench/common/keystroke_frontend.h"
#include "harness/bench/common/peer_command.h"
#include "install/install.h"
#include "platform/host/testing/pc_harness.h"
#include "ratios.h"

namespace bench {

namespace {
constexpr int kKeystrokes = 20;
}

Comparison compare_keystroke_bytes(const RatioRun& run) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < run.repetitions; ++i) {
        auto pc = install_machine();
        std::vector<uint16_t> keys;
        for (int k = 0; k < kKeystrokes; ++k) keys.push_back(pc::test::key_of(static_cast<char>('a' + k % 26)));
        keys.push_back(KEY_ESC);
        std::size_t per_key = 0, repaint = 0;
        {
            KeystrokeFrontend frontend;
            frontend.script(keys);
            const pc::test::RunResult r = pc->run_main(install_main);
            // The first frame is the whole dialog, one frame follows each key.
            const auto& frames = frontend.frame_bytes();
            if (r.exit_code != 0 || frames.size() != kKeystrokes + 1)
                throw std::runtime_error("the installer's field did not take the keys");
            per_key = std::accumulate(frames.begin() + 1, frames.end(), std::size_t{0});
            repaint = frontend.full_repaint_bytes();
        }
        ours.push_back(static_cast<double>(per_key) / kKeystrokes);
        theirs.push_back(static_cast<double>(repaint));
    }
    return {"bytes to the terminal per field keystroke", "full repaint", median(ours), median(theirs), "bytes", 0.05};
}

}  // namespace bench
