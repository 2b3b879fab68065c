#include "meta/module_registry.h"

#include <memory>

#include "framework/base_module.h"
#include "meta/color_module.h"
#include "meta/theme_reward_config.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {
namespace {

bool& Inited() {
    static bool inited = false;
    return inited;
}

std::unique_ptr<ColorModule>& ColorSlot() {
    static std::unique_ptr<ColorModule> module;
    return module;
}

}  // namespace

WaterGameModule& ModuleRegistry::waterGame() {
    return PuzzleModules::WaterGame();
}

WaterSpecialLevelSaveModule& ModuleRegistry::waterSpecialLevelSave() {
    return PuzzleModules::SpecialLevelSave();
}

BottleModule& ModuleRegistry::bottle() {
    return PuzzleModules::Bottle();
}

ColorModule& ModuleRegistry::color() {
    if (!ColorSlot())
        ColorSlot() = std::make_unique<ColorModule>();
    return *ColorSlot();
}

void ModuleRegistry::InitModules() {
    if (Inited())
        return;
    Inited() = true;
    bottle().Setup();
    color().Setup();
    ThemeRewardConfigManager::Init([](int id) { return PuzzleModules::Bottle().IsUnlocked(id); },
                                   &color());
    waterGame().Setup();
    SpecialLevelResources resources;
    resources.preparePuzzle = [](int kind, bool highPriority) {
        PuzzleModules::Bottle().PreparePuzzle(kind, highPriority);
    };
    waterSpecialLevelSave().SetResources(std::move(resources));
    waterSpecialLevelSave().Setup();
}

bool ModuleRegistry::IsInited() {
    return Inited();
}

void ModuleRegistry::Reset() {
    PuzzleModules::Reset();
    ThemeRewardConfigManager::Reset();
    ColorSlot().reset();
    Inited() = false;
}

}  // namespace game
