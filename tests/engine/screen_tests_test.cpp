// A suite run that needs its screen tests fails where no screen can be made.

#include "support/screen_tests.h"
#include "support/scoped_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>


namespace {

using testing_support::WithVariable;

void SkipForWantOfAScreen() {
    GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
}

TEST(ScreenTests, AMissingScreenFailsWhereScreensAreRequired) {
    WithVariable required("GAME_TESTS_NEED_GL", "1");
    EXPECT_FATAL_FAILURE(SkipForWantOfAScreen(), "screen tests are required here");
}

TEST(ScreenTests, OnlyTheValueOneRequiresThem) {
    for (const char* value : {"0", "", "yes"}) {
        WithVariable variable("GAME_TESTS_NEED_GL", value);
        EXPECT_FALSE(testing_support::ScreenTestsRequired()) << value;
    }
    WithVariable variable("GAME_TESTS_NEED_GL", "1");
    EXPECT_TRUE(testing_support::ScreenTestsRequired());
}

}  // namespace
