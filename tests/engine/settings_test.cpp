#include "engine/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(Settings, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"text file",
         [](const fs::path& f) { std::ofstream(f) << "this is not a database, just some words"; }},
        {"broken header",
         [](const fs::path& f) {
             write_good_store(f);
             write_bytes(f, std::string(16, '\xff'));
         }},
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
        {
            CapturedLog log;
            StoredSettings settings(file);
            EXPECT_GE(log.count(LogKind::Error), 1);
            EXPECT_FALSE(settings.has("key0"));
            EXPECT_FALSE(settings.dirty());
            settings.set_int("fresh", 1);
            EXPECT_TRUE(settings.save());
        }
        EXPECT_TRUE(read_bytes(dir / "settings.db.bad") == damaged) << "the kept file differs";
        StoredSettings reopened(file);
        EXPECT_EQ(reopened.get_int("fresh"), 1);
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

}  // namespace
