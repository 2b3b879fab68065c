#pragma once
// Makes the game's level data: for every shipped mode and mask layout it tries
// seeds, keeps those whose board the solver proves solvable (and the game's own
// pour code confirms), files them by the win-rate class of their measured
// difficulty, then lays out the main sequence and the second experiment
// group's sequence over those libraries along a learning curve. The result is
// the set of texts to ship, by bundle and asset name; the same options always
// give the same texts, whatever the number of threads.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/levels/deliver_levels.h"
#include "tools/levels/difficulty.h"
#include "tools/levels/level_files.h"
#include "tools/levels/level_progress.h"
#include "tools/levels/level_solver.h"
#include "tools/levels/mode_catalog.h"

namespace levelgen {

struct GeneratorOptions {
    int levels = 1000;      // main sequence length, a multiple of 100
    int circleStart = 201;  // levels past the end replay from here
    // A fresh player meets no board twice up to this level, circle replays included.
    int progressLevels = kCheckedProgressLevels;
    int candidates = 160;     // seeds tried per mode and mask layout
    int linesPerFile = 16;    // most lines one library file takes
    int minLinesPerFile = 6;  // a class with fewer is not shipped for that mode and mask
    int threads = 0;          // 0: one per core
    std::vector<int> modes;   // empty: every shipped mode
    // Libraries that must not be missing: the game's last fallback.
    std::vector<SequenceLine> required{{481, 80, 0}};
    bool deliver = true;  // the deliver level files and their layout file too
    SolveLimits limits;
    CasualPlayer player;
};

// What became of one seed.
struct SeedVerdict {
    SolveStatus status = SolveStatus::GaveUp;
    bool replayed = false;  // the game's own pours confirmed the win
    std::string board;      // BoardColours of the set-up board
    Difficulty difficulty;
    int solutionMoves = 0;
    int64_t nodes = 0;
};

// The board a library line of this mode gives, as the game builds it.
game::WaterLevelData MakeLevel(const ModeDesign& design, int levelId, int seed, int mask,
                               float winRate);
SeedVerdict EvaluateSeed(const ModeDesign& design, int seed, int mask,
                         const GeneratorOptions& options);
// The seed tried n-th for a mode.
int CandidateSeed(int mode, int n);
// The seed tried n-th for a mode and mask layout: each mask layout has seeds of
// its own, so two masks never show the same colours.
int CandidateSeed(int mode, int mask, int n);
// How often main level L of a sequence of `levels` levels whose circle starts
// at circleStart is played by a player who goes on to level progressLevels.
int PlaysOfSequenceLevel(int level, int levels, int circleStart, int progressLevels);

// The designed win rate of main level L in percent: easy first, then a slow
// climb with a harder level every fifth and tenth and relief after each.
// Group 2 plays the same shape of curve, easier.
int TargetRate(int level, bool groupTwo);

struct GeneratorReport {
    int tried = 0;
    int solved = 0;
    int unsolvable = 0;
    int gaveUp = 0;
    int kept = 0;
    std::map<int, int> classes;        // rate class to seeds measured in it
    std::map<int, int> sequenceRates;  // rate to levels of the main sequence
    int sequenceOffTarget = 0;         // main levels whose rate is not the curve's
    int duplicates = 0;                // solved seeds left out: their board was filed already
    // Levels of each sequence; short of the wanted length when the libraries
    // ran out of unplayed lines.
    int mainLevels = 0;
    int groupTwoLevels = 0;
    int deliverLines = 0;
    int deliverFailures = 0;  // level numbers no seed gave a solvable line for
};

struct GeneratedLevels {
    std::vector<ContentFile> files;
    GeneratorReport report;
};

GeneratedLevels GenerateLevels(const GeneratorOptions& options);

// Reads back every file through the readers, checks that the files agree with
// each other (sequence lines name listed modes with library lines, library
// counts match the files, win rates match their file's class, the fallback
// library is there, every deliver file has its lines and its mode a layout)
// and proves every library and deliver level solvable again from the files
// alone. Then it plays a fresh player's main levels 1 to progressLevels in
// each experiment group through the game's own level creation: every level
// must be one of the proven boards and none may repeat the board of an earlier
// level. The problems found; none when all is well.
struct CheckReport {
    std::vector<std::string> problems;
    int sequenceLines = 0;
    int libraryLines = 0;
    int deliverLines = 0;
    int proven = 0;
    int progressLevels = 0;  // main levels played through, both groups together
};
CheckReport CheckLevelFiles(const std::vector<ContentFile>& files, int threads = 0,
                            const SolveLimits& limits = {},
                            int progressLevels = kCheckedProgressLevels);

}  // namespace levelgen
