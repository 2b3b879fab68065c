/*
 * Starts child processes with posix_spawn and waits for them in two ways. run_child builds an
 * environment and argument list, sends both output streams into one pipe, and alternates between
 * reading that pipe and sampling memory until end of file or the time limit.
 * kill_self_test_when_marked starts the running binary again and polls for a marker file instead,
 * leaving the child's output streams alone. Once a child has started, both reap it with waitpid
 * before they return, so no zombie stays behind.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// Inherited entries named in either list are left out before the set values are appended, so a
// replaced variable appears once: an inherited A=1 with A set to 2 gives only A=2. Names must
// match whole, and a name in both lists still reaches the child with its set value.
std::vector<std::string> child_environment(const ChildOptions& options) {
    std::vector<std::string> env;
    const auto dropped = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        const auto named = [&](const std::string& n) { return n == name; };
        return std::any_of(options.unset.begin(), options.unset.end(), named) ||
               std::any_of(options.set.begin(), options.set.end(),
                           [&](const auto& kv) { return kv.first == name; });
    };
    for (char** e = environ; *e; ++e) {
        if (!dropped(*e))
            env.emplace_back(*e);
    }
    for (const auto& [name, value] : options.set)
        env.push_back(name + "=" + value);
    return env;
}

// The result points into the strings' own buffers and ends with the null that exec requires. The
// vector passed in must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The child's own high-water mark. The rusage figure would not do: it keeps the spawning
// process's size across the exec.
long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is six characters long, and atol skips the blanks after it and stops at the
        // unit: "VmHWM:   5120 kB" gives 5120.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    // Reached when the status file cannot be opened or has no such line, as for a child that has
    // exited but is not yet reaped. Callers take a maximum, so a zero never lowers an earlier
    // reading.
    return 0;
}

double steady_ms() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ChildResult run_child(const std::filesystem::path& executable, const std::vector<std::string>& args,
                      const ChildOptions& options) {
    ChildResult result;
    int pipe_fds[2];
    // Close-on-exec keeps the raw pipe ends out of the child. The copies that dup2 makes on 1 and
    // 2 do not carry the flag and survive the exec.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return result;
    std::vector<std::string> argv_strings{executable.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(options);
    std::vector<char*> argv = pointers(argv_strings);
    std::vector<char*> envp = pointers(env_strings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    pid_t pid = 0;
    result.spawned_ms = steady_ms();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end of file after the
    // child exits.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        result.output = std::string("cannot start: ") + std::strerror(spawned);
        return result;
    }
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        result.peak_rss_kib = std::max(result.peak_rss_kib, peak_kib(pid));
        pollfd fd{pipe_fds[0], POLLIN, 0};
        // Woken now and then to read the peak while the child runs.
        if (poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 20))) <= 0)
            continue;
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    result.peak_rss_kib = std::max(result.peak_rss_kib, peak_kib(pid));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code, so the result keeps its default of -1.
    if (!result.timed_out && WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    return result;
}

MarkedKill kill_self_test_when_marked(const std::string& test,
                                      const std::vector<std::pair<std::string, std::string>>& env,
                                      const std::filesystem::path& marker,
                                      std::chrono::milliseconds after, std::chrono::seconds limit) {
    // The link resolves to the running binary, however it was launched.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {exe, "--gtest_filter=" + test,
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> vars;
    for (const auto& [name, value] : env)
        vars.push_back(name + "=" + value);
    for (char** e = environ; *e; ++e)
        vars.emplace_back(*e);
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(vars);
    MarkedKill result;
    pid_t child = 0;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return result;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + limit;
    // The marker must not exist before the call, since a leftover one would end this wait at once.
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < until) {
        // WNOHANG makes this a poll that returns 0 while the child runs. A match has already
        // reaped the child, hence the return without a kill.
        if (waitpid(child, &status, WNOHANG) == child) {
            result.ended = true;
            result.ended_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop also ends at the limit, so the marker is looked up again; without it, said stays
    // unset, which differs from the empty text of an empty marker.
    if (std::filesystem::exists(marker)) {
        std::this_thread::sleep_for(after);
        std::ifstream in(marker);
        result.said = std::string(std::istreambuf_iterator<char>(in), {});
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return result;
}

}  // namespace testing_support
