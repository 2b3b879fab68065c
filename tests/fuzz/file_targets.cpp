// Files the player's data folder holds: the bytes are written to a file in a temp
// folder and opened the way the game opens it.

#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/settings.h"
#include "framework/game_config.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/scratch_folder.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Removed with its contents at exit.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

const fs::path& scratch_folder() {
    static const Folder folder = [] {
        std::error_code ec;
        const fs::path memory = "/dev/shm";
        std::string pattern = ((fs::is_directory(memory, ec) ? memory : fs::temp_directory_path()) /
                               "game-fuzz-XXXXXX")
                                  .string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return Folder{pattern};
    }();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder.path, ignored))
        fs::remove_all(entry.path(), ignored);
    return folder.path;
}

namespace {

fs::path write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratch_folder() / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

bool all_of(const std::string& text, int (*test)(int)) {
    for (const char c : text) {
        if (!test(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

}  // namespace

void settings_store(const std::uint8_t* data, std::size_t size) {
    const fs::path file = write_file("settings.db", data, size);
    {
        engine::StoredSettings store(file);
        (void)store.get_string("Remote_Manifest_Update_Protocol");
        (void)store.get_int("level");
        (void)store.get_float("volume");
        store.set_string("fuzz", "kept");
        if (!store.save())
            return;
    }
    // Whatever the file held, what a save reported written must read back.
    engine::StoredSettings again(file);
    if (again.get_string("fuzz") != "kept")
        std::terminate();
}

void game_config(const std::uint8_t* data, std::size_t size) {
    const fs::path file = write_file(game::GameConfig::kFileName, data, size);
    game::GameConfigValues values;
    (void)game::GameConfig::ApplyFile(file, values);
    // Only values that pass the rules are taken.
    if (!values.game_server.empty() && !game::GameConfig::IsAcceptableServer(values.game_server))
        std::terminate();
    if (!all_of(values.app_key, std::isalnum) || !all_of(values.sign_secret, std::isalnum) ||
        !all_of(values.post_key, std::isalpha))
        std::terminate();
}

}  // namespace fuzz
