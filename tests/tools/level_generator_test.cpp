// The generator end to end on one small mode: what it writes reads back, the
// check finds nothing wrong, a written line builds the very board that was
// solved, and the output does not depend on the number of threads.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "puzzle/model_hooks.h"
#include "support/captured_log.h"
#include "tools/levels/level_generator.h"

namespace {

using namespace levelgen;

// Levels past 40 replay 21 to 40; a player is followed to level 60.
constexpr int kSmallProgress = 60;

// Only the thread count differs between callers. The rest must stay fixed, because one test
// compares the full output of two runs. A single mode and 60 candidates keep those runs small.
GeneratorOptions SmallOptions(int threads) {
    GeneratorOptions options;
    options.levels = 40;
    options.circleStart = 21;
    options.progressLevels = kSmallProgress;
    options.modes = {481};
    options.candidates = 60;
    options.linesPerFile = 12;
    options.minLinesPerFile = 1;
    options.threads = threads;
    return options;
}

// Returns a pointer into the given list, so it holds only while that list is alive and unchanged.
// Null means that no file has both the bundle and the name, which is an expected answer for rate
// classes without a library.
const std::string* Find(const std::vector<ContentFile>& files, std::string_view bundle,
                        std::string_view name) {
    for (const ContentFile& f : files) {
        if (f.bundle == bundle && f.name == name)
            return &f.text;
    }
    return nullptr;
}

// Generation runs once and its result is shared by the tests of this fixture. They must treat it
// as read-only: a test that damages files works on its own copy, otherwise the outcome would
// depend on test order.
class LevelGenerator : public ::testing::Test {
protected:
    // The hooks are reset before generating, so settings left by earlier tests cannot shape the
    // shared files. Three threads are used here so that a later run with one thread has something
    // different to be compared with.
    static void SetUpTestSuite() {
        game::ModelHooks::Reset();
        generated_ = new GeneratedLevels(GenerateLevels(SmallOptions(3)));
    }
    static void TearDownTestSuite() {
        delete generated_;
        generated_ = nullptr;
    }
    static GeneratedLevels* generated_;
    testing_support::CapturedLog log_;
};

// A static data member that is not inline needs this definition outside the class. It stays null
// until the suite is set up.
GeneratedLevels* LevelGenerator::generated_ = nullptr;

TEST_F(LevelGenerator, WritesWhatTheCheckAccepts) {
    const CheckReport report = CheckLevelFiles(generated_->files, 3, {}, kSmallProgress);
    // Each problem becomes a failure with its own text, which tells more than a count would.
    for (const std::string& p : report.problems)
        ADD_FAILURE() << p;
    // Two groups of 40 levels give 80 lines, and the player is followed through 60 levels in each
    // group, giving 120 below.
    EXPECT_EQ(report.sequenceLines, 80);  // both experiment groups
    EXPECT_EQ(report.progressLevels, 2 * kSmallProgress);
    EXPECT_GT(report.libraryLines, 0);
    // 62 deliver files of 50 lines each, 3100 in all. Together with the library lines they must
    // equal the proven count, so no line may pass without a solution.
    EXPECT_EQ(report.deliverLines, 62 * 50);
    EXPECT_EQ(generated_->report.deliverFailures, 0);
    EXPECT_EQ(report.proven, report.libraryLines + report.deliverLines);
    EXPECT_EQ(report.libraryLines, generated_->report.kept);
}

TEST_F(LevelGenerator, WrittenLineBuildsTheBoardThatWasSolved) {
    const ModeDesign& design = *FindMode(481);
    const std::string bundle = LibraryBundleId(481);
    // Layout and counts are read back from the generated texts instead of being taken from the
    // design, so a loss in writing or reading would change the board built below.
    const auto layout = ReadLayoutConfig(*Find(generated_->files, bundle, LayoutFileName(481)));
    const auto counts = ReadLibraryInfo(*Find(generated_->files, bundle, kLibInfoFile));
    ASSERT_TRUE(layout && counts);
    int compared = 0;
    for (const int mask : design.maskIds()) {
        for (int rate = 5; rate <= 100; rate += 5) {
            // A class for which no board was kept has no file and is skipped. The count after the
            // loops makes sure that enough files were really compared.
            const std::string* text = Find(generated_->files, bundle, LibraryFileName(rate, mask));
            if (!text)
                continue;
            const auto lines = ReadLevelList(*text);
            ASSERT_TRUE(lines);
            const auto line = ParseLibraryLine(lines->front());
            ASSERT_TRUE(line);
            std::optional<game::MaskLayout> maskLayout;
            // Without a mask there is no layout file to read, and the level is then built with a
            // null layout.
            if (mask != 0)
                maskLayout =
                    ReadMaskLayout(*Find(generated_->files, bundle, MaskLayoutFileName(mask)));
            // What the game will build from the shipped texts ...
            const game::WaterLevelData shipped = BuildLibraryLevel(
                layout->modeConfig, *line, maskLayout ? &*maskLayout : nullptr, mask);
            // ... and what the generator solved and measured.
            const game::WaterLevelData solved = MakeLevel(design, 0, line->seed, mask, 0.0f);
            game::WaterGame a, b;
            ASSERT_TRUE(SetupGame(a, shipped, game::GamePlayMode::Special_piggy));
            ASSERT_TRUE(SetupGame(b, solved, game::GamePlayMode::Special_piggy));
            // The counts must match before the loop, which uses the index of one board on the
            // other.
            ASSERT_EQ(a.Bottles.size(), b.Bottles.size());
            for (size_t i = 0; i < a.Bottles.size(); ++i) {
                EXPECT_EQ(engine::Json(a.Bottles[i]), engine::Json(b.Bottles[i]))
                    << LibraryFileName(rate, mask) << " bottle " << i;
            }
            // The shipped board is solved afresh, and the moves are then replayed from the level
            // data, so the win does not rest on the solver's word alone.
            const SolveResult result = Solve(a);
            ASSERT_EQ(result.status, SolveStatus::Solved);
            EXPECT_TRUE(ReplayWins(shipped, game::GamePlayMode::Special_piggy, result.moves));
            const auto board = SolverBoard::FromGame(a);
            // Both sides are taken modulo 100, as in the library key, so class 100 is compared as
            // 0 while 80 stays 80.
            EXPECT_EQ(MeasureDifficulty(*board).rateClass % 100, rate % 100);
            EXPECT_GT(counts->at(LibraryKey(481, rate, mask)), 0);
            ++compared;
        }
    }
    // Requires at least three compared files, since a run that skipped them all would otherwise
    // pass without testing anything.
    EXPECT_GT(compared, 2);
}

TEST_F(LevelGenerator, SameTextsWhateverTheThreads) {
    // The comparison goes by position, so threads may change neither the contents nor the order in
    // which files are listed.
    const GeneratedLevels single = GenerateLevels(SmallOptions(1));
    ASSERT_EQ(single.files.size(), generated_->files.size());
    for (size_t i = 0; i < single.files.size(); ++i) {
        EXPECT_EQ(single.files[i].bundle, generated_->files[i].bundle);
        EXPECT_EQ(single.files[i].name, generated_->files[i].name);
        EXPECT_EQ(single.files[i].text, generated_->files[i].text) << single.files[i].name;
    }
}

TEST_F(LevelGenerator, CheckFindsDamage) {
    std::vector<ContentFile> files = generated_->files;
    for (ContentFile& f : files) {
        // The index now claims 999 lines for one key and lists no other, which cannot agree with
        // the library files left as they were.
        if (f.name == kLibInfoFile)
            f.text = LibraryInfoText({{LibraryKey(481, 80, 0), 999}});
    }
    const CheckReport report = CheckLevelFiles(files, 3, {}, kSmallProgress);
    EXPECT_FALSE(report.problems.empty());
}

// Looks for a fragment because a problem's full text may also carry details such as level numbers.
bool HasProblem(const CheckReport& report, std::string_view text) {
    for (const std::string& p : report.problems) {
        if (p.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Files every check of their own accepts, yet a player would meet a board twice.
TEST_F(LevelGenerator, CheckPlaysThroughTheLevelsAsAPlayerMeetsThem) {
    struct Case {
        const char* name;
        int progress;
        std::function<void(std::vector<ContentFile>&)> damage;
        const char* found;
    };
    const std::vector<Case> cases = {
        {"a library line written twice", kSmallProgress,
         [](std::vector<ContentFile>& files) {
             for (ContentFile& f : files) {
                 auto lines = ReadLevelList(f.text);
                 if (!f.bundle.starts_with("remote/pathlevellibrary/") || !lines ||
                     lines->size() < 2)
                     continue;
                 (*lines)[1] = (*lines)[0];
                 f.text = LevelListText(*lines);
             }
         },
         "replays the board of level"},
        {"a player going on past what the libraries hold", 4 * kSmallProgress,
         [](std::vector<ContentFile>&) {}, "replays the board of level"},
    };
    // The second case damages nothing: following a player to level 240 instead of 60 is enough to
    // use up the boards of this small output, so the same problem must be reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContentFile> files = generated_->files;
        c.damage(files);
        const CheckReport report = CheckLevelFiles(files, 3, {}, c.progress);
        EXPECT_TRUE(HasProblem(report, c.found));
    }
}

TEST(SequencePlays, LevelsOfTheCircleArePlayedOncePerRound) {
    struct Case {
        // With 1000 levels and a circle from 201, a round is 800 levels long. Level 601 comes
        // again at 1401 and 2201, but 3001 lies past a progress of 3000, so it is played three
        // times. In the last case the start lies beyond the sequence, so level 40 alone repeats
        // from 40 to 100, which makes 61 plays.
        int level, levels, circleStart, progress, plays;
    } cases[] = {
        {200, 1000, 201, 3000, 1},  // before the circle
        {201, 1000, 201, 3000, 4},  // 201, 1001, 1801, 2601
        {600, 1000, 201, 3000, 4},  // 600, ..., 3000
        {601, 1000, 201, 3000, 3}, {1000, 1000, 201, 3000, 3},
        {500, 1000, 201, 1000, 1},  // a player who stops at the sequence's end
        {40, 40, 201, 100, 61},     // a circle of the last level alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaysOfSequenceLevel(c.level, c.levels, c.circleStart, c.progress), c.plays)
            << c.level << " of " << c.levels;
}

TEST(DeliverLevels, LinesLayoutsAndLevelNumbers) {
    const DeliverLine line{50010003, 4, "1_1_2,,3/5_3", "8#1-2-3$4-5", 2};
    // The text has a third field, always 0 in this example, that has no counterpart among the
    // values given above. The empty place between two commas in the bottles must survive the round
    // trip as well.
    EXPECT_EQ(DeliverLineText(line), "50010003|4|0|1_1_2,,3/5_3|8#1-2-3$4-5|2");
    EXPECT_EQ(ParseDeliverLine(DeliverLineText(line)), line);
    EXPECT_FALSE(ParseDeliverLine("1|4|0|1_1|8#1"));
    // Level 1 is line 0 of 5001levels.txt, level 63 line 1 of it, level 2 line 0 of 5016levels.txt.
    EXPECT_EQ(DeliverLevelNumber(0, 0), 1);
    EXPECT_EQ(DeliverLevelNumber(0, 1), 63);
    EXPECT_EQ(DeliverLevelNumber(1, 0), 2);
    EXPECT_EQ(DeliverFileName(DeliverFileIds()[1]), "5016levels.txt");
    const auto& layouts = ShippedDeliverLayouts();
    // Read by the game's reader and written again, the text comes back byte for byte.
    const std::string text = DeliverLayoutsText(layouts);
    const auto read = ReadDeliverLayouts(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(DeliverLayoutsText(*read), text);
    EXPECT_FALSE(ReadDeliverLayouts(R"({"conf":7})"));
    for (const game::DeliverLayoutConfig& d : layouts) {
        EXPECT_EQ(d.scale, 1.0f);
        EXPECT_EQ(d.rearrangedBottleIndexList.size(), d.layout.size());
        // Columns are 145 apart and start at -435, so x = 435 is (435 + 435) / 145 = 6, the last
        // one.
        for (const game::LayoutPoint& p : d.layout) {
            // Columns 0 to 6 of the deliver grid.
            EXPECT_GE((p.x + 435) / 145, 0.0f);
            EXPECT_LE((p.x + 435) / 145, 6.0f);
        }
    }
    // A line made for a level is proven again from its text alone.
    const auto made = MakeDeliverLine(63, 5001, 1);
    ASSERT_TRUE(made);
    // The id joins file and line as 5001 * 10000 + 1.
    EXPECT_EQ(made->levelId, 50010001);
    EXPECT_NE(made->bottles.find("/5"), std::string::npos);  // later levels hide units
    EXPECT_EQ(ProveDeliverLine(*made, layouts), SolveStatus::Solved);
}

// Target rates must be usable as library classes, hence multiples of five from 5 to 100. The
// second argument may only make a level easier or leave it equal. The closing comparison takes
// just levels 12 and 302, so the curve is free to go up again between neighbouring levels.
TEST(LearningCurve, StartsEasyAndStaysWithinTheClasses) {
    EXPECT_EQ(TargetRate(1, false), 100);
    for (int level = 1; level <= 2000; ++level) {
        for (bool two : {false, true}) {
            const int rate = TargetRate(level, two);
            EXPECT_EQ(rate % 5, 0);
            EXPECT_GE(rate, 5);
            EXPECT_LE(rate, 100);
            EXPECT_GE(TargetRate(level, true), TargetRate(level, false));
        }
    }
    // Ten levels later it is on the whole harder.
    EXPECT_GT(TargetRate(12, false), TargetRate(302, false));
}

TEST(Difficulty, SameBoardSameMeasure) {
    const ModeDesign& design = *FindMode(482);
    std::map<int, int> classes;
    for (int n = 0; n < 6; ++n) {
        const game::WaterLevelData level = MakeLevel(design, 0, CandidateSeed(482, n), 0, 0.0f);
        game::WaterGame game;
        ASSERT_TRUE(SetupGame(game, level, game::GamePlayMode::Special_piggy_A));
        const auto board = SolverBoard::FromGame(game);
        ASSERT_TRUE(board);
        const Difficulty first = MeasureDifficulty(*board);
        const Difficulty second = MeasureDifficulty(*board);
        // The doubles are compared exactly on purpose: measuring must depend on the board alone,
        // with no random state carried from one call to the next. The class must then follow from
        // the measured rate.
        EXPECT_EQ(first.winRate, second.winRate);
        EXPECT_EQ(first.rateClass, WinRateClass(static_cast<float>(first.winRate)));
        classes[first.rateClass] += 1;
    }
    // Seeds differ in how hard they are; that is what fills the classes.
    EXPECT_GT(classes.size(), 1u);
}

TEST(Difficulty, WonAndHopelessBoards) {
    // Two half-filled bottles of one colour: a pour in either direction completes a bottle and
    // wins, so no way of playing can lose.
    game::WaterGame easy;
    easy.Bottles = {game::BottleData(0, 0, 2, 2, {0}, false, {}, -1, false),
                    game::BottleData(1, 0, 2, 2, {0}, false, {}, -1, false)};
    easy.Bottles[1].index = 1;
    EXPECT_EQ(MeasureDifficulty(*SolverBoard::FromGame(easy)).winRate, 1.0);
    // Both bottles are full and mixed, so there is neither room nor a first move, and the rate is
    // exactly 0.
    game::WaterGame stuck;
    stuck.Bottles = {game::BottleData(0, 0, 2, 2, {0, 1}, false, {}, -1, false),
                     game::BottleData(1, 0, 2, 2, {1, 0}, false, {}, -1, false)};
    stuck.Bottles[1].index = 1;
    EXPECT_EQ(MeasureDifficulty(*SolverBoard::FromGame(stuck)).winRate, 0.0);
}

}  // namespace
