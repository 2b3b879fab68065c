#pragma once
// Screen facts of the UI shared by the layout of the board and the pages, and the small
// operations views share on legacy animations and rect transforms.

#include "engine/math2d.h"
#include "framework/debug_tool.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animation;
class RectTransform;
}  // namespace engine

namespace game {

class UIUtils {
public:
    // The reference resolution of the UI canvas for a screen of this size in
    // pixels: the 1080 x 1920 design stretched along the longer side, so
    // screens taller than 16:9 get a taller canvas and wider ones a wider one.
    static engine::Vec2 GetReferenceResolution(float screenWidth, float screenHeight);
    // For the engine's screen.
    static engine::Vec2 GetReferenceResolution();

    // Makes the clip the animation's clip, restarts it and returns its length; 0 (logged)
    // when the animation has no such clip.
    static float PlayClip(engine::Animation& animation, std::string_view clipName);
    // Makes the clip the animation's clip without playing it; its length, or 0 (logged).
    static float SetClipGetLength(engine::Animation& animation, std::string_view clipName);
    // Plays the clip and shows it at `fraction` of its length; nothing without the clip.
    static void PlayAnimAtFraction(engine::Animation& animation, std::string_view clipName,
                                   float fraction);

    // Keeps the rect, scaled, `margin` inside a reference-resolution view centred on the
    // parent.
    static void ClampInsideView(engine::RectTransform& rect, const engine::RectTransform& parent,
                                float margin);
    // Puts the rect's point at the other's pivot fraction onto the other's pivot; the rect
    // keeps its own anchors, pivot and size.
    static void MoveToRectPoint(engine::RectTransform& rect, const engine::RectTransform& other);

    // The key's text in the current language, with {0}, {1}... replaced by the arguments
    // when there are any (a text that does not fit them is logged and shown unformatted).
    static std::string TranslateFormat(const std::string& key,
                                       const std::vector<std::string>& args = {});
    template <typename... Args>
    requires(sizeof...(Args) > 0) static std::string
        TranslateFormat(const std::string& key, const Args&... args) {
        return TranslateFormat(key, std::vector<std::string>{ToLogText(args)...});
    }

    // A screen wider than 16:9 by more than a hundredth of its aspect ratio.
    static bool IsWiderThan16By9(float screenWidth, float screenHeight);
    static bool IsWiderThan16By9();
};

}  // namespace game
