#pragma once
// Screen tests need an offscreen GL context. Where none can be made they skip, unless the run
// says it needs them (GAME_TESTS_NEED_GL=1, as scripts/test sets it): then a missing context
// fails the test, so a machine without GL cannot pass the suite by skipping its screens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testing_support {

inline bool ScreenTestsRequired() {
    const char* value = std::getenv("GAME_TESTS_NEED_GL");
    return value && std::string_view(value) == "1";
}

}  // namespace testing_support

// In a test body or SetUp: skips (or fails, when screens are required) with `why`.
#define GAME_SKIP_WITHOUT_SCREEN(why)                             \
    do {                                                          \
        if (testing_support::ScreenTestsRequired())               \
            FAIL() << why << " (screen tests are required here)"; \
        GTEST_SKIP() << why;                                      \
    } while (0)
