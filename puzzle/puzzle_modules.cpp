#include "puzzle/puzzle_modules.h"

#include <memory>

#include "puzzle/bottle_module.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {
namespace {

struct Instances {
    std::unique_ptr<WaterGameModule> waterGame;
    std::unique_ptr<WaterSpecialLevelSaveModule> specialLevelSave;
    std::unique_ptr<BottleModule> bottle;
};

// Never destroyed: the modules unsubscribe from events that are themselves
// statics, and the order of destruction at exit is not theirs to choose.
Instances& All() {
    static Instances* instances = new Instances();
    return *instances;
}

template <typename T>
T& Get(std::unique_ptr<T>& slot) {
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

}  // namespace

WaterGameModule& PuzzleModules::WaterGame() {
    return Get(All().waterGame);
}
WaterSpecialLevelSaveModule& PuzzleModules::SpecialLevelSave() {
    return Get(All().specialLevelSave);
}
BottleModule& PuzzleModules::Bottle() {
    return Get(All().bottle);
}
void PuzzleModules::Reset() {
    All() = Instances();
    BottleConfigManager::Reset();
}

}  // namespace game
