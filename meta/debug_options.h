#pragma once
// The developer options of notifications and rating: the win counts, and a cheat that
// adds main wins (the notification prompts count them).

namespace game {

class DebugOptions {
public:
    static constexpr const char* Category_Notif = "通知和评价";

    // Read-only: wins of every mode.
    int AllLevel_WinCount() const;
    // Adds win_add_count to the main wins.
    void SetCheatNotifCount();

    int win_add_count = 0;
};

}  // namespace game
