#pragma once
// Deliver levels: one text line per level in the local deliver level files
// (62 files of 50 lines). A line gives the level id, the bottle capacity, the
// bottles and bags texts and the deliver play mode; the number of places comes
// from that mode's deliver layout.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/level_config.h"

namespace game {

inline constexpr std::string_view kDeliverLevelBundleId = "local/config_level_deliver";

class WaterDeliverDataCreator {
public:
    static constexpr int LinesPerFile = 50;
    static const std::vector<int>& FileIds();
    static std::string FileName(int fileId);  // 5001levels.txt

    // Texts default to the bundles through the cipher.
    explicit WaterDeliverDataCreator(LevelTextSource texts = {});

    // The record of deliver level L and its play mode; nothing (logged) when
    // its file or line is missing or the line is not a deliver line.
    std::optional<std::pair<WaterLevelData, GamePlayMode>> CreateLevel(int level);

private:
    LevelTextSource texts_;
};

}  // namespace game
