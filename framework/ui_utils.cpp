/*
 * Stateless helpers for UI views: canvas size from the screen's aspect, clip playback, placement
 * of rects and formatted translations. The overloads without a size read the engine's screen and
 * hand it to those that compute, and ClampInsideView works in the same reference size. PlayClip
 * and SetClipGetLength both go through ChooseClip, so a missing clip is logged and gives length 0.
 */
#include "framework/ui_utils.h"

#include "engine/animation.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"

namespace game {
namespace {

constexpr float kDesignAspect = 1.7777778f;

// Lower bound first, as the game's clamp does, so a range turned round by a large
// rect gives its lower end instead of undefined behaviour.
float ClampLowFirst(float value, float low, float high) {
    // For a rect 1200 wide in a 1080 view with margin 10, low is 70 and high is -70; a value of 0
    // gives 70.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// Makes the clip the animation's clip; false (logged) when it has none of that name.
bool ChooseClip(engine::Animation& animation, std::string_view clipName) {
    if (animation.set_default_clip(clipName))
        return true;
    DebugTool::LogError(DebugTag::HomePage, "Anim" + std::string(clipName) + "is null!");
    return false;
}

}  // namespace

engine::Vec2 UIUtils::GetReferenceResolution(float screenWidth, float screenHeight) {
    // A screen without size is taken as the design screen.
    if (!(screenWidth > 0) || !(screenHeight > 0))
        return {1080.0f, 1920.0f};
    // Height over width, so a larger value is a taller screen. 1080 x 2340 gives 2.167 and a
    // canvas of about 1080 x 2340; 1536 x 2048 gives 1.333 and about 1440 x 1920. The canvas keeps
    // the screen's aspect and neither side falls below the design.
    const float a = screenHeight / screenWidth;
    if (a > kDesignAspect)
        return {1080.0f, a / kDesignAspect * 1920.0f};
    return {kDesignAspect / a * 1080.0f, 1920.0f};
}

engine::Vec2 UIUtils::GetReferenceResolution() {
    const engine::Vec2 size = engine::screen().size();
    return GetReferenceResolution(size.x, size.y);
}

float UIUtils::PlayClip(engine::Animation& animation, std::string_view clipName) {
    if (!ChooseClip(animation, clipName))
        return 0;
    // Stopped first so that a clip already under way starts over.
    animation.stop();
    animation.play();
    return static_cast<float>(animation.length(clipName));
}

float UIUtils::SetClipGetLength(engine::Animation& animation, std::string_view clipName) {
    if (!ChooseClip(animation, clipName))
        return 0;
    return static_cast<float>(animation.length(clipName));
}

void UIUtils::PlayAnimAtFraction(engine::Animation& animation, std::string_view clipName,
                                 float fraction) {
    // A missing clip is skipped silently here, and the animation's default clip is left unchanged.
    if (!animation.clip(clipName))
        return;
    animation.play(clipName);
    // The time can be set once the clip is playing; sample then applies the pose at once. A
    // fraction of 0.5 in a 2 s clip shows it at 1 s; the fraction is not clamped.
    animation.set_time(animation.length(clipName) * fraction);
    animation.sample();
}

void UIUtils::ClampInsideView(engine::RectTransform& rect, const engine::RectTransform& parent,
                              float margin) {
    const engine::Vec3 world = rect.position();
    engine::Vec2 local = parent.inverse_transform_point(world.xy());
    const engine::Vec2 view = GetReferenceResolution();
    const engine::Vec3 scale = rect.local_scale();
    const engine::Vec2 size = rect.rect().size();
    // Half the scaled size is kept free on both sides of the position, which fits a rect whose
    // pivot is its centre. In a 1080 wide view, a 200 wide rect with margin 10 may have x from
    // -430 to 430.
    const float halfWidth = size.x * scale.x * 0.5f;
    const float halfHeight = size.y * scale.y * 0.5f;
    local.x = ClampLowFirst(local.x, -view.x * 0.5f + halfWidth + margin,
                            view.x * 0.5f - halfWidth - margin);
    local.y = ClampLowFirst(local.y, -view.y * 0.5f + halfHeight + margin,
                            view.y * 0.5f - halfHeight - margin);
    const engine::Vec2 back = parent.transform_point(local);
    rect.set_position({back.x, back.y, world.z});
}

void UIUtils::MoveToRectPoint(engine::RectTransform& rect, const engine::RectTransform& other) {
    // Everything that gets restored or depends on the present layout is read before the anchors
    // change.
    const engine::Vec2 anchorMin = rect.anchor_min();
    const engine::Vec2 anchorMax = rect.anchor_max();
    const engine::Vec2 pivot = rect.pivot();
    const engine::Vec2 size = rect.rect().size();
    const engine::Vec3 target = other.position();
    rect.set_anchors(other.pivot(), other.pivot());
    rect.set_pivot(other.pivot());
    // With both anchors on one point the size delta is the size itself, so the rect keeps its
    // extent.
    rect.set_size_delta(size);
    rect.set_position(target);
    // Where the rect's own pivot now is: it stays there while the anchors and pivot go
    // back, so the rect does not jump away from the point again.
    const engine::Rect placed = rect.rect();
    // For a 200 x 100 rect with a centred pivot, moved to another's top-left pivot (0, 1), the own
    // pivot lies at (100, -50) from the target in local units.
    const engine::Vec2 ownPivot = rect.transform_point(
        {placed.x + placed.width * pivot.x, placed.y + placed.height * pivot.y});
    rect.set_anchors(anchorMin, anchorMax);
    rect.set_pivot(pivot);
    // Restored anchors may be apart again, where the size delta is no longer the size, so the size
    // is set anew before the final position.
    rect.set_size_with_current_anchors(size);
    rect.set_position({ownPivot.x, ownPivot.y, target.z});
}

std::string UIUtils::TranslateFormat(const std::string& key, const std::vector<std::string>& args) {
    std::string text = LocalizationManager::Translate(key);
    // Returned without formatting, so braces in the text stay as they are.
    if (args.empty())
        return text;
    std::optional<std::string> formatted = FormatText(text, args);
    if (!formatted) {
        DebugTool::LogError(DebugTag::Localization, "TranslationError! translate:" + text);
        return text;
    }
    return *formatted;
}

bool UIUtils::IsWiderThan16By9(float screenWidth, float screenHeight) {
    if (!(screenWidth > 0) || !(screenHeight > 0))
        return false;
    // The ratio is height over width. 1200 x 1920 gives 1.6, which is 0.178 below the design and
    // counts as wider; 1080 x 1910 is 0.009 below and does not.
    return kDesignAspect - screenHeight / screenWidth > 0.01f;
}

bool UIUtils::IsWiderThan16By9() {
    const engine::Vec2 size = engine::screen().size();
    return IsWiderThan16By9(size.x, size.y);
}

}  // namespace game
