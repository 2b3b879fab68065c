#include "meta/module_registry.h"

#include "framework/base_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {
namespace {

bool& Inited() {
    static bool inited = false;
    return inited;
}

}  // namespace

WaterGameModule& ModuleRegistry::waterGame() {
    return PuzzleModules::WaterGame();
}

WaterSpecialLevelSaveModule& ModuleRegistry::waterSpecialLevelSave() {
    return PuzzleModules::SpecialLevelSave();
}

void ModuleRegistry::InitModules() {
    if (Inited())
        return;
    Inited() = true;
    waterGame().Setup();
    waterSpecialLevelSave().Setup();
}

bool ModuleRegistry::IsInited() {
    return Inited();
}

void ModuleRegistry::Reset() {
    PuzzleModules::Reset();
    Inited() = false;
}

}  // namespace game
