/*
 * Builds a set of puzzle level files and checks such a set from its texts alone. On the building
 * side, GenerateLevels numbers candidate seeds per mode and mask, has EvaluateSeed deal, solve and
 * replay them in parallel, then files the winners by win-rate class. Thin files are dropped before
 * BuildSequence picks a mode, rate and mask per level, so a sequence refers just to files that get
 * written. On the checking side, CheckLevelFiles parses the texts again, cross-checks their keys
 * and counts, and solves the levels once more. Both sides let worker threads write to their own
 * slots and merge the results afterwards in a fixed order, so thread timing does not change the
 * order of the output.
 */
#include "tools/levels/level_generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <tuple>

#include "puzzle/game_modes.h"
#include "puzzle/level_text.h"

namespace levelgen {
namespace {

// Runs work(i) for i in [0, count) on up to `threads` threads.
template <typename Work>
void ParallelFor(int count, int threads, Work work) {
    // Zero or a negative number asks for one thread per hardware thread. hardware_concurrency()
    // may return 0 when it does not know, hence the floor of 1.
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More threads than items would find nothing to do. The inner max keeps at least one, even for
    // a count of 0.
    threads = std::min(threads, std::max(count, 1));
    // The atomic increment hands each index to exactly one thread, so work(i) may write to slot i
    // of a presized vector without a lock. Anything else that work changes needs its own
    // protection.
    std::atomic<int> next{0};
    auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    // The calling thread takes a share too, so one thread fewer is started, and with threads at 1
    // everything runs in the caller.
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    // The lambdas hold references to locals of this function, so the threads have to be joined
    // before it returns.
    for (auto& t : pool)
        t.join();
}

// The defaulted comparison orders by rate first and then by mask. That order decides how a mode's
// files follow one another and how its level ids are numbered.
struct FileKey {
    int rate = 0;
    int mask = 0;
    auto operator<=>(const FileKey&) const = default;
};

// Usable lines of one mode, grouped by the file they go to. The design is not owned; it points
// into the list from ShippedModes().
struct ModeLibrary {
    const ModeDesign* design = nullptr;
    std::map<FileKey, std::vector<LibraryLine>> files;
};

// The mask layouts a sequence may use from a level on.
int FirstLevelOfMask(int mask) {
    // Indexed by mask id: mask 0 is open from level 1, mask 3 from level 70. Ids outside 0 to 8
    // get a level of about a billion, which keeps them out of a sequence.
    static constexpr int kFirst[] = {1, 25, 40, 70, 110, 150, 200, 250, 300};
    return mask >= 0 && mask < 9 ? kFirst[mask] : 1 << 30;
}

// One choice for a sequence level. The order of the members matters: candidates are walked by
// mode, then rate, then mask, and the first of equal scores wins.
struct SeqKey {
    int mode;
    int rate;
    int mask;
    auto operator<=>(const SeqKey&) const = default;
};

// Greedy choice, one level at a time: among the keys with enough lines left, the lowest score wins
// and its lines are set aside at once. Earlier picks are not reconsidered, so the result may be
// shorter than options.levels when the lines run out.
std::vector<SequenceLine> BuildSequence(const std::vector<ModeLibrary>& libraries,
                                        const GeneratorOptions& options, bool groupTwo,
                                        GeneratorReport* report) {
    const int levels = options.levels;
    // Lines left per key: each play of a key takes its next line, so a key may
    // serve only as many plays as it has lines, circle replays counted.
    std::map<SeqKey, int> room;
    std::map<int, const ModeDesign*> designs;
    for (const ModeLibrary& lib : libraries) {
        designs[lib.design->mode] = lib.design;
        for (const auto& [key, lines] : lib.files)
            room[{lib.design->mode, key.rate, key.mask}] = static_cast<int>(lines.size());
    }
    std::vector<SequenceLine> sequence;
    // Families of the last four picks, newest at the back.
    std::vector<int> recentFamilies;
    std::map<int, int> modeUses;
    for (int level = 1; level <= levels; ++level) {
        const int target = TargetRate(level, groupTwo);
        // A level inside the circle comes round again, and each time it uses up another line of
        // its key.
        const int plays =
            PlaysOfSequenceLevel(level, levels, options.circleStart, options.progressLevels);
        const SeqKey* best = nullptr;
        double bestScore = 0;
        for (const auto& [key, left] : room) {
            // A key must cover the replays as well as the first play, otherwise the player would
            // run out of fresh lines in a later round.
            if (left < plays)
                continue;
            const ModeDesign* d = designs[key.mode];
            if (d->firstLevel > level || FirstLevelOfMask(key.mask) > level)
                continue;
            // Distance from the target rate dominates: one step of 5 costs 20 points, more than
            // the largest penalty for a repeated family.
            double score = std::abs(key.rate - target) * 4.0;
            const auto recent =
                std::find(recentFamilies.rbegin(), recentFamilies.rend(), d->family);
            // Searching from the back finds the latest use. A family used on the previous level
            // costs 12 points, then 10, 8 and 6 for the ones before it.
            if (recent != recentFamilies.rend())
                score += 12.0 - 2.0 * static_cast<double>(recent - recentFamilies.rbegin());
            // A small push towards modes used less so far; twenty earlier uses add up to one
            // point.
            score += modeUses[key.mode] * 0.05;
            // Newer and larger boards as the player grows.
            score -= d->variant * std::min(1.0, level / 200.0) * 1.5;
            // Masked boards pay 3 points except on levels divisible by three, so they tend to
            // gather there without being forced.
            if (key.mask != 0 && level % 3 != 0)
                score += 3.0;
            // The strict comparison keeps the earlier key on a tie, which makes the sequence
            // repeatable. The pointer stays valid because the loop adds no keys to room and map
            // nodes do not move.
            if (!best || score < bestScore) {
                best = &key;
                bestScore = score;
            }
        }
        // No open key has enough lines left. The sequence ends here, and the caller takes the
        // circle's end from its real length.
        if (!best)
            break;
        sequence.push_back({best->mode, best->rate, best->mask});
        // Takes the lines for the replays now, so later levels cannot claim them.
        room[*best] -= plays;
        modeUses[best->mode] += 1;
        recentFamilies.push_back(designs[best->mode]->family);
        if (recentFamilies.size() > 4)
            recentFamilies.erase(recentFamilies.begin());
        // The caller passes a report for the main sequence and null for group two, so these
        // figures describe the main one.
        if (report) {
            report->sequenceRates[best->rate] += 1;
            if (best->rate != target)
                report->sequenceOffTarget += 1;
        }
    }
    return sequence;
}

// Cuts the sequence into files of kLevelsPerSequenceFile lines, with a shorter last one if it does
// not divide evenly. An empty sequence still yields the circle and index files.
void AddSequenceBundle(std::vector<ContentFile>& files, std::string_view bundle,
                       const std::vector<SequenceLine>& sequence, const CircleInfo& circle,
                       const game::SpecialResInfo& index) {
    for (size_t first = 0; first < sequence.size(); first += kLevelsPerSequenceFile) {
        std::vector<std::string> lines;
        for (size_t i = first; i < std::min(sequence.size(), first + kLevelsPerSequenceFile); ++i)
            lines.push_back(SequenceLineText(sequence[i]));
        // File names carry the number of their first level, counted from 1, while first is an
        // index from 0. CheckLevelFiles steps through the same numbers.
        files.push_back({std::string(bundle), SequenceFileName(static_cast<int>(first) + 1),
                         LevelListText(lines)});
    }
    files.push_back({std::string(bundle), std::string(kCircleFile), CircleInfoText(circle)});
    files.push_back({std::string(bundle), std::string(kResInfoFile), ResInfoText(index)});
}

// Makes the lines of the deliver files in parallel in one flat vector, then joins them to texts in
// file and line order.
void AddDeliverFiles(GeneratedLevels& out, const GeneratorOptions& options) {
    const std::vector<int>& ids = DeliverFileIds();
    const int files = static_cast<int>(ids.size());
    std::vector<std::optional<DeliverLine>> lines(files * kDeliverLinesPerFile);
    ParallelFor(static_cast<int>(lines.size()), options.threads, [&](int i) {
        // Slot i belongs to file i / kDeliverLinesPerFile and, within it, to line i %
        // kDeliverLinesPerFile; the loop below goes back from file and line to the same slot.
        const int file = i / kDeliverLinesPerFile;
        const int line = i % kDeliverLinesPerFile;
        lines[i] = MakeDeliverLine(DeliverLevelNumber(file, line), ids[file], line, options.limits);
    });
    for (int file = 0; file < files; ++file) {
        std::string text;
        for (int line = 0; line < kDeliverLinesPerFile; ++line) {
            const auto& made = lines[file * kDeliverLinesPerFile + line];
            // A line that could not be made is left out and counted. Its file then comes out
            // short, which CheckLevelFiles reports as a wrong line count.
            if (!made) {
                out.report.deliverFailures += 1;
                continue;
            }
            text += DeliverLineText(*made) + "\n";
            out.report.deliverLines += 1;
        }
        out.files.push_back({std::string(kDeliverLevelBundle), DeliverFileName(ids[file]), text});
    }
    out.files.push_back({std::string(kDeliverLayoutBundle), std::string(kDeliverLayoutAsset),
                         DeliverLayoutsText(ShippedDeliverLayouts())});
}

}  // namespace

// Repeatable pseudo-random seed for the n-th candidate of a mode. The mode fills the upper half
// and n the lower, and the shift and multiply steps can be undone, so different pairs with n from
// 0 up stay different in 64 bits. Just the final cut to 31 bits, which keeps the seed
// non-negative, can make two of them meet.
int CandidateSeed(int mode, int n) {
    uint64_t x = (static_cast<uint64_t>(mode) << 32) ^ static_cast<uint64_t>(n) ^ 0x5eed5eedULL;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<int>(x & 0x7fffffff);
}

// Gives each mask its own stretch of candidate numbers: mask 2 with n = 5 becomes 5 + 2 * 1048576
// = 2097157. This relies on n staying below 1048576 and on mask ids below 2048, as the sum must
// fit an int.
int CandidateSeed(int mode, int mask, int n) {
    // Far more seeds than any mask layout is ever given, so the ranges never meet.
    constexpr int kSeedsPerMask = 1 << 20;
    return CandidateSeed(mode, n + mask * kSeedsPerMask);
}

// Counts how often a level is played until progressLevels, when the levels from circleStart to the
// end repeat. With 100 levels, a start at 41 and progress to 250, the circle is 60 long. Level 50
// is then played 1 + 200 / 60 = 4 times, at 50, 110, 170 and 230.
int PlaysOfSequenceLevel(int level, int levels, int circleStart, int progressLevels) {
    // The inner max keeps the upper bound of the clamp from falling below 1, which std::clamp does
    // not allow.
    const int start = std::clamp(circleStart, 1, std::max(levels, 1));
    const int circle = levels - start + 1;
    if (level > progressLevels)
        return 1;  // still wanted once, should the player get this far
    // Levels before the circle are played once. With levels at 0 the circle is empty, and leaving
    // here avoids a division by zero.
    if (level < start || circle <= 0)
        return 1;
    return 1 + (progressLevels - level) / circle;
}

// Wanted win rate in percent. The base falls in straight pieces from 95 at level 10 to 60 at 100,
// 45 at 400 and 35 from 1000 on, and is then shifted by the level's place in its ten. Level 50 has
// a base of about 79.4; minus 20 and rounded to a multiple of 5, that gives 60. For group two it
// is minus 10 and plus 10, so 80.
int TargetRate(int level, bool groupTwo) {
    if (level <= 3)
        return 100;
    double base;
    if (level <= 10)
        base = 95;
    else if (level <= 100)
        base = 95 - 35.0 * (level - 10) / 90.0;
    else if (level <= 400)
        base = 60 - 15.0 * (level - 100) / 300.0;
    else
        base = 45 - 10.0 * std::min(1.0, (level - 400) / 600.0);
    // Multiples of ten are tested first because they are multiples of five too. The level right
    // after such a hard one gets easier by 15.
    if (level % 10 == 0)
        base -= groupTwo ? 10 : 20;
    else if (level % 5 == 0)
        base -= groupTwo ? 5 : 10;
    else if (level % 10 == 1 && level > 10)
        base += 15;
    if (groupTwo)
        base += 10;
    const int rate = static_cast<int>(std::lround(base / 5.0)) * 5;
    // The bonuses can push past 100: level 11 comes to about 109.6, rounds to 110 and is cut to
    // 100.
    return std::clamp(rate, 5, 100);
}

// Both the seed trials and CheckLevelFiles build their boards through BuildLibraryLevel, so a seed
// found here can be dealt again from its written line.
game::WaterLevelData MakeLevel(const ModeDesign& design, int levelId, int seed, int mask,
                               float winRate) {
    LibraryLine line{levelId, design.mode, seed, winRate, mask};
    // A mask id with no layout in the design still goes on as a number, with a null layout beside
    // it.
    const auto it = design.masks.find(mask);
    return BuildLibraryLevel(design.config(), line,
                             it == design.masks.end() ? nullptr : &it->second, mask);
}

// Deals the seed, solves it on the solver's own board, then plays the moves in the real game. A
// failed step returns early with its status, and the later fields keep their defaults.
SeedVerdict EvaluateSeed(const ModeDesign& design, int seed, int mask,
                         const GeneratorOptions& options) {
    SeedVerdict verdict;
    // Level id and win rate are not known yet; the rate is what gets measured below, and the id is
    // given once the files are settled.
    const game::WaterLevelData level = MakeLevel(design, 0, seed, mask, 0.0f);
    const auto playMode = static_cast<game::GamePlayMode>(design.mode);
    game::WaterGame game;
    if (!SetupGame(game, level, playMode)) {
        verdict.status = SolveStatus::NotCovered;
        return verdict;
    }
    std::optional<SolverBoard> board = SolverBoard::FromGame(game);
    // The solver has no board for this game state, so the seed is reported in the same way as one
    // the game refuses.
    if (!board) {
        verdict.status = SolveStatus::NotCovered;
        return verdict;
    }
    const SolveResult result = Solve(*board, options.limits);
    verdict.status = result.status;
    verdict.nodes = result.nodes;
    verdict.solutionMoves = static_cast<int>(result.moves.size());
    if (result.status != SolveStatus::Solved)
        return verdict;
    // Guards against the solver and the game disagreeing about a rule: a solution counts once the
    // game accepts it.
    verdict.replayed = ReplayWins(level, playMode, result.moves);
    verdict.board = BoardColours(game);
    // Measuring is left out when the replay failed; the filing step turns such seeds away before
    // it looks at the difficulty.
    if (verdict.replayed)
        verdict.difficulty = MeasureDifficulty(*board, options.player);
    return verdict;
}

// Works in strict stages: try seeds, file them, top up required files, drop thin ones, number the
// lines, write the libraries, then build the sequences on what is left.
GeneratedLevels GenerateLevels(const GeneratorOptions& options) {
    GeneratedLevels out;
    std::vector<const ModeDesign*> designs;
    for (const ModeDesign& d : ShippedModes()) {
        // An empty mode list means every shipped mode.
        if (options.modes.empty() ||
            std::find(options.modes.begin(), options.modes.end(), d.mode) != options.modes.end())
            designs.push_back(&d);
    }

    // A candidate still to be tried. Here n is the running number given to CandidateSeed, not the
    // seed itself.
    struct Task {
        const ModeDesign* design;
        int mask;
        int n;
    };
    std::vector<Task> tasks;
    for (const ModeDesign* d : designs) {
        for (int mask : d->maskIds()) {
            for (int n = 0; n < options.candidates; ++n)
                tasks.push_back({d, mask, n});
        }
    }
    // Verdicts come back at the index of their task, whichever thread finished first.
    auto evaluate = [&](const std::vector<Task>& batch) {
        std::vector<SeedVerdict> verdicts(batch.size());
        ParallelFor(static_cast<int>(batch.size()), options.threads, [&](int i) {
            const Task& t = batch[i];
            verdicts[i] = EvaluateSeed(*t.design, CandidateSeed(t.design->mode, t.mask, t.n),
                                       t.mask, options);
        });
        return verdicts;
    };

    // Filed in the order the seeds were tried, so threads change nothing.
    std::vector<ModeLibrary> libraries;
    // Holds indexes rather than pointers, since libraries grows while seeds are filed and may move
    // its elements.
    std::map<int, size_t> libraryOf;
    // Shared by all modes and masks, so a colour deal is filed once in the whole set.
    std::set<std::string> filedBoards;
    // Counts a verdict in the report and files its line if it qualifies. It changes shared state
    // without a lock, so it runs after a batch is evaluated and not inside it.
    auto file = [&](const Task& t, const SeedVerdict& v, const FileKey* only) {
        GeneratorReport& r = out.report;
        r.tried += 1;
        if (v.status == SolveStatus::Unsolvable)
            r.unsolvable += 1;
        else if (v.status == SolveStatus::GaveUp)
            r.gaveUp += 1;
        // Seeds that were solved but not replayed, or not covered, show up in tried alone.
        if (v.status != SolveStatus::Solved || !v.replayed)
            return;
        r.solved += 1;
        r.classes[v.difficulty.rateClass] += 1;
        // Class 0 shares its library key with class 100; boards nearly nobody
        // wins are not shipped anyway.
        const FileKey key{v.difficulty.rateClass, t.mask};
        // During a top-up, boards that land in another class are counted as solved but not filed.
        if (key.rate == 0 || (only && key != *only))
            return;
        if (!libraryOf.contains(t.design->mode)) {
            libraryOf[t.design->mode] = libraries.size();
            libraries.push_back({t.design, {}});
        }
        auto& lines = libraries[libraryOf[t.design->mode]].files[key];
        // Tested before the board is remembered, so a surplus board does not make a later seed
        // look like a duplicate.
        if (static_cast<int>(lines.size()) >= options.linesPerFile)
            return;
        // Two seeds may deal the same colours; a player would meet that board twice.
        if (!filedBoards.insert(v.board).second) {
            r.duplicates += 1;
            return;
        }
        LibraryLine line;
        line.mode = t.design->mode;
        line.seed = CandidateSeed(t.design->mode, t.mask, t.n);
        // CheckLevelFiles works out the class again from the written rate and compares it with the
        // file's, so the class is passed along with the measured value.
        line.winRate = WrittenWinRate(v.difficulty.winRate, key.rate);
        line.mask = t.mask;
        lines.push_back(line);
    };
    const std::vector<SeedVerdict> verdicts = evaluate(tasks);
    for (size_t i = 0; i < tasks.size(); ++i)
        file(tasks[i], verdicts[i], nullptr);

    // Libraries the game relies on get more seeds until they are full enough.
    for (const SequenceLine& need : options.required) {
        // Compared by address with the chosen designs, so a mode left out through options.modes
        // gets no extra seeds.
        const ModeDesign* d = FindMode(need.mode);
        if (!d || std::find(designs.begin(), designs.end(), d) == designs.end())
            continue;
        const FileKey key{need.rate, need.mask};
        // Looks up with find so that asking does not create an empty library or file.
        auto count = [&] {
            auto lib = libraryOf.find(need.mode);
            if (lib == libraryOf.end())
                return 0;
            auto it = libraries[lib->second].files.find(key);
            return it == libraries[lib->second].files.end() ? 0
                                                            : static_cast<int>(it->second.size());
        };
        constexpr int kBatch = 256;
        // Goes on where the first pass stopped, as numbers below options.candidates were tried
        // already. It gives up after 64 batches, or 16384 seeds. The count is checked between
        // batches, so a file may end above the minimum, up to linesPerFile.
        for (int n = options.candidates;
             count() < options.minLinesPerFile && n < options.candidates + 64 * kBatch;
             n += kBatch) {
            std::vector<Task> batch;
            for (int k = 0; k < kBatch; ++k)
                batch.push_back({d, need.mask, n + k});
            const std::vector<SeedVerdict> more = evaluate(batch);
            for (size_t i = 0; i < batch.size(); ++i)
                file(batch[i], more[i], &key);
        }
    }
    for (ModeLibrary& lib : libraries) {
        // Dropping comes before numbering, so the ids of the remaining lines have no gaps.
        std::erase_if(lib.files, [&](const auto& entry) {
            return static_cast<int>(entry.second.size()) < options.minLinesPerFile;
        });
        int id = 0;
        // Ids run on across a mode's files in key order: mode 481 starts at 4810000. They stay
        // distinct between modes as long as a mode keeps no more than 10000 lines.
        for (auto& [key, lines] : lib.files) {
            for (LibraryLine& line : lines)
                line.levelId = lib.design->mode * 10000 + id++;
            out.report.kept += static_cast<int>(lines.size());
        }
    }
    // This shifts the elements, so the indexes in libraryOf must not be used from here on.
    std::erase_if(libraries, [](const ModeLibrary& lib) { return lib.files.empty(); });

    game::SpecialResInfo index;
    for (const ModeLibrary& lib : libraries) {
        const ModeDesign& d = *lib.design;
        const std::string bundle = LibraryBundleId(d.mode);
        std::vector<game::Pair> counts;
        for (const auto& [key, lines] : lib.files) {
            std::vector<std::string> texts;
            for (const LibraryLine& line : lines)
                texts.push_back(LibraryLineText(line));
            out.files.push_back(
                {bundle, LibraryFileName(key.rate, key.mask), LevelListText(texts)});
            // These counts become lib_info, which the checker compares with the real number of
            // lines per file.
            counts.push_back(
                {LibraryKey(d.mode, key.rate, key.mask), static_cast<int>(lines.size())});
        }
        out.files.push_back({bundle, std::string(kLibInfoFile), LibraryInfoText(counts)});
        out.files.push_back({bundle, LayoutFileName(d.mode), LayoutConfigText(d.layout)});
        // Writes the design's mask layouts in full, including those that no kept file uses.
        for (const auto& [id, mask] : d.masks)
            out.files.push_back({bundle, MaskLayoutFileName(id), MaskLayoutText(mask)});
        // The two lists run in parallel: entry i of pzIds belongs to entry i of modes.
        index.modes.push_back(d.mode);
        index.pzIds.push_back(PackPuzzleIds(ModePuzzleIds(d)));
    }

    // Both sequences draw on the same libraries, but each counts its remaining lines from the full
    // stock, so they may use the same keys.
    const std::vector<SequenceLine> main = BuildSequence(libraries, options, false, &out.report);
    const std::vector<SequenceLine> second = BuildSequence(libraries, options, true, nullptr);
    out.report.mainLevels = static_cast<int>(main.size());
    out.report.groupTwoLevels = static_cast<int>(second.size());
    const int end = static_cast<int>(main.size());
    // Both ends are inclusive. A sequence that came out shorter than circleStart repeats its last
    // level: start 400 with 300 levels gives 300 to 300.
    const CircleInfo circle{std::min(options.circleStart, std::max(end, 1)), end};
    AddSequenceBundle(out.files, kSequenceBundle, main, circle, index);
    const int endTwo = static_cast<int>(second.size());
    AddSequenceBundle(out.files, kSequenceBundleB, second,
                      {std::min(options.circleStart, std::max(endTwo, 1)), endTwo}, index);
    if (options.deliver)
        AddDeliverFiles(out, options);
    return out;
}

// Collects problems instead of stopping at the first, so one run shows as much as it can. Parsing
// and cross-checks come first, and the slow solving runs at the end on the lines gathered by then.
CheckReport CheckLevelFiles(const std::vector<ContentFile>& files, int threads,
                            const SolveLimits& limits, int progressLevels) {
    CheckReport report;
    auto problem = [&report](std::string text) { report.problems.push_back(std::move(text)); };
    // Points at the texts in files without copying them. If a bundle and name occur twice, the
    // later entry is used.
    std::map<std::pair<std::string, std::string>, const std::string*> byName;
    for (const ContentFile& f : files)
        byName[{f.bundle, f.name}] = &f.text;
    auto find = [&](const std::string& bundle, const std::string& name) -> const std::string* {
        auto it = byName.find({bundle, name});
        return it == byName.end() ? nullptr : it->second;
    };

    // Every mode bundle: layout, masks, library counts and the lines themselves.
    struct Proof {
        game::SpecialLayoutConfig layout;
        LibraryLine line;
        std::optional<game::MaskLayout> mask;
        // The mask id from the file's key, used to build the board in place of the one written in
        // the line.
        int fileMask = 0;
        std::string where;
    };
    std::vector<Proof> proofs;
    std::map<int, std::map<int, int>> libraryCounts;  // mode to key to lines
    std::set<int> modesWithLayout;
    // A set, because a bundle has many files but is to be checked once.
    std::set<std::string> modeBundles;
    for (const ContentFile& f : files) {
        if (f.bundle.starts_with("remote/pathlevellibrary/mode_"))
            modeBundles.insert(f.bundle);
    }
    for (const std::string& bundle : modeBundles) {
        int mode = 0;
        // 29 is the length of the prefix tested above; what follows has to be the mode number.
        if (!game::ReadWholeNumber(std::string_view(bundle).substr(29), mode)) {
            problem(bundle + ": no mode number in the bundle id");
            continue;
        }
        const std::string* layoutText = find(bundle, LayoutFileName(mode));
        const auto layout = layoutText ? ReadLayoutConfig(*layoutText) : std::nullopt;
        if (!layout) {
            problem(bundle + ": no readable " + LayoutFileName(mode));
            continue;
        }
        if (layout->mode != mode)
            problem(bundle + ": layout names mode " + std::to_string(layout->mode));
        // Each board place needs both an x and a y position.
        const int places = BoardCount(layout->modeConfig);
        if (static_cast<int>(layout->layoutInfo.xPoses.size()) != places ||
            static_cast<int>(layout->layoutInfo.yPoses.size()) != places)
            problem(bundle + ": layout positions do not cover the " + std::to_string(places) +
                    " board places");
        // Noted before lib_info is read, so the res_info check further down depends on the layout
        // alone.
        modesWithLayout.insert(mode);
        const std::string* infoText = find(bundle, std::string(kLibInfoFile));
        const auto info = infoText ? ReadLibraryInfo(*infoText) : std::nullopt;
        if (!info) {
            problem(bundle + ": no readable lib_info.txt");
            continue;
        }
        libraryCounts[mode] = *info;
        for (const auto& [key, count] : *info) {
            // Takes a key apart as 300000 + mask * 1000000 + mode * 100 + rate. Key 2348180 gives
            // mask 2, leaving 48180, which is mode 481 at rate 80. This works while mode numbers
            // stay below 10000.
            const int mask = (key - 300000) / 1000000;
            const int rate = (key - 300000 - mask * 1000000) % 100;
            const int keyMode = (key - 300000 - mask * 1000000) / 100;
            // Rate 100 shares its key with rate 0; its file is 100.txt.
            const int fileRate = rate == 0 ? 100 : rate;
            if (keyMode != mode)
                problem(bundle + ": key " + std::to_string(key) + " is of another mode");
            std::string name = LibraryFileName(fileRate, mask);
            const std::string* text = find(bundle, name);
            // A key ending in 00 may also mean the file for rate 0, so that name is tried when
            // there is no file for 100. Messages below then use the name tried last.
            if (!text && rate == 0) {
                name = LibraryFileName(0, mask);
                text = find(bundle, name);
            }
            const auto lines = text ? ReadLevelList(*text) : std::nullopt;
            if (!lines) {
                problem(bundle + ": no readable " + name);
                continue;
            }
            if (static_cast<int>(lines->size()) != count)
                problem(bundle + "/" + name + ": " + std::to_string(lines->size()) +
                        " lines, lib_info says " + std::to_string(count));
            std::optional<game::MaskLayout> maskLayout;
            // Multi-high modes have no mask layout file to look for; their mask id goes to the
            // level builder as a plain number.
            if (mask != 0 && !layout->modeConfig.isMultiHigh) {
                const std::string* maskText = find(bundle, MaskLayoutFileName(mask));
                maskLayout = maskText ? ReadMaskLayout(*maskText) : std::nullopt;
                if (!maskLayout)
                    problem(bundle + ": no readable " + MaskLayoutFileName(mask));
            }
            for (const std::string& text : *lines) {
                const auto line = ParseLibraryLine(text);
                const std::string where = bundle + "/" + name + " \"" + text + "\"";
                if (!line) {
                    problem(where + ": not a library line");
                    continue;
                }
                if (line->mode != mode)
                    problem(where + ": another mode");
                // The remainder folds class 100 to 0, matching the rate taken from the key.
                if (WinRateClass(line->winRate) % 100 != rate)
                    problem(where + ": win rate outside the file's class");
                if (line->mask != mask)
                    problem(where + ": mask id differs from the file's");
                report.libraryLines += 1;
                // Lines with a wrong mode, rate or mask are reported above and still solved later,
                // so their boards are checked as well.
                proofs.push_back({*layout, *line, maskLayout, mask, where});
            }
        }
    }

    // The sequences and their resource indexes.
    for (std::string_view bundleView : {kSequenceBundle, kSequenceBundleB}) {
        const std::string bundle(bundleView);
        const std::string* indexText = find(bundle, std::string(kResInfoFile));
        const auto index = indexText ? ReadResInfo(*indexText) : std::nullopt;
        // The lists are read side by side, so unequal lengths make the index unusable.
        if (!index || index->modes.size() != index->pzIds.size()) {
            problem(bundle + ": no readable res_info.txt with a bottle kind per mode");
            continue;
        }
        const std::set<int> listed(index->modes.begin(), index->modes.end());
        for (int mode : listed) {
            if (!modesWithLayout.contains(mode))
                problem(bundle + ": res_info lists mode " + std::to_string(mode) +
                        " without its layout");
        }
        const std::string* circleText = find(bundle, std::string(kCircleFile));
        const auto circle = circleText ? ReadCircleInfo(*circleText) : std::nullopt;
        if (!circle) {
            problem(bundle + ": no readable circle_info.txt");
            continue;
        }
        int levels = 0;
        // Follows the file names by their first level until one is absent, unreadable or shorter
        // than a full file; a short file marks the end of the sequence.
        for (int first = 1;; first += kLevelsPerSequenceFile) {
            const std::string* text = find(bundle, SequenceFileName(first));
            if (!text)
                break;
            const auto lines = ReadLevelList(*text);
            if (!lines) {
                problem(bundle + "/" + SequenceFileName(first) + ": not a level list");
                break;
            }
            for (const std::string& t : *lines) {
                // Counted before parsing, so an unreadable line does not shift the level numbers
                // in later messages.
                ++levels;
                const auto line = ParseSequenceLine(t);
                const std::string where = bundle + " level " + std::to_string(levels);
                if (!line) {
                    problem(where + ": not a sequence line");
                    continue;
                }
                if (!game::GamePlayConst::IsSpecialLayoutMode(
                        static_cast<game::GamePlayMode>(line->mode)))
                    problem(where + ": not a special-layout mode");
                if (!listed.contains(line->mode))
                    problem(where + ": mode not in res_info");
                if (line->rate % 5 != 0)
                    problem(where + ": rate not a multiple of 5");
                auto counts = libraryCounts.find(line->mode);
                const int key = LibraryKey(line->mode, line->rate, line->mask);
                // The subscript adds a zero for an unknown key, which reads as no lines.
                if (counts == libraryCounts.end() || counts->second[key] <= 0)
                    problem(where + ": no library lines for " + t);
            }
            if (static_cast<int>(lines->size()) < kLevelsPerSequenceFile)
                break;
        }
        report.sequenceLines += levels;
        if (levels == 0)
            problem(bundle + ": no sequence");
        // The circle must lie within levels 1 to the last, with its start no later than its end.
        if (circle->startCircleLevel < 1 || circle->startCircleLevel > circle->endCircleLevel ||
            circle->endCircleLevel > levels)
            problem(bundle + ": circle " + std::to_string(circle->startCircleLevel) + " to " +
                    std::to_string(circle->endCircleLevel) + " is not inside the sequence");
    }
    if (libraryCounts[481][LibraryKey(481, 80, 0)] <= 0)
        problem("the last fallback, mode 481 at rate 80 without mask, has no lines");

    // Deliver files, when the set has them.
    std::vector<std::pair<DeliverLine, std::string>> deliverProofs;
    std::vector<game::DeliverLayoutConfig> deliverLayouts;
    const std::string* deliverLayoutText =
        find(std::string(kDeliverLayoutBundle), std::string(kDeliverLayoutAsset));
    // A set without deliver files is accepted, but a single one of them, or the layout file alone,
    // makes the full group expected.
    bool anyDeliver = deliverLayoutText != nullptr;
    for (int id : DeliverFileIds())
        anyDeliver = anyDeliver || find(std::string(kDeliverLevelBundle), DeliverFileName(id));
    if (anyDeliver) {
        const auto layouts =
            deliverLayoutText ? ReadDeliverLayouts(*deliverLayoutText) : std::nullopt;
        if (!layouts)
            problem("no readable deliver layout file");
        else
            deliverLayouts = *layouts;
        for (int id : DeliverFileIds()) {
            const std::string name = DeliverFileName(id);
            const std::string* text = find(std::string(kDeliverLevelBundle), name);
            if (!text) {
                problem("no deliver file " + name);
                continue;
            }
            int count = 0;
            for (auto row : game::SplitText(*text, '\n')) {
                // The generator ends each row with a newline, so splitting leaves an empty piece
                // at the end that is not a line.
                if (row.empty())
                    continue;
                // Unreadable rows count here too, since the total is compared with the fixed
                // number per file; report.deliverLines takes in the readable ones.
                ++count;
                const auto line = ParseDeliverLine(row);
                const std::string where = name + " line " + std::to_string(count);
                if (!line)
                    problem(where + ": not a deliver line");
                else
                    deliverProofs.emplace_back(*line, where);
            }
            if (count != kDeliverLinesPerFile)
                problem(name + ": " + std::to_string(count) + " lines, the game reads " +
                        std::to_string(kDeliverLinesPerFile));
        }
        report.deliverLines = static_cast<int>(deliverProofs.size());
    }

    // Every library level again, from the files alone.
    std::vector<std::string> failures(proofs.size());
    std::vector<std::string> provenBoards(proofs.size());
    ParallelFor(static_cast<int>(proofs.size()), threads, [&](int i) {
        const Proof& p = proofs[i];
        // Uses the layout and mask read from the files, not the shipped design, so a fault in the
        // written text shows up here.
        const game::WaterLevelData level =
            BuildLibraryLevel(p.layout.modeConfig, p.line, p.mask ? &*p.mask : nullptr, p.fileMask);
        const auto playMode = static_cast<game::GamePlayMode>(p.line.mode);
        game::WaterGame game;
        if (!SetupGame(game, level, playMode)) {
            failures[i] = p.where + ": the game refuses the level";
            return;
        }
        // The game may accept a board that has a different number of bottles than the layout has
        // places for.
        if (static_cast<int>(game.Bottles.size()) != BoardCount(p.layout.modeConfig)) {
            failures[i] = p.where + ": board size differs from the layout";
            return;
        }
        const SolveResult result = Solve(game, limits);
        std::string error;
        if (result.status != SolveStatus::Solved)
            failures[i] = p.where + ": " + SolveStatusName(result.status);
        else if (!ReplayWins(level, playMode, result.moves, false, &error))
            failures[i] = p.where + ": the game does not accept the solution: " + error;
        else
            provenBoards[i] = FullBoard(game);
    });
    std::set<std::string> proven;
    // Done in proof order on one thread, which keeps the problem list the same from run to run.
    for (size_t i = 0; i < failures.size(); ++i) {
        if (failures[i].empty()) {
            report.proven += 1;
            proven.insert(std::move(provenBoards[i]));
        } else {
            problem(std::move(failures[i]));
        }
    }

    // A fresh player's main levels in each group, as the game makes them.
    for (const auto& [group, bundle] :
         {std::pair{1, kSequenceBundle}, std::pair{2, kSequenceBundleB}}) {
        // A group without its circle file is passed over here; the sequence check above has
        // already reported it.
        if (!find(std::string(bundle), std::string(kCircleFile)) || progressLevels < 1)
            continue;
        // Starts afresh for each group, since a player belongs to one group and the same board in
        // both is no repeat.
        std::map<std::string, int> firstSeen;
        for (const ProgressLevel& l : PlayThrough(files, group, progressLevels)) {
            report.progressLevels += 1;
            const std::string where =
                "group " + std::to_string(group) + " level " + std::to_string(l.level);
            if (l.mode == 0) {
                problem(where + ": no level from the files");
                continue;
            }
            // Two different strings are used: fullBoard ties the level to a proven one, while
            // board is what repeats are judged by.
            if (!proven.contains(l.fullBoard))
                problem(where + ": the board is none of the proven ones");
            // emplace leaves an existing entry alone, so the message names the first level that
            // showed the board.
            const auto [seen, fresh] = firstSeen.emplace(l.board, l.level);
            if (!fresh)
                problem(where + " replays the board of level " + std::to_string(seen->second));
        }
    }
    std::vector<std::string> deliverFailures(deliverProofs.size());
    ParallelFor(static_cast<int>(deliverProofs.size()), threads, [&](int i) {
        std::string error;
        // If the layout file could not be read, the list passed here is empty; that problem has
        // been reported already.
        const SolveStatus status = ProveDeliverLine(deliverProofs[i].first, deliverLayouts, &error);
        if (status != SolveStatus::Solved)
            deliverFailures[i] =
                deliverProofs[i].second + ": " + SolveStatusName(status) + " " + error;
    });
    // Proven deliver lines add to the same total as the library lines.
    for (std::string& f : deliverFailures) {
        if (f.empty())
            report.proven += 1;
        else
            problem(std::move(f));
    }
    return report;
}

}  // namespace levelgen
