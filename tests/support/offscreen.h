#pragma once
// One offscreen window with an OpenGL ES device for the whole test run, for tests that
// compare drawn pixels; and reference pictures kept as PNG files beside the tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/bitmap.h"
#include "engine/graphics.h"
#include "engine/scene.h"
#include "engine/window.h"

namespace testing_support {

class Offscreen {
public:
    // The run's window, opened on first use and sized to width x height pixels (the
    // screen takes that size too); nullptr when there is no GL here (skip the test).
    static Offscreen* get(int width, int height);

    engine::Graphics& graphics() { return *graphics_; }
    engine::Window& window() { return *window_; }
    // Draws one frame of the scene and reads it back.
    engine::Bitmap draw(const engine::Scene& scene);

private:
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Graphics> graphics_;
};

// Passes when at most `max_differing` pixels of `shot` have a channel more than
// `tolerance` away from the PNG at `reference`. With GAME_UPDATE_REFERENCES=1 set it
// writes the shot as the new reference instead (look at it before keeping it). On a
// mismatch the shot is written to the temp folder for a look.
testing::AssertionResult matches_reference(const engine::Bitmap& shot,
                                           const std::filesystem::path& reference,
                                           int tolerance = 8, int max_differing = 0);

// Pixels of `shot` with a channel more than `tolerance` away from the PNG at `reference`;
// -1 when there is no such picture of the same size. Never writes the reference.
int differing_from_reference(const engine::Bitmap& shot, const std::filesystem::path& reference,
                             int tolerance = 8);

// Differing pixels a board picture may have. The smallest parts a player sees on a board
// (the undo badge's digit, about 380 pixels; a cap, about 1,340; the pour stream, about
// 1,480) are each far more, so a frame missing any of them fails.
inline constexpr int kBoardDifferingPixels = 120;

}  // namespace testing_support
