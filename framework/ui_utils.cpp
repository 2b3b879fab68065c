#include "framework/ui_utils.h"

namespace game {

engine::Vec2 UIUtils::GetReferenceResolution(float screenWidth, float screenHeight) {
    constexpr float kDesignAspect = 1.7777778f;
    // A screen without size is taken as the design screen.
    if (!(screenWidth > 0) || !(screenHeight > 0))
        return {1080.0f, 1920.0f};
    const float a = screenHeight / screenWidth;
    if (a > kDesignAspect)
        return {1080.0f, a / kDesignAspect * 1920.0f};
    return {kDesignAspect / a * 1080.0f, 1920.0f};
}

}  // namespace game
