/*
 * Holds the replaceable hooks through which the puzzle model reaches analytics, user progress,
 * settings storage, UI scale and the level experiment. Each slot starts with a neutral default, so
 * the accessors can return plain references without a null check. Setters pass through Replace,
 * which keeps a slot filled even when given null. The slots share one registry with no locking, so
 * hooks should be set before other threads use them.
 */
#include "puzzle/model_hooks.h"

namespace game {
namespace {

class NoWaterPlayDot final : public IWaterPlayDot {
public:
    void LogEvent_Fail(const WaterGame&) override {}
    void LogEvent_Restart(const WaterGame&, int, int) override {}
};

class NoNewPlayerFunnel final : public INewPlayerFunnel {
public:
    void LogStep(NewPlayerFunnelStep) override {}
};

// Reports level 1 at all times, so code that depends on progress sees a new player until a real
// hook is set.
class FirstLevelProgress final : public IUserProgress {
public:
    int GetCurrentMainLevel() const override { return 1; }
};

class NoSettingsFlush final : public IStoredSettingsFlush {
public:
    void Flush() override {}
};

// A factor of 1 leaves sizes unchanged when multiplied or divided by it.
class UnitLogicScale final : public IUiLogicScale {
public:
    float GetRootCanvasLogicScale() override { return 1.0f; }
};

class UngroupedExperiment final : public ILevelExperiment {
public:
    int GetLevelDifficultyGroup() override { return 1; }
};

// No slot may be null, because the accessors dereference them unchecked. The initialisers
// establish this and Replace preserves it.
struct Registry {
    std::unique_ptr<IWaterPlayDot> waterPlayDot = std::make_unique<NoWaterPlayDot>();
    std::unique_ptr<INewPlayerFunnel> funnel = std::make_unique<NoNewPlayerFunnel>();
    std::unique_ptr<IUserProgress> progress = std::make_unique<FirstLevelProgress>();
    std::unique_ptr<IStoredSettingsFlush> flush = std::make_unique<NoSettingsFlush>();
    std::unique_ptr<IUiLogicScale> scale = std::make_unique<UnitLogicScale>();
    std::unique_ptr<ILevelExperiment> experiment = std::make_unique<UngroupedExperiment>();
};

// Built on first call, so hooks can be used or set even while other globals are being initialised.
Registry& Hooks() {
    static Registry registry;
    return registry;
}

// Default can't be deduced from the arguments and must be named by the caller; it has to be the
// default class of the same slot. The old hook is destroyed on assignment.
template <typename Default, typename T>
void Replace(std::unique_ptr<T>& slot, std::unique_ptr<T> hook) {
    slot = hook ? std::move(hook) : std::make_unique<Default>();
}

}  // namespace

// The reference, like those of the accessors below, lasts until its hook is replaced or Reset
// runs, so fetch it anew instead of storing it.
IWaterPlayDot& ModelHooks::WaterPlayDot() {
    return *Hooks().waterPlayDot;
}
INewPlayerFunnel& ModelHooks::NewPlayerFunnel() {
    return *Hooks().funnel;
}
IUserProgress& ModelHooks::UserProgress() {
    return *Hooks().progress;
}
IStoredSettingsFlush& ModelHooks::SettingsFlush() {
    return *Hooks().flush;
}
IUiLogicScale& ModelHooks::UiLogicScale() {
    return *Hooks().scale;
}
ILevelExperiment& ModelHooks::LevelExperiment() {
    return *Hooks().experiment;
}

// Takes ownership; null brings back the default that does nothing.
void ModelHooks::SetWaterPlayDot(std::unique_ptr<IWaterPlayDot> hook) {
    Replace<NoWaterPlayDot>(Hooks().waterPlayDot, std::move(hook));
}
void ModelHooks::SetNewPlayerFunnel(std::unique_ptr<INewPlayerFunnel> hook) {
    Replace<NoNewPlayerFunnel>(Hooks().funnel, std::move(hook));
}
void ModelHooks::SetUserProgress(std::unique_ptr<IUserProgress> hook) {
    Replace<FirstLevelProgress>(Hooks().progress, std::move(hook));
}
void ModelHooks::SetSettingsFlush(std::unique_ptr<IStoredSettingsFlush> hook) {
    Replace<NoSettingsFlush>(Hooks().flush, std::move(hook));
}
void ModelHooks::SetUiLogicScale(std::unique_ptr<IUiLogicScale> hook) {
    Replace<UnitLogicScale>(Hooks().scale, std::move(hook));
}
void ModelHooks::SetLevelExperiment(std::unique_ptr<ILevelExperiment> hook) {
    Replace<UngroupedExperiment>(Hooks().experiment, std::move(hook));
}

// Assigning a fresh registry destroys the installed hooks and restores the defaults in one step. A
// slot added to Registry is covered without a change here.
void ModelHooks::Reset() {
    Hooks() = Registry();
}

}  // namespace game
