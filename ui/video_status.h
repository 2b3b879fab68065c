#pragma once

#include <functional>
#include <memory>

namespace game {

// A view that shows a rewarded-video button follows whether a video is ready.
class IVideoStatusHandler {
public:
    virtual ~IVideoStatusHandler() = default;
    virtual void SetHasADState() = 0;
    virtual void SetNoADState() = 0;
};

// What the UI needs of the ad facade; the platform services register the real one.
class IRewardVideoSource {
public:
    virtual ~IRewardVideoSource() = default;
    virtual bool HasVAD() = 0;
    // The callback is raised with true when a video has loaded, false when it stops being ready.
    virtual void RegisterRewardVideoEvent(std::function<void(bool)> callback) = 0;
};

// The registered source; until one is set it answers "no video" and never raises.
class RewardVideo {
public:
    static IRewardVideoSource& Source();
    static void SetSource(std::unique_ptr<IRewardVideoSource> source);
    static void Reset();
};

}  // namespace game
