#pragma once
// The one instance of every save-backed module and their start in a fixed
// order. The puzzle's modules are owned by the puzzle (PuzzleModules, which the
// puzzle itself may reach); the meta game's modules live here, where the
// puzzle cannot include them. Modules join the list as they are written.

namespace game {

class BottleModule;
class ColorModule;
class WaterGameModule;
class WaterSpecialLevelSaveModule;

class ModuleRegistry {
public:
    static WaterGameModule& waterGame();
    static WaterSpecialLevelSaveModule& waterSpecialLevelSave();
    static BottleModule& bottle();
    static ColorModule& color();

    // Starts every module once (the base's set of changed modules first, then
    // each module's Init), in the game's order: the bottle kinds, then the level
    // module before the special-level module.
    static void InitModules();
    static bool IsInited();
    // Drops every module (tests).
    static void Reset();
};

}  // namespace game
