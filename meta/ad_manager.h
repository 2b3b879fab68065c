#pragma once
// The game-side rewarded-video placement, as far as the pop-ups need it: whether a video is
// ready, and showing one that grants its reward once. Without a ready video the player is
// told so by the no-video toast.

#include <functional>
#include <string>

namespace game {

class ADManager {
public:
    static bool HasRewardVideo();
    // `onReward` runs once, when the video grants its reward; a skipped or failed video
    // runs nothing.
    static void ShowRewardVideo(const std::string& placement, std::function<void()> onReward);
};

}  // namespace game
