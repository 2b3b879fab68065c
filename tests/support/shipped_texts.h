#pragma once
// The game's own text tables, read from the content sources: tests that show texts the way
// the game does, without a built package.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "framework/localization_manager.h"
#include "support/package_dir.h"

namespace testing_support {

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path ShippedTextTables() {
    return ContentSourceDir() / "bundles" / "local" / "localization";
}

// The localisation manager reads the shipped tables (call before its Init).
inline void UseShippedTextTables() {
    game::LocalizationManager::SetTableLoader([](const std::string&, const std::string& name) {
        return ReadWholeFile(ShippedTextTables() / name);
    });
}

}  // namespace testing_support
