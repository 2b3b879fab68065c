#pragma once
// The UI roots of the start scene, made in code: the main camera, "RootCanvas" with
// its four layers, the page black mask and the splash background (shown from the
// first frame until the launch screen fades it out), and the screen fade's "UIFadeCamera"
// with its canvas and the raw image that shows it in the pop-up layer; the blur's
// "RenderCamera" and "RenderCanvas", switched off.

#include "engine/scene.h"

namespace game {

// The full-screen splash under the page layer, with a canvas group for its fade.
inline constexpr const char* kSplashBgName = "SplashBg";

struct StartSceneLayers {
    // Sorting orders of the layer canvases; pages sort at 10 and 900 inside theirs.
    static constexpr int Page = 0;
    static constexpr int Pop = 1000;
    static constexpr int Effect = 2000;
    static constexpr int Toast = 3000;
};

// Makes the roots; UIManager::Init, UIFadeManger::Init and PostBlurManager::Init find
// them by name.
// Nothing when "RootCanvas" is already there.
void BuildStartScene(engine::Scene& scene);

}  // namespace game
