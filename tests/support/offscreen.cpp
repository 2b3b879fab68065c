/*
 * Gives drawing tests one shared window and device, and judges the bitmaps they read back against
 * PNG files. Offscreen::get() opens or resizes the window, draw() renders a scene into a bitmap,
 * and the two comparison functions load the reference and count differing pixels. One of them
 * reports a test result and can rewrite the reference, the other returns the bare count.
 */
#include "support/offscreen.h"

#include <cstdlib>
#include <string>

#include "engine/screen.h"

namespace testing_support {

Offscreen* Offscreen::get(int width, int height) {
    // Kept until the process ends, never torn down: closing the GL driver leaks inside
    // the driver, which the sanitizer build would report.
    static Offscreen* instance = nullptr;
    static bool tried = false;
    if (!tried) {
        // Marked before the attempt, so a failed open is not repeated: each later call returns
        // nullptr straight away.
        tried = true;
        engine::WindowOptions options;
        options.mode = engine::WindowMode::Offscreen;
        options.width = width;
        options.height = height;
        auto window = engine::Window::open(options);
        auto device = window ? window->create_device() : nullptr;
        if (device) {
            instance = new Offscreen;
            instance->window_ = std::move(window);
            instance->graphics_ = std::make_unique<engine::Graphics>(std::move(device));
        }
    }
    if (!instance)
        return nullptr;
    if (instance->window_->pixel_width() != width || instance->window_->pixel_height() != height) {
        instance->window_->resize(width, height);
    }
    instance->window_->refresh_screen();
    return instance;
}

engine::Bitmap Offscreen::draw(const engine::Scene& scene) {
    window_->refresh_screen();
    graphics_->render(scene);
    return graphics_->read_screen();
}

testing::AssertionResult matches_reference(const engine::Bitmap& shot,
                                           const std::filesystem::path& reference, int tolerance,
                                           int max_differing) {
    const char* update = std::getenv("GAME_UPDATE_REFERENCES");
    // Only the exact value "1" rewrites; "0" or an empty value still compares. This runs before
    // the load, so a reference that does not exist yet can be created.
    if (update && std::string(update) == "1") {
        if (!shot.save_png(reference)) {
            return testing::AssertionFailure() << "cannot write " << reference;
        }
        return testing::AssertionSuccess() << "wrote " << reference;
    }
    const auto expected = engine::Bitmap::load(reference);
    // Called only on the failing paths, so a passing test leaves no picture behind. A reference
    // board.png gives board.actual.png.
    const auto keep = [&] {
        const auto path =
            std::filesystem::temp_directory_path() / (reference.stem().string() + ".actual.png");
        shot.save_png(path);
        return path;
    };
    if (!expected) {
        return testing::AssertionFailure()
               << "no reference " << reference << " (run with GAME_UPDATE_REFERENCES=1); shot in "
               << keep();
    }
    const engine::BitmapDifference diff = engine::compare(shot, *expected, tolerance);
    if (!diff.same_size) {
        return testing::AssertionFailure()
               << "size " << shot.width() << "x" << shot.height() << " differs from reference "
               << expected->width() << "x" << expected->height() << "; shot in " << keep();
    }
    // The limit itself passes: with max_differing 120, 120 pixels succeed and 121 fail.
    if (diff.differing_pixels > max_differing) {
        return testing::AssertionFailure()
               << diff.differing_pixels << " pixels differ by more than " << tolerance << " (worst "
               << diff.max_channel_delta << ") from " << reference << "; shot in " << keep();
    }
    return testing::AssertionSuccess();
}

int differing_from_reference(const engine::Bitmap& shot, const std::filesystem::path& reference,
                             int tolerance) {
    const auto expected = engine::Bitmap::load(reference);
    if (!expected)
        return -1;
    const engine::BitmapDifference diff = engine::compare(shot, *expected, tolerance);
    // Zero means a match within tolerance. Callers must test for -1 before applying an upper
    // limit, because -1 would pass it.
    return diff.same_size ? diff.differing_pixels : -1;
}

}  // namespace testing_support
