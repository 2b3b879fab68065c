#pragma once
// The game's stored settings: one store, opened by start-up, through which game
// code reads and writes its text values (the save-backed modules keep their JSON
// under keys of their own). Writes stay in memory until Save flushes them.
//
// And the player's two privacy decisions, kept together in "PrivacyFlag_Key" as
// "a,b" with "1" for set: read before anything that sends personal data.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace game {

class SaveTool {
public:
    // Makes `store` the game's stored settings (start-up, or a test); the tool owns it.
    static void Attach(std::unique_ptr<engine::StoredSettings> store);
    // Opens the settings file and attaches it.
    static void Open(const std::filesystem::path& file);
    // Drops the store; changes not yet saved are lost (tests, or shutdown after a Save).
    static void Detach();
    // The attached store, or nullptr.
    static engine::StoredSettings* Store();

    // Before a store is attached: nothing is stored, reads give the default, and
    // the first use is logged.
    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    // Whether the key holds text; a number stored under it reads as the fallback above.
    static bool HasText(std::string_view key);
    // The stored value written out whatever its kind ("7", "0.5" or the text itself);
    // empty for an absent key.
    static std::string GetAsText(std::string_view key);
    // Does not flush.
    static void SetString(std::string_view key, std::string_view value);
    // Writes every change to disk; a failure is logged by the store and retried next time.
    static void Save();
    // Nothing happens for an absent key.
    static void DeleteKey(std::string_view key);
};

class PrivacyFlag {
public:
    static bool IsConsentGiven();
    // Sets the consent for good, writes and flushes.
    static void SetFirstFlag();
    static bool IsSecondFlagSet();
    // Sets the data opt-out for good, writes and flushes.
    static void SetSecondFlag();

    // Forgets what was read, so the next query reads the store again (tests).
    static void Reset();

private:
    static void Load();
    static void Write();
};

}  // namespace game
