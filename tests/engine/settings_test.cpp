#include "engine/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::LogKind;
using engine::StoredSettings;
using testing_support::CapturedLog;
using testing_support::TempDir;

// Runs `body` in a forked child, which exits with the code it returns (the body
// may also kill itself). Returns the wait status.
int run_in_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool killed_by_sigkill(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& file, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(Settings, SavedValuesSurviveAKillRightAfterTheSave) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    const int status = run_in_child([&] {
        StoredSettings settings(file);
        settings.set_string("name", "Ann");
        settings.set_int("level", 42);
        settings.set_float("volume", 0.25f);
        if (!settings.save())
            return 3;
        raise(SIGKILL);
        return 4;
    });
    ASSERT_TRUE(killed_by_sigkill(status)) << "child status " << status;

    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_string("name"), "Ann");
    EXPECT_EQ(reopened.get_int("level"), 42);
    EXPECT_EQ(reopened.get_float("volume"), 0.25f);
}

TEST(Settings, AKillBeforeTheSaveLeavesThePreviousSaveIntact) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        StoredSettings settings(file);
        settings.set_int("level", 7);
        settings.set_string("name", "old");
        settings.set_string("hint", "shown");
        ASSERT_TRUE(settings.save());
    }
    const int status = run_in_child([&] {
        StoredSettings settings(file);
        if (settings.get_int("level") != 7)
            return 5;
        // A second save that stays in the log file, then changes that are never saved.
        settings.set_int("level", 8);
        if (!settings.save())
            return 6;
        settings.set_int("level", 9);
        settings.set_string("name", "new");
        settings.delete_key("hint");
        settings.set_int("coins", 100);
        raise(SIGKILL);
        return 4;
    });
    ASSERT_TRUE(killed_by_sigkill(status)) << "child status " << status;

    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_int("level"), 8);
    EXPECT_EQ(reopened.get_string("name"), "old");
    EXPECT_EQ(reopened.get_string("hint"), "shown");
    EXPECT_FALSE(reopened.has("coins"));
}

// Kills a child at random moments while it saves over and over: every save it
// reported done is on disk, and no save is ever half there.
TEST(Settings, AKillDuringASaveLeavesAWholeSave) {
    constexpr int kKeys = 20;
    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        const fs::path file = dir / "settings.db";
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_fds[0]);
            StoredSettings settings(file);
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k)
                    settings.set_int("k" + std::to_string(k), generation);
                // Spans many pages, so a kill can land inside the write.
                settings.set_string("blob", std::string(64 * 1024, char('a' + generation % 26)));
                if (!settings.save())
                    _exit(3);
                if (write(pipe_fds[1], &generation, sizeof generation) != sizeof generation) {
                    _exit(4);
                }
            }
        }
        close(pipe_fds[1]);
        int reported = 0;
        int generation = 0;
        while (reported < 3 && read(pipe_fds[0], &generation, sizeof generation) > 0) {
            reported = generation;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(pipe_fds[0], &generation, sizeof generation) > 0)
            reported = generation;
        close(pipe_fds[0]);
        ASSERT_TRUE(killed_by_sigkill(status)) << "child status " << status;

        CapturedLog log;
        StoredSettings reopened(file);
        EXPECT_EQ(log.count(LogKind::Error), 0);
        const int saved = reopened.get_int("k0", -1);
        // The save under way when the kill came may have committed unreported.
        EXPECT_GE(saved, reported) << "round " << round;
        EXPECT_LE(saved, reported + 1) << "round " << round;
        for (int k = 1; k < kKeys; ++k) {
            EXPECT_EQ(reopened.get_int("k" + std::to_string(k), -1), saved) << "key " << k;
        }
        EXPECT_EQ(reopened.get_string("blob"), std::string(64 * 1024, char('a' + saved % 26)));
    }
}

using Value = std::variant<std::string, std::int32_t, float>;

void set(StoredSettings& settings, const std::string& key, const Value& value) {
    if (auto* s = std::get_if<std::string>(&value))
        settings.set_string(key, *s);
    if (auto* i = std::get_if<std::int32_t>(&value))
        settings.set_int(key, *i);
    if (auto* f = std::get_if<float>(&value))
        settings.set_float(key, *f);
}

// Compares floats bit for bit (so -0 differs from 0), and any NaN with any NaN.
void expect_stored(const StoredSettings& settings, const std::string& key, const Value& value) {
    SCOPED_TRACE("key \"" + key + "\"");
    ASSERT_TRUE(settings.has(key));
    if (auto* s = std::get_if<std::string>(&value)) {
        EXPECT_EQ(settings.get_string(key, "fallback"), *s);
    } else if (auto* i = std::get_if<std::int32_t>(&value)) {
        EXPECT_EQ(settings.get_int(key, 12345), *i);
    } else {
        const float expected = std::get<float>(value);
        const float got = settings.get_float(key, 12345.0f);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " vs " << expected;
        }
    }
}

TEST(Settings, ValuesRoundTripThroughTheFilePerType) {
    const std::vector<std::pair<std::string, Value>> cases = {
        {"empty string", std::string()},
        {"plain", std::string("hello")},
        {"unicode", std::string("üñí 中文 🎨")},
        {"embedded zero", std::string("a\0b", 3)},
        {"long", std::string(100000, 'z')},
        {"int zero", std::int32_t{0}},
        {"int negative", std::int32_t{-1}},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"float tenth", 0.1f},
        {"float negative zero", -0.0f},
        {"float denormal", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float minus infinity", -std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"", std::string("empty key")},
        {"'; DROP TABLE settings; --", std::int32_t{1}},
    };
    TempDir dir;
    {
        StoredSettings settings(dir / "settings.db");
        for (const auto& [key, value] : cases)
            set(settings, key, value);
        for (const auto& [key, value] : cases)
            expect_stored(settings, key, value);
        ASSERT_TRUE(settings.save());
    }
    StoredSettings reopened(dir / "settings.db");
    for (const auto& [key, value] : cases)
        expect_stored(reopened, key, value);
}

TEST(Settings, AGetOfAnotherTypeGivesTheFallback) {
    struct Case {
        const char* name;
        Value stored;
    };
    const Case cases[] = {
        {"string holding a number", std::string("12")},
        {"int", std::int32_t{5}},
        {"float", 2.0f},
    };
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        StoredSettings settings(file);
        for (const auto& c : cases)
            set(settings, c.name, c.stored);
        // A set of another type replaces the type too.
        settings.set_int("retyped", 3);
        settings.set_string("retyped", "now text");
        ASSERT_TRUE(settings.save());
    }
    StoredSettings reopened(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(reopened.has(c.name));
        if (!std::holds_alternative<std::string>(c.stored)) {
            EXPECT_EQ(reopened.get_string(c.name, "fb"), "fb");
        }
        if (!std::holds_alternative<std::int32_t>(c.stored)) {
            EXPECT_EQ(reopened.get_int(c.name, -7), -7);
        }
        if (!std::holds_alternative<float>(c.stored)) {
            EXPECT_EQ(reopened.get_float(c.name, -7.5f), -7.5f);
        }
    }
    EXPECT_EQ(reopened.get_int("retyped", -1), -1);
    EXPECT_EQ(reopened.get_string("retyped"), "now text");
    EXPECT_EQ(reopened.get_int("missing", 9), 9);
}

// Writes a saved store with enough values to span several pages.
void write_good_store(const fs::path& file) {
    StoredSettings settings(file);
    for (int i = 0; i < 200; ++i)
        settings.set_string("key" + std::to_string(i), std::string(300, 'v'));
    ASSERT_TRUE(settings.save());
}

// The values of write_good_store() a store holds: each must be exactly as saved.
int count_good_values(const StoredSettings& settings) {
    int held = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (!settings.has(key))
            continue;
        ++held;
        EXPECT_EQ(settings.get_string(key), std::string(300, 'v')) << key;
    }
    return held;
}

TEST(Settings, ADamagedFileIsKeptAsideAndTheStoreKeepsOnlyWhatCanBeRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        // Nothing of the table can be reached.
        bool nothing_readable = false;
    };
    const Case cases[] = {
        {"text file",
         [](const fs::path& f) { std::ofstream(f) << "this is not a database, just some words"; },
         true},
        {"broken header",
         [](const fs::path& f) {
             write_good_store(f);
             write_bytes(f, std::string(16, '\xff'));
         },
         true},
        {"scribbled page headers",
         [](const fs::path& f) {
             write_good_store(f);
             std::mt19937 random(7);
             std::string junk(64, '\0');
             const auto size = static_cast<std::streamoff>(fs::file_size(f));
             for (std::streamoff page = 4096; page < size; page += 4096) {
                 for (auto& c : junk)
                     c = static_cast<char>(random());
                 write_bytes(f, junk, page);
             }
         }},
        {"truncated",
         [](const fs::path& f) {
             write_good_store(f);
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.db";
        c.damage(file);
        const std::string damaged = read_bytes(file);
        int salvaged = 0;
        {
            CapturedLog log;
            StoredSettings settings(file);
            EXPECT_GE(log.count(LogKind::Error), 1);
            salvaged = count_good_values(settings);
            if (c.nothing_readable) {
                EXPECT_EQ(salvaged, 0);
            }
            EXPECT_FALSE(settings.dirty());
            settings.set_int("fresh", 1);
            EXPECT_TRUE(settings.save());
        }
        EXPECT_TRUE(read_bytes(dir / "settings.db.bad") == damaged) << "the kept file differs";
        CapturedLog log;
        StoredSettings reopened(file);
        EXPECT_EQ(log.count(LogKind::Error), 0);
        EXPECT_EQ(reopened.get_int("fresh"), 1);
        EXPECT_EQ(count_good_values(reopened), salvaged);
    }
}

TEST(Settings, ASecondDamagedFileDoesNotReplaceTheFirstOneKeptAside) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    for (const char* text : {"first bad file", "second bad file"}) {
        std::ofstream(file, std::ios::trunc) << text;
        CapturedLog log;
        StoredSettings settings(file);
    }
    EXPECT_EQ(read_bytes(dir / "settings.db.bad"), "first bad file");
    EXPECT_EQ(read_bytes(dir / "settings.db.1.bad"), "second bad file");
}

TEST(Settings, AnEmptyFileIsAnEmptyStoreAndIsNotMovedAside) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    std::ofstream{file};
    CapturedLog log;
    StoredSettings settings(file);
    settings.set_int("a", 1);
    EXPECT_TRUE(settings.save());
    EXPECT_EQ(log.count(LogKind::Error), 0);
    EXPECT_FALSE(fs::exists(dir / "settings.db.bad"));
}

TEST(Settings, AStoredFloatPastTheFloatRangeIsSkippedNotMadeInfinite) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    const double saved = 1234.5677490234375;  // exactly 1234.5677f
    {
        StoredSettings settings(file);
        settings.set_float("volume", static_cast<float>(saved));
        settings.set_float("other", 0.25f);
        ASSERT_TRUE(settings.save());
    }
    // Damage the stored double in place (big-endian on disk) into 1e300.
    auto big_endian = [](double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        std::string out(8, '\0');
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<char>(bits >> (56 - 8 * i));
        return out;
    };
    const std::size_t at = read_bytes(file).find(big_endian(saved));
    ASSERT_NE(at, std::string::npos);
    write_bytes(file, big_endian(1e300), static_cast<std::streamoff>(at));

    CapturedLog log;
    StoredSettings reopened(file);
    EXPECT_FALSE(reopened.has("volume"));
    EXPECT_EQ(reopened.get_float("volume", 0.5f), 0.5f);
    EXPECT_EQ(reopened.get_float("other", 0.0f), 0.25f);
    EXPECT_GE(log.count(LogKind::Warning), 1);
}

TEST(Settings, DeletesReachTheFileOnlyWhenSaved) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        StoredSettings settings(file);
        settings.set_int("a", 1);
        settings.set_int("b", 2);
        settings.set_int("c", 3);
        ASSERT_TRUE(settings.save());
        settings.delete_key("b");
        ASSERT_TRUE(settings.save());
        settings.delete_key("c");  // never saved
    }
    {
        StoredSettings settings(file);
        EXPECT_EQ(settings.get_int("a"), 1);
        EXPECT_FALSE(settings.has("b"));
        EXPECT_EQ(settings.get_int("c"), 3);
        settings.delete_all();
        EXPECT_FALSE(settings.has("a"));
        settings.set_int("d", 4);
        ASSERT_TRUE(settings.save());
    }
    StoredSettings settings(file);
    EXPECT_FALSE(settings.has("a"));
    EXPECT_FALSE(settings.has("c"));
    EXPECT_EQ(settings.get_int("d"), 4);
}

TEST(Settings, ChangesNotSavedAreLostWhenTheStoreCloses) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        StoredSettings settings(file);
        settings.set_int("saved", 1);
        EXPECT_TRUE(settings.dirty());
        ASSERT_TRUE(settings.save());
        EXPECT_FALSE(settings.dirty());
        settings.set_int("saved", 2);
        settings.set_int("unsaved", 3);
        EXPECT_TRUE(settings.dirty());
    }
    StoredSettings settings(file);
    EXPECT_EQ(settings.get_int("saved"), 1);
    EXPECT_FALSE(settings.has("unsaved"));
}

TEST(Settings, ASaveThatCannotBeWrittenKeepsTheChangesForTheNextSave) {
    TempDir dir;
    const fs::path file = dir / "missing" / "settings.db";
    CapturedLog log;
    StoredSettings settings(file);
    EXPECT_GE(log.count(LogKind::Error), 1);
    settings.set_string("name", "Ann");
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(settings.dirty());

    fs::create_directory(dir / "missing");
    EXPECT_TRUE(settings.save());
    EXPECT_FALSE(settings.dirty());
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_string("name"), "Ann");
}

// The disk fills up in the middle of a save: the save fails as a whole, the
// earlier save stays readable, and the next save writes everything.
TEST(Settings, ASaveCutShortByTheDiskLeavesTheEarlierSaveAndRetries) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    const int status = run_in_child([&] {
        CapturedLog log;
        StoredSettings settings(file);
        settings.set_int("kept", 1);
        if (!settings.save())
            return 10;
        settings.set_int("kept", 2);
        settings.set_string("big", std::string(1 << 20, 'b'));
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t normal = limit.rlim_cur;
        limit.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (settings.save())
            return 11;
        if (!settings.dirty())
            return 12;
        if (log.count(LogKind::Error) == 0)
            return 13;
        {
            StoredSettings other(file);  // the earlier save, untouched
            if (other.get_int("kept") != 1 || other.has("big"))
                return 14;
        }
        limit.rlim_cur = normal;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!settings.save())
            return 15;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_int("kept"), 2);
    EXPECT_EQ(reopened.get_string("big").size(), 1u << 20);
}

// Another process holds the file locked while the game starts: nothing is moved
// aside, and the first save that gets through reads the file before writing, so
// the values the store never saw stay on disk and come into view.
TEST(Settings, AFileLockedAtOpenIsReadAtTheFirstSaveThatGetsThrough) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        StoredSettings settings(file);
        settings.set_int("progress", 20);
        settings.set_string("name", "Ann");
        settings.set_int("tutorial", 1);
        ASSERT_TRUE(settings.save());
    }
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // SQLite's readers need a read lock on this range of the file.
        const int fd = open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0)
            _exit(3);
        char byte = 'x';
        if (write(locked[1], &byte, 1) != 1)
            _exit(4);
        if (read(release[0], &byte, 1) < 0)
            _exit(5);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1) << "the child could not lock the file";

    CapturedLog log;
    StoredSettings settings(file);
    EXPECT_GE(log.count(LogKind::Error), 1);
    EXPECT_FALSE(settings.has("progress"));
    settings.set_string("name", "Bea");
    settings.delete_key("tutorial");
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(settings.dirty());

    ASSERT_EQ(write(release[1], &byte, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    for (int fd : {locked[0], locked[1], release[0], release[1]})
        close(fd);

    EXPECT_TRUE(settings.save());
    EXPECT_EQ(settings.get_int("progress"), 20);
    EXPECT_EQ(settings.get_string("name"), "Bea");
    EXPECT_FALSE(settings.has("tutorial"));
    EXPECT_FALSE(fs::exists(dir / "settings.db.bad"));
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_int("progress"), 20);
    EXPECT_EQ(reopened.get_string("name"), "Bea");
    EXPECT_FALSE(reopened.has("tutorial"));
}

TEST(Settings, AFileRemovedWhileRunningIsWrittenAnewWithEveryValue) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    StoredSettings settings(file);
    settings.set_int("before", 1);
    ASSERT_TRUE(settings.save());
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(dir / ("settings.db" + std::string(suffix)));
    settings.set_int("after", 2);
    ASSERT_TRUE(settings.save());
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_int("before"), 1);
    EXPECT_EQ(reopened.get_int("after"), 2);
}

// What the game keeps after reaching level 2: its running level's record is long
// enough to spill onto a page of its own (page 3, at offset 8192).
const std::vector<std::pair<std::string, std::string>>& level_two_save() {
    static const std::vector<std::pair<std::string, std::string>> values = [] {
        std::string record = R"({"mode":0,"gamePlayMode":291,"bottles":[)";
        for (int i = 0; record.size() < 3400; ++i)
            record += R"({"id":)" + std::to_string(i) + R"(,"colors":[3,1,4,1,5]},)";
        record += "{}]}";
        return std::vector<std::pair<std::string, std::string>>{
            {"BottleModuleKey", R"({"curId":104,"owned":"104"})"},
            {"ColorModuleKey", R"({"curId":1,"owned":"1"})"},
            {"GAME_SAVEDATA_KEY", record},
            {"LocalizationManagerKey", "0"},
            {"SpecialLevelIndex", R"({"type2PlayCount":{"327100":1,"329100":1}})"},
            {"play_main_level", "2"},
        };
    }();
    return values;
}

void write_level_two_save(const fs::path& file) {
    StoredSettings settings(file);
    for (const auto& [key, value] : level_two_save())
        settings.set_string(key, value);
    ASSERT_TRUE(settings.save());
}

// 0 when `settings` holds the level-2 save, else the number of the first value
// that differs.
int differs_from_level_two(const StoredSettings& settings) {
    const auto& values = level_two_save();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (settings.get_string(values[i].first, "missing") != values[i].second)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The offset of a page holding `text` that is not one of `avoid`, or -1.
std::streamoff page_holding(const fs::path& file, const std::string& text,
                            const std::vector<std::streamoff>& avoid = {}) {
    const std::string bytes = read_bytes(file);
    for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
        const auto page = static_cast<std::streamoff>(at / 4096 * 4096);
        if (page > 4096 && std::find(avoid.begin(), avoid.end(), page) == avoid.end())
            return page;
    }
    return -1;
}

std::vector<std::streamoff> pages_holding(const fs::path& file, const std::string& text) {
    std::vector<std::streamoff> pages;
    const std::string bytes = read_bytes(file);
    for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        pages.push_back(static_cast<std::streamoff>(at / 4096 * 4096));
    return pages;
}

// Scribbles the header of a page in the middle of write_good_store()'s keys, away
// from the pages of the first and the last key.
void scribble_a_middle_page(const fs::path& file) {
    std::vector<std::streamoff> ends = pages_holding(file, "key0string");
    for (auto page : pages_holding(file, "key99string"))
        ends.push_back(page);
    const std::streamoff page = page_holding(file, "key50string", ends);
    ASSERT_GE(page, 0);
    write_bytes(file, std::string(64, '\x5a'), page);
}

TEST(Settings, EveryRowThatCanStillBeReadGoesIntoTheNewFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<void(const StoredSettings&)> expect;
    };
    const Case cases[] = {
        {"four bytes at the end of a level-2 save's long record",
         [](const fs::path& f) {
             write_level_two_save(f);
             write_bytes(f, "\xde\xad\xbe\xef", 8192);
         },
         [](const StoredSettings& s) { EXPECT_EQ(differs_from_level_two(s), 0); }},
        {"a page in the middle of the keys",
         [](const fs::path& f) {
             write_good_store(f);
             scribble_a_middle_page(f);
         },
         [](const StoredSettings& s) {
             // From both sides of the damage.
             EXPECT_TRUE(s.has("key0"));
             EXPECT_TRUE(s.has("key99"));
             EXPECT_LT(count_good_values(s), 200);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "settings.db";
        c.make(file);
        const std::string damaged = read_bytes(file);
        {
            CapturedLog log;
            StoredSettings settings(file);
            EXPECT_TRUE(log.has(LogKind::Error, "integrity check"));
            c.expect(settings);
            EXPECT_FALSE(settings.dirty());
            EXPECT_FALSE(settings.read_only());
        }
        EXPECT_TRUE(read_bytes(dir / "settings.db.bad") == damaged) << "the kept file differs";
        // Already in the new file, without a save.
        CapturedLog log;
        StoredSettings reopened(file);
        EXPECT_EQ(log.count(LogKind::Error), 0);
        c.expect(reopened);
    }
}

// A save's last commits still sit in the log file when the file is found damaged:
// both go aside as they were (closing must not first copy the log into the file),
// and the values the log holds are among those read.
TEST(Settings, ADamagedFileIsKeptAsideWithItsLogAsFound) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    write_good_store(file);
    const int status = run_in_child([&] {
        StoredSettings settings(file);
        settings.set_string("key0", "from the log");
        if (!settings.save())
            return 3;
        raise(SIGKILL);
        return 4;
    });
    ASSERT_TRUE(killed_by_sigkill(status)) << "child status " << status;
    ASSERT_GT(fs::file_size(dir / "settings.db-wal"), 0u);
    scribble_a_middle_page(file);
    const std::string damaged = read_bytes(file);
    const std::string log_file = read_bytes(dir / "settings.db-wal");

    CapturedLog log;
    StoredSettings settings(file);
    EXPECT_EQ(settings.get_string("key0"), "from the log");
    EXPECT_TRUE(read_bytes(dir / "settings.db.bad") == damaged) << "the kept file differs";
    EXPECT_TRUE(read_bytes(dir / "settings.db.bad-wal") == log_file) << "the kept log differs";
}

// The disk has no room for the new file: the damaged one stays where it is, so
// that a later start still finds every value in it.
TEST(Settings, ADamagedFileStaysInPlaceWhileItsReplacementCannotBeWritten) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    write_good_store(file);
    scribble_a_middle_page(file);
    const std::string damaged = read_bytes(file);
    const int status = run_in_child([&] {
        CapturedLog log;
        signal(SIGXFSZ, SIG_IGN);
        // Room for the log's index, not for the values that could be read.
        rlimit limit{};
        limit.rlim_cur = 40 * 1024;
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        StoredSettings settings(file);
        if (!settings.has("key0") || !settings.has("key99"))
            return 3;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(read_bytes(file) == damaged) << "the damaged file left its place";
    EXPECT_FALSE(fs::exists(dir / "settings.db.bad"));

    CapturedLog log;
    StoredSettings settings(file);
    EXPECT_TRUE(settings.has("key0"));
    EXPECT_TRUE(settings.has("key99"));
    EXPECT_TRUE(read_bytes(dir / "settings.db.bad") == damaged);
}

// Lets this process write nothing in `folder` (code 77 when that cannot be done here).
using Unwritable = std::function<int(const fs::path& folder)>;

int drop_to_nobody(const fs::path& folder) {
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        return 0;
    }
    // Root writes anywhere: the folder belongs to root, the game runs as another user.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 77;
}

int mount_read_only(const fs::path& folder) {
    const bool done =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    return done ? 0 : 77;
}

int fill_the_disk(const fs::path&) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_max = RLIM_INFINITY;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 77;
}

int make_the_log_a_folder(const fs::path& folder) {
    fs::create_directory(folder / "settings.db-wal");
    return 0;
}

// Where nothing can be written, the saved values are still played from; the file is
// neither set aside nor changed, and the store says that it cannot save.
TEST(Settings, AFileThatCanOnlyBeReadIsPlayedFromAndKept) {
    const std::pair<const char*, Unwritable> cases[] = {
        {"a folder of another user", drop_to_nobody},
        {"a read-only file system", mount_read_only},
        {"a full disk", fill_the_disk},
        {"a log file that is a folder", make_the_log_a_folder},
    };
    for (const auto& [name, unwritable] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path file = dir / "settings.db";
        write_level_two_save(file);
        const std::string saved = read_bytes(file);
        const int status = run_in_child([&, unwritable = unwritable] {
            if (const int code = unwritable(dir.path()))
                return code;
            CapturedLog log;
            StoredSettings settings(file);
            if (const int wrong = differs_from_level_two(settings))
                return 10 + wrong;
            if (!settings.read_only())
                return 20;
            if (!log.has(LogKind::Error, "nothing can be saved"))
                return 21;
            settings.set_string("play_main_level", "3");
            if (settings.save() || !settings.dirty())
                return 22;
            return 0;
        });
        ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
        if (WEXITSTATUS(status) == 77) {
            std::printf("cannot make %s here; not checked\n", name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(read_bytes(file) == saved) << "the file was changed";
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string kept = entry.path().filename().string();
            EXPECT_EQ(kept.find(".bad"), std::string::npos) << kept;
        }
    }
}

TEST(Settings, AStoreThatCouldOnlyBeReadSavesOnceTheFileCanBeWritten) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    write_level_two_save(file);
    make_the_log_a_folder(dir.path());
    CapturedLog log;
    StoredSettings settings(file);
    ASSERT_TRUE(settings.read_only());
    settings.set_string("play_main_level", "3");
    EXPECT_FALSE(settings.save());

    fs::remove(dir / "settings.db-wal");
    EXPECT_TRUE(settings.save());
    EXPECT_FALSE(settings.read_only());
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_string("play_main_level"), "3");
    EXPECT_EQ(reopened.get_string("GAME_SAVEDATA_KEY"), level_two_save()[2].second);
}

// A file of another program: its table named otherwise, as a byte-for-byte copy
// of a store whose table was renamed.
TEST(Settings, AFileOfAnotherProgramIsKeptAsideUntouched) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    write_level_two_save(file);
    std::string bytes = read_bytes(file);
    const std::string schema = bytes.substr(0, 4096);
    std::string renamed = schema;
    for (auto at = renamed.find("settings"); at != std::string::npos;
         at = renamed.find("settings", at))
        renamed.replace(at, 8, "scorebrd");
    ASSERT_NE(renamed, schema);
    write_bytes(file, renamed);
    const std::string foreign = read_bytes(file);

    {
        CapturedLog log;
        StoredSettings settings(file);
        EXPECT_TRUE(log.has(LogKind::Error, "scorebrd"));
        EXPECT_FALSE(settings.has("play_main_level"));
        settings.set_int("fresh", 1);
        EXPECT_TRUE(settings.save());
    }
    EXPECT_TRUE(read_bytes(dir / "settings.db.foreign") == foreign) << "the kept file differs";
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.get_int("fresh"), 1);
    EXPECT_FALSE(reopened.has("play_main_level"));
}

}  // namespace
