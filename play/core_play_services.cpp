/*
 * Holds the player's counters and the registry through which the page reaches its services. Each
 * service has a static slot filled with a default on first access; a Set call replaces it, and
 * null puts a new default there. Counters keep a total and a part not yet shown, and tell their
 * listeners when the shown number moves. The queues are not stored here but fetched from their
 * holders.
 */
#include "play/core_play_services.h"

#include <exception>

#include "framework/action_queue_holders.h"
#include "framework/debug_tool.h"

namespace game {

SingleUserData::SingleUserData(std::string name_, int count, std::function<void()> save)
    : name(std::move(name_)), Count(count), onSave(std::move(save)) {}

void SingleUserData::Saved() {
    if (onSave)
        onSave();
}

// A throwing listener is logged and goes no further, so Use still raises its spent and used events
// afterwards.
void SingleUserData::RaiseChanged() {
    try {
        onChanged.Invoke();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::UserData, name + " changed listener:" + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::UserData, name + " changed listener failed");
    }
}

void SingleUserData::Add(int n) {
    // Add(-2) becomes Use(2), with all its events, and leaves Cache alone.
    if (n < 0) {
        Use(-n);
        DebugTool::LogError(DebugTag::UserData, "add _count:" + std::to_string(n));
        return;
    }
    // Shown only once the gain is consumed, so no change is raised here.
    Count += n;
    // Count and Cache grow together, so the shown count is unchanged: from 2, Add(3) gives Count
    // 5, Cache 3 and still shows 2.
    Cache += n;
    Saved();
}

// The new count is saved before any listener runs, so listeners see the state after the spend.
void SingleUserData::Use(int n) {
    Count -= n;
    Saved();
    RaiseChanged();
    onSpent.Invoke();
    onUsed.Invoke(n);
}

// Reveals n of the gain: with Count 5 and Cache 3, consuming 1 raises the shown count from 2 to 3.
void SingleUserData::ConsumeCache(int n) {
    if (Cache >= n) {
        Cache -= n;
        RaiseChanged();
        return;
    }
    DebugTool::LogErrorFormat(DebugTag::UserData, "{0} ConsumeCache: cache{1} _cache:{2}", name,
                              Cache, n);
    Cache = 0;
}

namespace {

// A new player's holdings, in memory: 3 undos and 1 extra bottle shown at once, no coins.
class StartingProperties : public IUserProperties {
public:
    // Each gain is consumed at once; otherwise the tools would be held but shown as 0. The
    // counters have no save callback, so nothing is stored.
    StartingProperties() {
        undo.Add(3);
        undo.ConsumeCache(3);
        addBottle.Add(1);
        addBottle.ConsumeCache(1);
    }
    SingleUserData& Coin() override { return coin; }
    SingleUserData& Undo() override { return undo; }
    SingleUserData& AddBottle() override { return addBottle; }

private:
    SingleUserData coin{"Coin", 0};
    SingleUserData undo{"Undo", 0};
    SingleUserData addBottle{"AddBottle", 0};
};

// Answers false before the call returns, so callers waiting for `done` are not left hanging.
class NoAds : public ICorePlayAds {
public:
    bool HasRewardVideo() override { return false; }
    void ShowBanner() override {}
    void TryShowInterstitial(const std::string&, std::function<void(bool)> done) override {
        if (done)
            done(false);
    }
    void ShowRewardVideo(const std::string&, std::function<void(bool)> done) override {
        if (done)
            done(false);
    }
};

// Grants no tool: OpenGetProp drops its callback without running it.
class NoPopups : public ICorePlayPopups {
public:
    void OpenMenu() override { DebugTool::LogWarning(DebugTag::GamePlay, "no menu pop-up yet"); }
    void OpenGetProp(ShopType, std::function<void()>) override {}
    void OpenExitGame(WaterGame&) override {}
    // What the win pop-up's buttons would do when the player taps "next" at once.
    void OpenWinNext(std::function<void(bool)> onNext, std::function<void()> onHidden) override {
        if (onNext)
            onNext(false);
        if (onHidden)
            onHidden();
    }
};

class NoAnalytics : public ICorePlayAnalytics {
public:
    void LogEvent_Level_End(const WaterGame&, bool, const std::string&) override {}
    void LogEvent_Level_Go(const WaterGame&) override {}
};

// There is one slot for each pair of interface and default. A getter and its setter must name the
// same pair, or they would work on two different slots.
template <typename I, typename D>
std::unique_ptr<I>& Slot() {
    static std::unique_ptr<I> slot = std::make_unique<D>();
    return slot;
}

// Assigning destroys the previous service, so a reference taken from a getter must not be kept
// across a Set.
template <typename I, typename D>
void Put(std::unique_ptr<I> service) {
    Slot<I, D>() = service ? std::move(service) : std::make_unique<D>();
}

}  // namespace

IUserProperties& CorePlayServices::UserProperties() {
    return *Slot<IUserProperties, StartingProperties>();
}
ICorePlayAds& CorePlayServices::Ads() {
    return *Slot<ICorePlayAds, NoAds>();
}
ICorePlayPopups& CorePlayServices::Popups() {
    return *Slot<ICorePlayPopups, NoPopups>();
}
ICorePlayAnalytics& CorePlayServices::Analytics() {
    return *Slot<ICorePlayAnalytics, NoAnalytics>();
}

void CorePlayServices::SetUserProperties(std::unique_ptr<IUserProperties> service) {
    Put<IUserProperties, StartingProperties>(std::move(service));
}
void CorePlayServices::SetAds(std::unique_ptr<ICorePlayAds> service) {
    Put<ICorePlayAds, NoAds>(std::move(service));
}
void CorePlayServices::SetPopups(std::unique_ptr<ICorePlayPopups> service) {
    Put<ICorePlayPopups, NoPopups>(std::move(service));
}
void CorePlayServices::SetAnalytics(std::unique_ptr<ICorePlayAnalytics> service) {
    Put<ICorePlayAnalytics, NoAnalytics>(std::move(service));
}

std::shared_ptr<ActionQueue> CorePlayServices::GameWinActionQueue() {
    // The `game::` is needed because inside this member the plain name means the function itself,
    // not the holder class.
    return game::GameWinActionQueue::GetInstance().Queue();
}
std::shared_ptr<ActionQueue> CorePlayServices::GameOpenAniQueue() {
    return GameOpenAniQueueManager::GetInstance().Queue();
}
std::shared_ptr<ActionQueue> CorePlayServices::HomeActionQueue() {
    return HomeActionQueueManager::GetInstance().Queue();
}

// The fresh counters carry no listeners; those added to the old ones go with them.
void CorePlayServices::Reset() {
    SetUserProperties(nullptr);
    SetAds(nullptr);
    SetPopups(nullptr);
    SetAnalytics(nullptr);
    // The page's three are the game's only queues: every one starts again empty.
    ActionQueueManager::Reset();
}

}  // namespace game
