#pragma once
// Why the game itself is sending the app to the background. The app root clears it on
// the next return, and such a return is not a hot start.

namespace game {

enum class HotQuitReason { None = 0, AD = 1, Review = 2, Link = 3, Notif = 4, Share = 5 };

struct AppPauseInfo {
    static inline HotQuitReason hotQuitReason = HotQuitReason::None;

    static void Reset() { hotQuitReason = HotQuitReason::None; }
};

}  // namespace game
