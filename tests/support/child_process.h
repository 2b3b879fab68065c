#pragma once
// Runs an executable as a child process the way a person would launch it, with its output
// collected, its peak resident memory read back, and a time limit after which it is killed.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ChildOptions {
    // Variables of this process's environment the child does not get.
    std::vector<std::string> unset;
    // Variables set (or replaced) for the child.
    std::vector<std::pair<std::string, std::string>> set;
    std::chrono::seconds limit{120};
};

struct ChildResult {
    bool started = false;
    bool timed_out = false;
    // The exit code; -1 when the child was killed or did not start.
    int exit_code = -1;
    // Standard output and error, interleaved as written.
    std::string output;
    // The steady clock in milliseconds just before the child was spawned.
    double spawned_ms = 0;
    // The child's peak resident memory, read while it runs.
    long peak_rss_kib = 0;
};

ChildResult run_child(const std::filesystem::path& executable, const std::vector<std::string>& args,
                      const ChildOptions& options = {});

// A child killed at a moment it marks itself.
struct MarkedKill {
    // The child ended by itself before marking: cleanly (it skipped), or not.
    bool ended = false;
    bool ended_cleanly = false;
    // The marker file's text, read `after` the mark and just before the kill; empty when
    // the child never marked within the limit.
    std::optional<std::string> said;
};

// Runs this test binary's test `test` (a disabled one) as a child with `env` added, waits
// until the child writes `marker` (or ends, or `limit` passes), waits `after`, then ends it
// with SIGKILL, as a player's phone would kill the game.
MarkedKill kill_self_test_when_marked(const std::string& test,
                                      const std::vector<std::pair<std::string, std::string>>& env,
                                      const std::filesystem::path& marker,
                                      std::chrono::milliseconds after,
                                      std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace testing_support
