#pragma once
// The fuzz entries' folder for files: one for the run, removed at exit, in memory
// where the machine has a memory file system (the settings store syncs every save).

#include <filesystem>

namespace fuzz {

// Emptied on every call.
const std::filesystem::path& scratch_folder();

}  // namespace fuzz
