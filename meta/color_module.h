#pragma once
// The save-backed colour module: which palette is in use, which palettes the player
// owns, and the per-level colour overrides. It answers every colour request of the water
// views (registered with them at Init).

#include <functional>
#include <map>
#include <vector>

#include "engine/math2d.h"
#include "meta/color_config.h"
#include "puzzle/bag_module_base.h"

namespace game {

class ColorModule : public BagModuleBase {
public:
    static constexpr const char* kSaveKey = "ColorModuleKey";
    static constexpr int kDefaultId = 1;
    using Listener = std::function<void(int)>;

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

    void AddColorChangedListener(Listener listener);
    void AddColorUnlockedListener(Listener listener);
    void RemoveAllListeners();

    const BagSaveData& SaveData() const { return saveData; }

private:
    static engine::Color Pick(const std::vector<engine::Color>& list, int index);

    BagSaveData saveData;
    std::map<int, engine::Color> colourOverrides;
    std::vector<Listener> colourChanged;
    std::vector<Listener> colourUnlocked;
};

}  // namespace game
