#pragma once
// One level: the heights of its bottles, the colour cells that fill them in
// order, which bottles are special, its identity for logging and, for deliver
// levels, the raw deliver texts. BuildGame turns the record into the water
// game's bottles (and bags); the same record always builds the same board.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "puzzle/bottle_data.h"
#include "puzzle/special_rule.h"

namespace game {

class WaterGame;

class WaterLevelData {
public:
    // Limits of what a record may ask for; beyond them it is refused, not built.
    static constexpr int MaxBottles = 64;
    static constexpr int MaxCapacity = 32;  // mask bits exist for 32 positions

    // Saved with the game, in this order.
    int level_id = 0;
    int randSeed = 0;
    int bottle_capacity = 0;  // high-bottle levels: the height of the high bottles
    int mask_count = 0;
    std::vector<int> total_colors;  // the cells: units in fill order, -1 an empty cell
    std::vector<int> maskBits;      // per board position; empty when the level has none
    int empty_bottle_count = 0;
    int empty_bottle_capacity = 0;
    float win_rate = 0;
    int maskLayoutId = 0;
    int game_start_version = 0;
    int exp_group = 0;
    int level_index = 0;
    int colorCount = 0;
    int adBottleCount = 1;
    SpecialRule specialRule;
    bool isHighImmovableGame = false;
    int high_begin = 0;
    int high_bottle_count = 0;
    int specialSkippedColor = 0;
    bool isSpecialShapeGame = false;
    bool isMultiSpecialShapeGame = false;
    std::vector<int> multy_high_begin;
    std::vector<int> multy_high_bottle_capacity;
    std::vector<int> multy_high_target_color;
    std::vector<int> multy_high_target_index;
    int targetIndex = 0;
    bool isDeliverGame = false;
    std::string deliver_bottle_data;
    std::string deliver_bag_data;
    int playModeLayoutBottleCount = 0;

    // One maker per level kind; every choice is drawn from the seeded random source.
    static WaterLevelData RandomPlain(int level_id, int seed, int bottle_capacity,
                                      int filledBottleCount, int colorCount, int empty_bottle_count,
                                      int empty_bottle_capacity, int mask_count, float win_rate,
                                      bool shuffle, const SpecialRule& specialRule);
    // colorGroup[i]: bottles' worth of colour i.
    static WaterLevelData SingleHigh(int level_id, int seed, int bottle_capacity,
                                     int high_bottle_count, int high_begin,
                                     int empty_bottle_capacity, int empty_bottle_count,
                                     float win_rate, const std::vector<int>& colorGroup,
                                     int specialSkippedColor, int targetIndex,
                                     const std::vector<int>& maskBits, int maskLayoutId);
    static WaterLevelData MultiHigh(int level_id, int seed,
                                    const std::vector<int>& multy_high_begin,
                                    const std::vector<int>& multy_high_bottle_capacity,
                                    const std::vector<int>& multy_high_target_color,
                                    const std::vector<int>& multy_high_target_index,
                                    int empty_bottle_capacity, int empty_bottle_count, bool mask,
                                    float win_rate, const std::vector<int>& colorGroup);
    static WaterLevelData LegacyHigh(int level_id, int seed, int bottle_capacity,
                                     int high_bottle_count, int high_begin,
                                     int empty_bottle_capacity, int empty_bottle_count,
                                     float win_rate, const std::vector<int>& colorGroup);
    // Each bottle text is its comma-separated colour ids, bottom first.
    static WaterLevelData Custom(int level_id, int bottle_capacity, int empty_bottle_count,
                                 int mask_count, bool unused, bool shuffle,
                                 const std::vector<std::string>& bottleTexts);
    static WaterLevelData Deliver(int level_id, int bottle_capacity,
                                  std::string deliver_bottle_data, std::string deliver_bag_data,
                                  int playModeLayoutBottleCount);

    int PuzzleBottleCount() const;
    int TotalBottleCount() const;

    // Clears the game's bag queue and bags and rebuilds its bottles (and, for a
    // deliver level, its bags). A record beyond the limits is logged and refused:
    // false, and the game is left without bottles.
    bool BuildGame(WaterGame& game);

    // Relabels the colours of the cells with a permutation that depends only on
    // the number of colours; empty cells stay empty.
    static void ShuffleColors(std::vector<int>& cells);
    // Backward shuffle with a source seeded with 0.
    static void ShuffleList(std::vector<int>& list);
    // A debug picture of the bottles, top row first.
    static std::string DumpBottles(const std::vector<BottleData>& bottles);

private:
    std::string BuildPlainBottles(std::vector<BottleData>& bottles) const;
    std::string BuildHighBottles(std::vector<BottleData>& bottles) const;
    std::string BuildMultiHighBottles(std::vector<BottleData>& bottles) const;
    std::string BuildDeliverBottles(std::vector<BottleData>& bottles,
                                    std::vector<int>& cells) const;
    void BuildDeliverBags(WaterGame& game) const;
    std::string ApplySpecialRule(std::vector<int>& cells, std::vector<BottleData>& bottles) const;
    void ApplyUnlockColors(std::vector<BottleData>& bottles) const;
};

void to_json(engine::Json& j, const WaterLevelData& level);
void from_json(const engine::Json& j, WaterLevelData& level);

}  // namespace game
