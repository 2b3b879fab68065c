// level_tool: makes, checks and solves the game's level data.
//   level_tool generate --out DIR [--levels N] [--candidates N] [--threads N] [--modes 481,482]
//                       [--progress N]
//   level_tool check DIR [--threads N] [--progress N]
//   level_tool solve --mode M --seed S [--mask K] [--open-extra] [--max-nodes N]
//   level_tool solve --line "ID|MODE,SEED,RATE[,MASK]" [--mask K]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/level_text.h"
#include "tools/levels/level_generator.h"

namespace fs = std::filesystem;
using namespace levelgen;

namespace {

// Returns 2, the exit code for a wrong call. Commands return 1 when the call was fine but the work
// failed, and 0 on success.
int Usage() {
    std::fputs(
        "usage:\n"
        "  level_tool generate --out DIR [--levels N] [--candidates N] [--threads N]"
        " [--modes M,M] [--progress N]\n"
        "  level_tool check DIR [--threads N] [--progress N]\n"
        "  level_tool solve --mode M --seed S [--mask K] [--open-extra] [--max-nodes N]\n"
        "  level_tool solve --line \"ID|MODE,SEED,RATE[,MASK]\" [--mask K]\n",
        stderr);
    return 2;
}

// The command line after the command word. Option names are stored without their dashes, and
// values stay text until Number reads them.
struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    bool Has(const std::string& name) const { return options.contains(name); }
    std::string Get(const std::string& name, std::string fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
    // False (with a message) when the option is there but not a number.
    bool Number(const std::string& name, int& value) const {
        auto it = options.find(name);
        // An absent option counts as success and leaves the value alone, so callers put the
        // default in the variable first.
        if (it == options.end())
            return true;
        if (game::ReadWholeNumber(std::string_view(it->second), value))
            return true;
        std::fprintf(stderr, "--%s wants a whole number, not \"%s\"\n", name.c_str(),
                     it->second.c_str());
        return false;
    }
};

// Splits words into options and positionals: "check DIR --threads 4" gives the positional DIR and
// the option threads with value 4. Unknown option names are stored without complaint, and a
// repeated option keeps its last value.
Args Parse(int argc, char** argv, int from) {
    // Options that take no value must be listed here. Otherwise "--open-extra --mask 1" would take
    // "--mask" as the value of open-extra and leave 1 as a positional.
    static const char* const kFlags[] = {"open-extra"};
    Args args;
    for (int i = from; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            args.positional.push_back(a);
            continue;
        }
        a = a.substr(2);
        bool flag = false;
        for (const char* f : kFlags)
            flag = flag || a == f;
        // An option at the very end has no word to take and gets an empty value. In the other case
        // the next word is used up whatever it looks like, so negative numbers such as -1 can be
        // given.
        if (flag || i + 1 >= argc)
            args.options[a] = "";
        else
            args.options[a] = argv[++i];
    }
    return args;
}

// Writes to a neighbouring temporary file and renames it, so a failed write does not leave a
// half-written text under the final name.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    // The error code is not read here: if the folder could not be made, opening the temporary file
    // fails and the flush below reports it.
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        // Binary mode keeps line ends as they are in the text, so the bytes on disk are the same
        // on every platform. The enclosing block closes the stream before the rename, which
        // Windows needs.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

// The reverse of the layout Generate writes: the folder below the root becomes the bundle and the
// file name the asset name. A file at root/a/b/x.txt comes back as bundle "a/b" with name "x.txt".
std::vector<ContentFile> ReadTree(const fs::path& root) {
    std::vector<ContentFile> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const auto extension = it->path().extension();
        // Only the two text kinds are taken. A leftover "x.txt.tmp" has the extension ".tmp" and
        // is passed over.
        if (!it->is_regular_file() || (extension != ".txt" && extension != ".json"))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const fs::path relative = fs::relative(it->path(), root);
        // The generic form uses forward slashes on every platform, so bundle names read on Windows
        // match those read elsewhere.
        files.push_back(
            {relative.parent_path().generic_string(), relative.filename().string(), text.str()});
    }
    return files;
}

// The steady clock is not moved by changes to the system time, so a duration cannot come out
// negative.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Checks all arguments, makes the whole set in memory, writes it, then prints the report.
// Shortfalls are tested last, so the files are already on disk when the command returns 1 for
// them.
int Generate(const Args& args) {
    const std::string out = args.Get("out");
    if (out.empty())
        return Usage();
    GeneratorOptions options;
    // Each option that is not given keeps its default from GeneratorOptions. The first bad number
    // stops the chain, and Number has already printed the message.
    if (!args.Number("levels", options.levels) || !args.Number("candidates", options.candidates) ||
        !args.Number("threads", options.threads) ||
        !args.Number("progress", options.progressLevels))
        return 2;
    if (options.levels < 1 || options.candidates < 1) {
        std::fputs("--levels and --candidates must be at least 1\n", stderr);
        return 2;
    }
    for (auto part : game::SplitText(args.Get("modes"), ',')) {
        int mode = 0;
        if (part.empty())
            continue;
        // Being a number is not enough, FindMode must know the mode as well. One bad entry ends
        // the command before any seed is tried.
        if (!game::ReadWholeNumber(part, mode) || !FindMode(mode)) {
            std::fprintf(stderr, "not a shipped mode: %.*s\n", static_cast<int>(part.size()),
                         part.data());
            return 2;
        }
        options.modes.push_back(mode);
    }
    const auto start = std::chrono::steady_clock::now();
    const GeneratedLevels levels = GenerateLevels(options);
    for (const ContentFile& f : levels.files) {
        // The first file that cannot be written ends the command, and those written before it stay
        // in place.
        if (!WriteFile(fs::path(out) / f.bundle / f.name, f.text)) {
            std::fprintf(stderr, "cannot write %s/%s under %s\n", f.bundle.c_str(), f.name.c_str(),
                         out.c_str());
            return 1;
        }
    }
    const GeneratorReport& r = levels.report;
    std::printf("seeds tried %d, solved %d, unsolvable %d, gave up %d, kept %d\n", r.tried,
                r.solved, r.unsolvable, r.gaveUp, r.kept);
    std::printf("measured classes:");
    for (const auto& [rate, n] : r.classes)
        std::printf(" %d:%d", rate, n);
    std::printf("\nmain sequence rates:");
    for (const auto& [rate, n] : r.sequenceRates)
        std::printf(" %d:%d", rate, n);
    std::printf("\nmain levels off the curve: %d\n", r.sequenceOffTarget);
    std::printf("seeds left out as repeated boards: %d\n", r.duplicates);
    std::printf("deliver lines %d, levels without a solvable line %d\n", r.deliverLines,
                r.deliverFailures);
    std::printf("%zu files in %.1f s\n", levels.files.size(), Seconds(start));
    // Exit code 1 lets a calling script notice the gap even though the report above was printed in
    // full.
    if (r.deliverFailures > 0) {
        std::fputs("some deliver levels have no solvable line\n", stderr);
        return 1;
    }
    // Both sequences must reach the wanted length: with 1000 wanted, 1000 main levels and 940 for
    // the second group still fail.
    if (r.mainLevels < options.levels || r.groupTwoLevels < options.levels) {
        std::fprintf(stderr, "the libraries gave only %d and %d of the %d levels wanted\n",
                     r.mainLevels, r.groupTwoLevels, options.levels);
        return 1;
    }
    return 0;
}

int Check(const Args& args) {
    // Exactly one folder is wanted. A value such as the 4 in "--threads 4" belongs to its option
    // and does not count.
    if (args.positional.size() != 1)
        return Usage();
    int threads = 0;
    int progress = kCheckedProgressLevels;
    if (!args.Number("threads", threads) || !args.Number("progress", progress))
        return 2;
    const fs::path root = args.positional[0];
    // Tested first because ReadTree gives just an empty list for a folder it cannot open, which
    // would hide a mistyped path.
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "no folder %s\n", root.string().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const CheckReport report = CheckLevelFiles(ReadTree(root), threads, {}, progress);
    for (const std::string& p : report.problems)
        std::printf("problem: %s\n", p.c_str());
    std::printf(
        "%d sequence lines, %d library lines, %d deliver lines, %d proven solvable, "
        "%d main levels played through, %zu problems, %.1f s\n",
        report.sequenceLines, report.libraryLines, report.deliverLines, report.proven,
        report.progressLevels, report.problems.size(), Seconds(start));
    // Any problem makes the exit code 1, so the check can stop a build script.
    return report.problems.empty() ? 0 : 1;
}

// Solves a single board and takes it through the full chain: build the record, set up the game,
// search, replay, measure. Each stage needs the one before it, so the first that fails ends the
// command.
int SolveOne(const Args& args) {
    LibraryLine line;
    // -1 means that --mask was not given, which keeps it apart from an explicit mask 0.
    int sequenceMask = -1;
    int maxNodes = 2'000'000;
    if (!args.Number("mask", sequenceMask) || !args.Number("max-nodes", maxNodes))
        return 2;
    // A full line wins over --mode and --seed, which are then not read. Its own mask stays in the
    // line, and --mask changes only the mask passed as the sequence's.
    if (args.Has("line")) {
        const auto parsed = ParseLibraryLine(args.Get("line"));
        if (!parsed) {
            std::fprintf(stderr, "not a library line: %s\n", args.Get("line").c_str());
            return 2;
        }
        line = *parsed;
    } else {
        if (!args.Has("mode") || !args.Has("seed"))
            return Usage();
        if (!args.Number("mode", line.mode) || !args.Number("seed", line.seed))
            return 2;
        // Without a line, --mask sets both the line's mask and the sequence's, and both become 0
        // when it is absent.
        line.mask = sequenceMask < 0 ? 0 : sequenceMask;
    }
    // Falls back to the line's mask: a line with mask 2 and no --mask uses 2 for both, while
    // --mask 3 gives 2 and 3.
    if (sequenceMask < 0)
        sequenceMask = line.mask;
    const ModeDesign* design = FindMode(line.mode);
    if (!design) {
        std::fprintf(stderr, "mode %d is not shipped\n", line.mode);
        return 1;
    }
    // A mask the design has no layout for is passed on as a null pointer. The iterator must be
    // compared with end before it is used.
    const auto mask = design->masks.find(line.mask);
    const game::WaterLevelData level =
        BuildLibraryLevel(design->config(), line,
                          mask == design->masks.end() ? nullptr : &mask->second, sequenceMask);
    const auto playMode = static_cast<game::GamePlayMode>(line.mode);
    // The same value goes to SetupGame and to ReplayWins, so the replay starts from the board that
    // was searched.
    const bool open = args.Has("open-extra");
    game::WaterGame game;
    if (!SetupGame(game, level, playMode, open)) {
        std::fputs("the game refuses this level\n", stderr);
        return 1;
    }
    std::string error;
    // Converted here, not inside Solve, because the board is also needed for the printout and for
    // measuring the difficulty.
    const auto board = SolverBoard::FromGame(game, &error);
    if (!board) {
        std::fprintf(stderr, "not covered: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s seed %d mask %d, %d bottles\n%s", design->name.c_str(), line.seed, line.mask,
                board->BottleCount(), board->Dump(board->Start()).c_str());
    const auto start = std::chrono::steady_clock::now();
    SolveLimits limits;
    limits.maxNodes = maxNodes;
    const SolveResult result = Solve(*board, limits);
    std::printf("%s after %lld boards in %.3f s\n", SolveStatusName(result.status),
                static_cast<long long>(result.nodes), Seconds(start));
    // Unsolvable and gave up share exit code 1; the status line just printed tells them apart.
    if (result.status != SolveStatus::Solved)
        return 1;
    std::printf("%zu moves: %s\n", result.moves.size(), MovesText(result.moves).c_str());
    // The replay sets up a new game from the level record, so nothing from the search carries over
    // except the moves.
    if (!ReplayWins(level, playMode, result.moves, open, &error)) {
        std::printf("the game does not accept the solution: %s\n", error.c_str());
        return 1;
    }
    // Measured only once the game has accepted the solution, so a win rate is printed only for a
    // board confirmed as winnable.
    const Difficulty d = MeasureDifficulty(*board);
    std::printf("replayed by the game: won; casual win rate %.2f (class %d, budget %d moves)\n",
                d.winRate, d.rateClass, d.budget);
    return 0;
}

}  // namespace

// Word 1 names the command and Parse starts at word 2, after it. An unknown command ends like a
// missing one, with the usage text and code 2.
int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    const Args args = Parse(argc, argv, 2);
    if (command == "generate")
        return Generate(args);
    if (command == "check")
        return Check(args);
    if (command == "solve")
        return SolveOne(args);
    return Usage();
}
