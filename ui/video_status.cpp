/*
 * Keeps one reward-video source behind Source(); passing null to SetSource installs NoVideoSource
 * again, so the slot is refilled, not left empty.
 */
#include "ui/video_status.h"

namespace game {

namespace {

class NoVideoSource : public IRewardVideoSource {
public:
    bool HasVAD() override { return false; }
    void RegisterRewardVideoEvent(std::function<void(bool)>) override {}
};

std::unique_ptr<IRewardVideoSource>& Slot() {
    static std::unique_ptr<IRewardVideoSource> source = std::make_unique<NoVideoSource>();
    return source;
}

}  // namespace

// The reference dies once SetSource or Reset replaces the object, so fetch it again afterwards.
IRewardVideoSource& RewardVideo::Source() {
    return *Slot();
}

void RewardVideo::SetSource(std::unique_ptr<IRewardVideoSource> source) {
    Slot() = source ? std::move(source) : std::make_unique<NoVideoSource>();
}

void RewardVideo::Reset() {
    Slot() = std::make_unique<NoVideoSource>();
}

}  // namespace game
