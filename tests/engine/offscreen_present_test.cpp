// Offscreen presents on the software GL driver with its own threads, as the game runs it
// (the test environment's LP_NUM_THREADS=0 is taken away here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "drawing_fixtures.h"
#include "engine/graphics.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "support/resident_memory.h"
#include "support/scoped_env.h"
#include "support/screen_tests.h"

namespace {

// An unpaced loop must not queue frames faster than the driver draws them.
TEST(OffscreenPresent, ResidentMemoryLevelsOffOverThousandsOfFrames) {
#ifdef __SANITIZE_ADDRESS__
    // The address checker keeps freed memory in quarantine, so resident memory grows
    // anyway, and the driver's own threads leave allocations it reports at exit.
    GTEST_SKIP() << "resident memory is not the game's under the address checker";
#endif
    testing_support::WithoutVariable threads("LP_NUM_THREADS");
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    auto window = engine::Window::open(options);
    auto device = window ? window->create_device() : nullptr;
    if (!device)
        GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    {
        engine::Graphics graphics(std::move(device));
        engine::Scene scene;
        // Blended sprites in many draw calls, as a board draws, small enough to draw quickly.
        for (int i = 0; i < 60; ++i) {
            drawing::put_sprite(scene, i % 2 ? "disc" : "frame",
                                {static_cast<float>(i * 8 - 240), static_cast<float>(i * 12 - 360)},
                                {24, 24}, i, engine::Color{1, 1, 1, 0.5f});
        }
        const auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                window->refresh_screen();
                graphics.render(scene);
                window->present();
            }
        };
        run(300);
        const double after_300 = testing_support::resident_mib();
        run(2700);
        const double after_3000 = testing_support::resident_mib();
        EXPECT_LE(after_3000, after_300 * 1.1)
            << after_300 << " MiB after 300 frames, " << after_3000 << " MiB after 3000";
    }
    window.reset();
    engine::reset_screen();
}

}  // namespace
