// A suite run that needs its screen tests fails where no screen can be made.

#include "support/screen_tests.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets a variable for the scope, putting back what was there.
class WithVariable {
public:
    WithVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value, 1);
    }
    ~WithVariable() {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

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
