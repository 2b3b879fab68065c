/*
 * Decides which colour a colour index has at the moment: an override if one is set, otherwise the
 * entry of the selected palette. Init loads the palettes, restores the save and registers an
 * adapter through which the water views reach this module. Selecting or unlocking a palette
 * updates the save data first and then tells the listeners.
 */
#include "meta/color_module.h"

#include "framework/debug_tool.h"
#include "play/water_hooks.h"

namespace game {
namespace {

// Light overrides share one map with the normal ones, shifted by this amount: the pair for colour
// 3 sits under keys 3 and 103. Indices have to stay within 0 to 99 for the two ranges not to meet.
constexpr int kLightKeyOffset = 100;

// The water views ask the colour module through this while it lives.
class ModuleColors : public IWaterColors {
public:
    explicit ModuleColors(ColorModule& module) : module_(module) {}
    engine::Color GetColor(int colorId) override { return module_.GetColor(colorId); }
    engine::Color GetLightColor(int colorId) override { return module_.GetLightColor(colorId); }
    engine::Color GetGrayColor() override { return module_.GetGrayColor(); }
    engine::Color GetGrayLightColor() override { return module_.GetGrayLightColor(); }
    void ResetSpecialColors() override { module_.ClearOverrides(); }
    void SetSpecialColor(int colorId, engine::Color color, engine::Color light) override {
        module_.SetOverride(colorId, color, light);
    }
    void AddThemeChangedListener(std::function<void()> listener) override {
        // The listener takes no argument, so it is wrapped in a lambda that drops the palette id.
        // What the module stores is the wrapper, not the listener passed in.
        module_.AddColorChangedListener([listener = std::move(listener)](int) { listener(); });
    }
    ColorModule& module_;
};

ColorModule::AnalyticsSink& Sink() {
    static ColorModule::AnalyticsSink sink;
    return sink;
}

// Remembers which module registered its adapter last, so that the destructor of an older one
// leaves a newer registration alone.
const ColorModule*& RegisteredModule() {
    static const ColorModule* module = nullptr;
    return module;
}

}  // namespace

void ColorModule::SetAnalyticsSink(AnalyticsSink sink) {
    Sink() = std::move(sink);
}

ColorModule::~ColorModule() {
    // The adapter holds a reference to this module, so it has to be withdrawn before the module is
    // gone.
    if (RegisteredModule() == this) {
        WaterHooks::SetColors(nullptr);
        RegisteredModule() = nullptr;
    }
}

void ColorModule::Init() {
    ColorConfigManager::Init();
    saveData = LoadSaveData<BagSaveData>(kSaveKey, "BagSaveData");
    saveData.Restore(kDefaultId);
    // The saved palette may no longer be configured. This test needs the table, which is why the
    // palettes are loaded first.
    if (!ColorConfigManager::Has(saveData.curId))
        saveData.curId = kDefaultId;
    WaterHooks::SetColors(std::make_unique<ModuleColors>(*this));
    RegisteredModule() = this;
}

void ColorModule::Save() {
    saveData.Pack();
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

engine::Color ColorModule::Pick(const std::vector<engine::Color>& list, int index) {
    if (list.empty())
        return engine::Color::white();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        // An index beyond the palette wraps, so a level never gets an invisible colour.
        DebugTool::LogError(DebugTag::Theme,
                            "colour index out of palette:" + std::to_string(index));
        const int n = static_cast<int>(list.size());
        // The second addition keeps negative indices in range: with 8 colours, 9 becomes 1 and -1
        // becomes 7.
        index = ((index % n) + n) % n;
    }
    return list[static_cast<std::size_t>(index)];
}

engine::Color ColorModule::GetColor(int c) const {
    if (auto found = colourOverrides.find(c); found != colourOverrides.end())
        return found->second;
    return Pick(ColorConfigManager::Get(saveData.curId).colorList, c);
}

engine::Color ColorModule::GetLightColor(int c) const {
    if (auto found = colourOverrides.find(c + kLightKeyOffset); found != colourOverrides.end())
        return found->second;
    return Pick(ColorConfigManager::Get(saveData.curId).color_lightList, c);
}

// Reads the given palette directly, whatever is selected, and ignores the overrides.
engine::Color ColorModule::GetColorOf(int paletteId, int c) const {
    return Pick(ColorConfigManager::Get(paletteId).colorList, c);
}

engine::Color ColorModule::GetGrayColor() const {
    return ColorConfigManager::Get(saveData.curId).GrayColor;
}

engine::Color ColorModule::GetGrayLightColor() const {
    return ColorConfigManager::Get(saveData.curId).GrayLightColor;
}

void ColorModule::SetOverride(int c, engine::Color color, engine::Color light) {
    colourOverrides[c] = color;
    colourOverrides[c + kLightKeyOffset] = light;
}

void ColorModule::Select(int id) {
    if (id == saveData.curId)
        return;
    // Set before the event is raised, so a listener that asks for colours already gets the new
    // palette. Selecting the current one again raises nothing.
    saveData.curId = id;
    MarkDirty();
    colourChanged.Invoke(id);
}

void ColorModule::Unlock(int id) {
    if (!saveData.Unlock(id)) {
        DebugTool::LogError(DebugTag::Theme, "Unlock Repeat Color:" + std::to_string(id));
        return;
    }
    MarkDirty();
    colourUnlocked.Invoke(id);
    // An empty sink tests false and the event is dropped. Unlocking palette 5 sends "T_U" with
    // Type 2 and Id 5.
    if (const AnalyticsSink& sink = Sink())
        sink({kUnlockEvent, {{"Type", kUnlockEventType}, {"Id", id}}});
}

void ColorModule::UnlockAll() {
    // Owned palettes are skipped, as Unlock would log each of them as a repeat. The others raise
    // their own event and analytics entry.
    for (int id : ColorConfigManager::Ids())
        if (!saveData.IsUnlocked(id))
            Unlock(id);
}

void ColorModule::RemoveAllListeners() {
    colourChanged.Clear();
    colourUnlocked.Clear();
}

}  // namespace game
