/*
 * Checks how the game's data and package folders are chosen and how the data folder is made.
 * Arguments go through parse_path_args into a PathArgs, which Paths::resolve combines with an
 * environment lookup; the tests pass a made-up environment, so the machine's own variables do not
 * matter. The last two tests build Paths directly from folders in a temporary directory and touch
 * the disk through ensure_data_dir.
 */
#include "engine/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PathArgs;
using engine::Paths;
using testing_support::CapturedLog;
using testing_support::TempDir;

// The lookup holds its own copy of the map, so it stays usable after this function returns. An
// absent name gives nullopt, while one set to an empty string gives that string; the "XDG empty"
// row needs the two kept apart.
engine::EnvLookup fake_env(std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end())
            return std::nullopt;
        return it->second;
    };
}

// Unlike main's argv, this array has no null pointer after its last element, so the parser has
// just the count to stop at.
PathArgs parse(std::vector<const char*> argv) {
    return engine::parse_path_args(static_cast<int>(argv.size()), argv.data());
}

TEST(Paths, DataFolderFollowsXdgThenHomeThenTheCommandLine) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::vector<const char*> argv;
        fs::path expected;
    };
    // Environment folders get the name appended: HOME=/home/ann becomes
    // /home/ann/.local/share/colours. An override is the data folder itself, so
    // --data-dir=/saves/eq gives /saves/eq.
    const Case cases[] = {
        {"XDG set",
         {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/ann"}},
         {"game"},
         "/xdg/data/colours"},
        {"XDG unset", {{"HOME", "/home/ann"}}, {"game"}, "/home/ann/.local/share/colours"},
        {"XDG empty",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
         {"game"},
         "/home/ann/.local/share/colours"},
        {"XDG relative is ignored",
         {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/ann"}},
         {"game"},
         "/home/ann/.local/share/colours"},
        {"HOME only", {{"HOME", "/root2"}}, {"game"}, "/root2/.local/share/colours"},
        {"override beats XDG",
         {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/ann"}},
         {"game", "--data-dir", "/saves/here"},
         "/saves/here"},
        {"override with equals",
         {{"HOME", "/home/ann"}},
         {"game", "--data-dir=/saves/eq"},
         "/saves/eq"},
        {"relative override is made absolute",
         {{"HOME", "/home/ann"}},
         {"game", "--data-dir", "saves"},
         fs::current_path() / "saves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Paths paths = Paths::resolve("colours", parse(c.argv), fake_env(c.env));
        EXPECT_EQ(paths.data_dir(), c.expected);
    }
}

TEST(Paths, WithoutAnyHomeVariableTheUserDatabaseGivesTheHome) {
    // The real home differs between machines, so the checks cover the path's shape, not its full
    // text.
    const fs::path data = engine::default_data_dir("colours", fake_env({}));
    EXPECT_TRUE(data.is_absolute()) << data;
    EXPECT_EQ(data.filename(), "colours");
    EXPECT_EQ(data.parent_path().filename(), "share");
}

TEST(Paths, PackageFolderSitsNextToTheExecutableUnlessOverridden) {
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Paths::resolve("colours", parse({"game"}), fake_env({})).package_dir(),
              exe.parent_path() / "package");
    EXPECT_EQ(Paths::resolve("colours", parse({"game", "--package-dir", "/opt/pkg"}), fake_env({}))
                  .package_dir(),
              "/opt/pkg");
}

TEST(Paths, CommandLineLeavesTheGameItsOwnArguments) {
    // --data-dir appears twice and the later folder wins. Unknown options such as --level stay in
    // rest with their values, in order.
    const PathArgs args = parse({"game", "--level", "5", "--data-dir", "/d", "--package-dir=/p",
                                 "extra", "--data-dir", "/later"});
    EXPECT_EQ(args.rest, (std::vector<std::string>{"game", "--level", "5", "extra"}));
    EXPECT_EQ(args.data_dir, fs::path("/later"));
    EXPECT_EQ(args.package_dir, fs::path("/p"));
    EXPECT_TRUE(args.error.empty());
}

TEST(Paths, AnOptionWithoutItsFolderIsAnErrorAndTakesNothingElse) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::vector<std::string> rest;
    };
    // In the middle row --fullscreen must not be swallowed as the folder name.
    const Case cases[] = {
        {"at the end", {"game", "--data-dir"}, {"game"}},
        {"before another option", {"game", "--data-dir", "--fullscreen"}, {"game", "--fullscreen"}},
        {"empty with equals", {"game", "--package-dir="}, {"game"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PathArgs args = parse(c.argv);
        EXPECT_FALSE(args.error.empty());
        EXPECT_FALSE(args.data_dir);
        EXPECT_FALSE(args.package_dir);
        EXPECT_EQ(args.rest, c.rest);
    }
}

TEST(Paths, DataFolderIsCreatedOnDemandPrivateToTheUser) {
    TempDir dir;
    // Neither share nor colours exists yet, so one call has to make both levels.
    const Paths paths(dir / "package", dir / "share" / "colours");
    EXPECT_FALSE(fs::exists(paths.data_dir()));
    ASSERT_TRUE(paths.ensure_data_dir());
    ASSERT_TRUE(fs::is_directory(paths.data_dir()));
    struct stat info {};
    ASSERT_EQ(stat(paths.data_dir().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A folder that is already there counts as success.
    EXPECT_TRUE(paths.ensure_data_dir());
}

TEST(Paths, ADataFolderBlockedByAFileIsAnErrorNotACrash) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so share is a regular file on disk
    // before a folder is wanted beneath it.
    std::ofstream(dir / "share") << "a file where a folder should be";
    const Paths paths(dir / "package", dir / "share" / "colours");
    CapturedLog log;
    EXPECT_FALSE(paths.ensure_data_dir());
    EXPECT_GE(log.count(engine::LogKind::Error), 1);
}

}  // namespace
