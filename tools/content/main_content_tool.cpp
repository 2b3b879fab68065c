// content_tool: builds the game's package from the content sources and checks it.
//   content_tool build --content DIR --package DIR --remote DIR [--levels DIR] [--cache FILE]
//                      [--threads N]
//   content_tool check --package DIR [--scratch DIR]

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "tools/content/content_build.h"
#include "tools/content/content_check.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 so that callers can tell a wrong command line from a build or check that ran and
// failed, which returns 1.
int Usage() {
    std::fputs(
        "usage:\n"
        "  content_tool build --content DIR --package DIR --remote DIR [--levels DIR]"
        " [--cache FILE] [--threads N]\n"
        "  content_tool check --package DIR [--scratch DIR]\n",
        stderr);
    return 2;
}

// Reads name and value pairs from the third argument on and stores the names without their dashes:
// "--package out" gives {"package": "out"}. A repeated name keeps its last value. Malformed input
// gives an empty map, which main tells apart from no options by argc.
std::map<std::string, std::string> Options(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (!name.starts_with("--"))
            return {};
        options[name.substr(2)] = argv[i + 1];
    }
    // The program name, the command and complete pairs add up to an even count. "content_tool
    // check --package" has argc 3: the loop skips the lone name, and this test rejects it.
    if (argc % 2 != 0)
        return {};
    return options;
}

// The steady clock does not jump when the system time is changed, so the printed duration stays
// meaningful.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Takes the map by value because operator[] inserts an empty text for an absent option; the empty
// test below then catches missing required folders, while levels and cache may stay empty.
int Build(std::map<std::string, std::string> args) {
    content::BuildOptions options;
    options.content = args["content"];
    options.package = args["package"];
    options.remote = args["remote"];
    options.levels = args["levels"];
    options.cache = args["cache"];
    options.toolId = content::ExecutableBuildId();
    if (options.content.empty() || options.package.empty() || options.remote.empty())
        return Usage();
    // Without the option BuildOptions keeps its own default. std::stoi throws for text that is no
    // number and for one too large for int, and both end in the usage text.
    if (args.contains("threads")) {
        try {
            options.threads = std::stoi(args["threads"]);
        } catch (const std::exception&) {
            return Usage();
        }
    }
    const auto start = std::chrono::steady_clock::now();
    content::BuildReport report;
    std::string error;
    if (!content::BuildContent(options, &report, &error)) {
        std::fprintf(stderr, "content_tool build: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "content_tool build: %d bundles, %d packed, %zu files written, %zu removed, %.2f s\n",
        report.bundles, report.packed, report.written.size(), report.removed.size(),
        Seconds(start));
    return 0;
}

int Check(std::map<std::string, std::string> args) {
    const fs::path package = args["package"];
    if (package.empty())
        return Usage();
    // By default the scratch folder lies beside the package: "out/package" gives
    // "out/.content_check". Its contents are emptied by the check, so --scratch must not name a
    // folder with files worth keeping.
    const fs::path scratch = args.contains("scratch") ? fs::path(args["scratch"])
                                                      : package.parent_path() / ".content_check";
    const auto start = std::chrono::steady_clock::now();
    const content::CheckReport report = content::CheckPackage(package, scratch);
    for (const std::string& problem : report.problems)
        std::fprintf(stderr, "content_tool check: %s\n", problem.c_str());
    std::printf("content_tool check: %d bundles, %d assets, %d level texts, %zu problems, %.2f s\n",
                report.bundles, report.assets, report.levelTexts, report.problems.size(),
                Seconds(start));
    // Problems go to stderr and the summary to stdout; a single problem is enough to fail the run.
    return report.problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    auto options = Options(argc, argv);
    // With argc 2 an empty map is normal and the command itself reports the missing folders; with
    // more arguments it means that parsing failed.
    if (options.empty() && argc > 2)
        return Usage();
    if (command == "build")
        return Build(std::move(options));
    if (command == "check")
        return Check(std::move(options));
    return Usage();
}
