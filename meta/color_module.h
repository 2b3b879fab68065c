#pragma once
// The save-backed colour module: which palette is in use, which palettes the player
// owns, and the per-level colour overrides. It answers every colour request of the water
// views (registered with them at Init).

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/math2d.h"
#include "framework/delegate.h"
#include "meta/color_config.h"
#include "puzzle/bag_module_base.h"

namespace game {

class ColorModule : public BagModuleBase {
public:
    static constexpr const char* kSaveKey = "ColorModuleKey";
    static constexpr int kDefaultId = 1;
    using Listener = Delegate<int>;
    // An analytics event: its name and int values, in the order they are sent.
    using AnalyticsEvent = std::pair<std::string, std::vector<std::pair<std::string, int>>>;
    using AnalyticsSink = std::function<void(const AnalyticsEvent&)>;
    static constexpr const char* kUnlockEvent = "T_U";
    // The colour-theme entry of the unlock event's "Type".
    static constexpr int kUnlockEventType = 2;

    // Where the module's analytics events go (sent to the game's own log only); none: they
    // are dropped. The meta game's analytics registers here at start-up.
    static void SetAnalyticsSink(AnalyticsSink sink);

    ~ColorModule() override;

    void Init() override;
    void Save() override;

    std::string GetThumbPrefix() const override { return ""; }
    std::string GetMainPrefix() const override { return ""; }
    int GetCurrentId() const override { return saveData.curId; }
    bool IsThumbDownloaded(int) const override { return true; }
    bool IsUnlocked(int id) const override { return saveData.IsUnlocked(id); }
    void UnlockItem(int id) override { Unlock(id); }
    bool IsMainDownloaded(int) const override { return true; }

    engine::Color GetColor(int colorIndex) const;
    engine::Color GetLightColor(int colorIndex) const;
    engine::Color GetColorOf(int paletteId, int colorIndex) const;
    engine::Color GetGrayColor() const;
    engine::Color GetGrayLightColor() const;

    void SetOverride(int colorIndex, engine::Color color, engine::Color light);
    void ClearOverrides() { colourOverrides.clear(); }

    int GetUnlockedCount() const { return saveData.GetUnlockedCount(); }
    void Select(int id);
    void Unlock(int id);
    void UnlockAll();

    // A listener is removed by the delegate it was added with.
    void AddColorChangedListener(const Listener& listener) { colourChanged.Add(listener); }
    void RemoveColorChangedListener(const Listener& listener) { colourChanged.Remove(listener); }
    void AddColorUnlockedListener(const Listener& listener) { colourUnlocked.Add(listener); }
    void RemoveColorUnlockedListener(const Listener& listener) { colourUnlocked.Remove(listener); }
    void RemoveAllListeners();

    const BagSaveData& SaveData() const { return saveData; }

private:
    static engine::Color Pick(const std::vector<engine::Color>& list, int index);

    BagSaveData saveData;
    std::map<int, engine::Color> colourOverrides;
    MulticastEvent<int> colourChanged;
    MulticastEvent<int> colourUnlocked;
};

}  // namespace game
