#pragma once
// The special-layout play modes the game ships: fifteen shape families, each in
// five variants of growing size (plain, _A to _D), with the board each variant
// builds, where its bottles stand, its mask layouts, its bottle kind and the
// first main level that may use it.

#include <map>
#include <string>
#include <vector>

#include "tools/levels/level_files.h"

namespace levelgen {

struct ModeDesign {
    int mode = 0;
    std::string name;                  // the play mode's name, for messages
    int family = 0;                    // position in the game's fallback list of families
    int variant = 0;                   // 0 plain, 1 to 4 for _A to _D
    game::SpecialLayoutConfig layout;  // the layout file: positions and the mode's configuration
    std::map<int, game::MaskLayout> masks;  // mask layouts by id (modes with one high bottle)
    std::vector<int> maskIds() const;       // 0 (none) first, then the ids of masks
    int firstLevel = 1;                     // earliest main level the sequence gives it

    const game::SpecialModeConfig& config() const { return layout.modeConfig; }
};

// Every shipped mode, in family order and then variant order.
const std::vector<ModeDesign>& ShippedModes();
// Nothing when the mode is not shipped.
const ModeDesign* FindMode(int mode);
// The bottle kinds the shipped modes bring (besides the standard 104).
std::vector<int> ShippedPuzzleIds();
// The kinds of one mode, as the resource index lists them.
std::vector<int> ModePuzzleIds(const ModeDesign& design);

}  // namespace levelgen
