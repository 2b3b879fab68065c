/*
 * Works out where the package and data folders are and makes the data folder on request. Options
 * taken from the command line go into Paths::resolve, where a given folder replaces the default
 * found from the environment or from the running executable's link. Resolving creates nothing on
 * disk; ensure_data_dir does that, so it has to run before the first write into a new data folder.
 */
#include "engine/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The pointer to member lets one parsing loop fill either folder, so another option needs just a
// field in PathArgs and a row in kOptions.
struct PathOption {
    std::string_view name;
    std::optional<fs::path> PathArgs::*field;
};

constexpr PathOption kOptions[] = {
    {"--data-dir", &PathArgs::data_dir},
    {"--package-dir", &PathArgs::package_dir},
};

std::optional<std::string> non_empty(const EnvLookup& env, const std::string& name) {
    auto value = env(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

fs::path home_dir(const EnvLookup& env) {
    if (auto home = non_empty(env, "HOME"))
        return *home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir) {
        // getpwuid hands out storage that a later call may overwrite; building the path here
        // copies the text.
        return user->pw_dir;
    }
    // No home at all (a bare service account): keep the data beside the working folder.
    std::error_code ec;
    return fs::current_path(ec);
}

}  // namespace

PathArgs parse_path_args(int argc, const char* const* argv) {
    PathArgs out;
    // A null entry reads as empty text, because a string_view cannot be built from a null pointer.
    auto arg_at = [&](int i) { return std::string_view(argv[i] ? argv[i] : ""); };
    if (argc > 0)
        out.rest.emplace_back(arg_at(0));
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = arg_at(i);
        const PathOption* matched = nullptr;
        std::string_view value;
        for (const auto& option : kOptions) {
            if (arg == option.name) {
                matched = &option;
                // An option right after another means the folder was left out.
                if (i + 1 < argc && !arg_at(i + 1).starts_with("--"))
                    value = arg_at(++i);
            } else if (arg.starts_with(option.name) && arg.size() > option.name.size() &&
                       arg[option.name.size()] == '=') {
                // The '=' must come straight after the name, so "--data-dirs=x" does not match and
                // lands in rest. For "--data-dir=/tmp/a" the name is 10 characters long and the
                // value starts at index 11.
                matched = &option;
                value = arg.substr(option.name.size() + 1);
            }
            if (matched)
                break;
        }
        if (!matched) {
            out.rest.emplace_back(arg);
        } else if (value.empty()) {
            // Parsing goes on after this: valid options still fill their fields, a later option
            // without a folder replaces the message, and a later good repeat does not remove it.
            out.error = std::string(matched->name) + " needs a folder";
        } else {
            out.*(matched->field) = fs::path(value);
        }
    }
    return out;
}

EnvLookup system_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

fs::path default_data_dir(std::string_view app_folder, const EnvLookup& env) {
    if (auto xdg = non_empty(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / app_folder;
    }
    return home_dir(env) / ".local" / "share" / app_folder;
}

fs::path default_package_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec) / "package";
    return exe.parent_path() / "package";
}

Paths::Paths(fs::path package_dir, fs::path data_dir)
    : package_dir_(std::move(package_dir)), data_dir_(std::move(data_dir)) {}

Paths Paths::resolve(std::string_view app_folder, const PathArgs& args, const EnvLookup& env) {
    std::error_code ec;
    // Normalising works on the text alone, so the folder need not exist yet: "../saves" taken from
    // /home/u/game becomes /home/u/saves. If the current folder cannot be read, the path is kept
    // as given.
    auto absolute = [&](const fs::path& p) {
        fs::path out = fs::absolute(p, ec);
        return ec ? p : out.lexically_normal();
    };
    fs::path package = args.package_dir ? absolute(*args.package_dir) : default_package_dir();
    fs::path data = args.data_dir ? absolute(*args.data_dir) : default_data_dir(app_folder, env);
    return Paths(std::move(package), std::move(data));
}

bool Paths::ensure_data_dir() const {
    std::error_code ec;
    if (fs::is_directory(data_dir_, ec))
        return true;
    fs::path partial;
    // Walks down from the root, so for /a/b it tries "/", "/a" and "/a/b". A folder that already
    // exists reports EEXIST and keeps its own permissions; the 0700 mode applies just to those
    // made here.
    for (const auto& part : data_dir_) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            log_error("Paths: cannot create the data folder " + partial.string() + ": " +
                      std::strerror(errno));
            return false;
        }
    }
    // A plain file at the final path also gives EEXIST, so the loop can finish without a folder
    // being there.
    if (!fs::is_directory(data_dir_, ec)) {
        log_error("Paths: the data folder " + data_dir_.string() + " is not a folder");
        return false;
    }
    return true;
}

}  // namespace engine
