#pragma once
// The one instance of each save-backed module of the puzzle. The meta game's
// module registry starts them in its fixed order together with its own; the
// puzzle reaches them here, since it may not reach up to the registry.

namespace game {

class BottleModule;
class WaterGameModule;
class WaterSpecialLevelSaveModule;

class PuzzleModules {
public:
    // Each is created on first use.
    static WaterGameModule& WaterGame();
    static WaterSpecialLevelSaveModule& SpecialLevelSave();
    static BottleModule& Bottle();
    // Drops every instance (tests); the next use creates fresh ones.
    static void Reset();
};

}  // namespace game
