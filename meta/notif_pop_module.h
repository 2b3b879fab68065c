#pragma once
// The prompts that follow a won level. A rating prompt due at this win is queued and
// nothing else is offered for it. Subscribed to the game-won event after the statistics,
// so the win just made is counted, and before the page plays the game-win queue.

namespace game {

class WaterGame;

class NotifPopModule {
public:
    NotifPopModule() = default;
    NotifPopModule(const NotifPopModule&) = delete;
    NotifPopModule& operator=(const NotifPopModule&) = delete;
    ~NotifPopModule();

    void Setup();
    void OnGameWin(WaterGame& game);

private:
    int winListener = 0;
};

}  // namespace game
