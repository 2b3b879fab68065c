#pragma once
// What the core-play page needs of the meta game: the player's counters, adverts, the
// pop-ups it opens, the action queues it plays and the level analytics. The meta game
// registers its implementations later; until then each default is honest: the starting
// counts of a new player kept in memory, no adverts, no pop-ups (a win starts the next
// level at once) and no analytics.

#include <functional>
#include <memory>
#include <string>

#include "framework/action_queue.h"
#include "framework/delegate.h"

namespace game {

class WaterGame;

// One counter of the player (coins, undo tools, extra-bottle tools). `Cache` is the part of
// `Count` gained but not yet shown, so a gain can be shown by its flying effect.
class SingleUserData {
public:
    SingleUserData(std::string name, int count, std::function<void()> onSave = nullptr);
    virtual ~SingleUserData() = default;

    std::string name;
    int Count = 0;
    int Cache = 0;
    std::function<void()> onSave;

    // A negative gain is a spend (logged as an error).
    virtual void Add(int n);
    virtual void Use(int n);
    void ConsumeCache(int n);
    int GetShownCount() const { return Count - Cache; }

    void AddChangedListener(const Delegate<>& listener) { onChanged.Add(listener); }
    void RemoveChangedListener(const Delegate<>& listener) { onChanged.Remove(listener); }
    void AddSpentListener(const Delegate<>& listener) { onSpent.Add(listener); }
    void AddUsedListener(const Delegate<int>& listener) { onUsed.Add(listener); }

protected:
    void Saved();
    void RaiseChanged();

    MulticastEvent<> onChanged;
    MulticastEvent<> onSpent;
    MulticastEvent<int> onUsed;
};

class IUserProperties {
public:
    virtual ~IUserProperties() = default;
    virtual SingleUserData& Coin() = 0;
    virtual SingleUserData& Undo() = 0;
    virtual SingleUserData& AddBottle() = 0;
};

class ICorePlayAds {
public:
    virtual ~ICorePlayAds() = default;
    virtual bool HasRewardVideo() = 0;
    virtual void ShowBanner() = 0;
    // Reports whether an advert was shown.
    virtual void TryShowInterstitial(const std::string& placement,
                                     std::function<void(bool shown)> done) = 0;
    virtual void ShowRewardVideo(const std::string& placement,
                                 std::function<void(bool rewarded)> done) = 0;
};

enum class ShopType { Undo = 0, Bottle = 1 };

class ICorePlayPopups {
public:
    virtual ~ICorePlayPopups() = default;
    virtual void OpenMenu() = 0;
    // onGranted runs once the player got the tool (bought or watched for).
    virtual void OpenGetProp(ShopType type, std::function<void()> onGranted) = 0;
    virtual void OpenExitGame(WaterGame& game) = 0;
    // onNext(tookVideo) starts the next level; onHidden runs when the pop-up has hidden,
    // after onNext.
    virtual void OpenWinNext(std::function<void(bool tookVideo)> onNext,
                             std::function<void()> onHidden) = 0;
};

class ICorePlayAnalytics {
public:
    virtual ~ICorePlayAnalytics() = default;
    virtual void LogEvent_Level_End(const WaterGame& game, bool result,
                                    const std::string& finishReason) = 0;
    virtual void LogEvent_Level_Go(const WaterGame& game) = 0;
};

// The one registry of the page's services; each Set takes ownership, and null brings the
// default back.
class CorePlayServices {
public:
    static IUserProperties& UserProperties();
    static ICorePlayAds& Ads();
    static ICorePlayPopups& Popups();
    static ICorePlayAnalytics& Analytics();

    static void SetUserProperties(std::unique_ptr<IUserProperties> service);
    static void SetAds(std::unique_ptr<ICorePlayAds> service);
    static void SetPopups(std::unique_ptr<ICorePlayPopups> service);
    static void SetAnalytics(std::unique_ptr<ICorePlayAnalytics> service);

    // The queues the page plays: those of the holders in action_queue_holders.h, so a step
    // a holder adds is played by the page.
    static std::shared_ptr<ActionQueue> GameWinActionQueue();
    static std::shared_ptr<ActionQueue> GameOpenAniQueue();
    static std::shared_ptr<ActionQueue> HomeActionQueue();

    // Every service back to its default, counters to a new player's, every queue forgotten
    // (between tests).
    static void Reset();
};

}  // namespace game
