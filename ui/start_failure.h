#pragma once
// What the game shows when its package cannot start it (the core-play page missing or
// damaged, for instance): a plain message on a coloured ground, made by the engine alone,
// with no bundle and no template, and the reason in the log. While it shows, the main
// camera clears to the same colour, so the window is not black even when no font can draw
// the message.

#include <string>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math2d.h"
#include "engine/scene.h"

namespace game {

class StartFailure {
public:
    static constexpr const char* kObjectName = "StartFailure";
    static constexpr const char* kMessage =
        "The game cannot start: some of its files are missing or damaged.\n\n"
        "Please install the game again.";
    static constexpr engine::Color kGround{0.16f, 0.2f, 0.33f, 1};

    // Logs why and shows the screen over everything in `scene`; a later call logs its
    // reason only.
    static void Show(engine::Scene& scene, const std::string& reason);
    // Whether the screen was shown, and the first reason.
    static bool Shown();
    static const std::string& Reason();
    // Forgets the failure; the screen's object goes with its scene.
    static void Reset();
};

// The screen's root: the main camera clears to the ground colour while it is enabled.
class StartFailureScreen : public engine::Cloneable<StartFailureScreen> {
protected:
    void on_enable() override;
    void on_disable() override;

private:
    engine::Handle<engine::Camera> camera_;
    engine::Color previous_;
};

}  // namespace game
