#pragma once
// A fresh emulated PC for each test, with the program-wide video segment
// back at "not chosen yet", and helpers to look at its screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host/testing/pc_harness.h"
#include "textwin/screen.h"

namespace textwin_test {

class TextwinTest : public ::testing::Test {
  protected:
    explicit TextwinTest(pc::test::Options options = {}) : pc_(options) { video_segment = 0; }
    ~TextwinTest() override { video_segment = 0; }

    // Runs body as a program of the machine; it must end by itself.
    void run(const std::function<void()>& body) {
        const pc::test::RunResult result = pc_.run(body);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_FALSE(result.keys_ran_out);
    }

    // The cells of a screen rectangle as a saved buffer holds them:
    // rows top down, cells left to right, character then attribute.
    std::vector<uint8_t> rect_bytes(int left, int top, int right, int bottom) const {
        std::vector<uint8_t> bytes;
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) {
                bytes.push_back(pc_.ch(c, r));
                bytes.push_back(pc_.attr(c, r));
            }
        }
        return bytes;
    }

    pc::test::Pc pc_;
};

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param_info) const {
        return param_info.param.name;
    }
};

inline con_info console_state() {
    con_info info{};
    con_getinfo(&info);
    return info;
}

}  // namespace textwin_test
