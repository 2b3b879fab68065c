#pragma once
// The game's stored settings: a key-value store of strings, 32-bit ints and
// 32-bit floats kept in one SQLite file.
//
// Values are read once when the store opens and then live in memory; set and
// delete only change memory. save() writes every change since the last save in
// one transaction, so a crash or power cut leaves either the old save or the new
// one, never half of it. Nothing is saved implicitly: the game calls save() at its
// save points, and changes made after the last save are lost on destruction.
//
// Main thread only: there is no locking inside.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class StoredSettings {
public:
    // Opens (or creates) the file and loads every value. A damaged file is logged
    // and kept under a ".bad" suffix (never deleted); the store starts with every
    // value that could still be read from it, written to a new file. A file of
    // another program is kept under a ".foreign" suffix and the store starts empty.
    // A file that can be read but not written (a read-only or full disk, a folder
    // of another user) is read and the store is read_only(). Never throws for a
    // bad file.
    explicit StoredSettings(std::filesystem::path file);
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    bool has(std::string_view key) const;
    // True when the key holds text (not a number).
    bool has_string(std::string_view key) const;
    // The value written out whatever its type ("7", "0.5" or the text); empty when absent.
    std::string get_as_text(std::string_view key) const;

    // A missing key, or one stored with another type, gives the fallback.
    std::string get_string(std::string_view key, std::string_view fallback = "") const;
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0) const;

    // Setting a key replaces its value and its type.
    void set_string(std::string_view key, std::string_view value);
    void set_int(std::string_view key, std::int32_t value);
    void set_float(std::string_view key, float value);

    void delete_key(std::string_view key);
    void delete_all();

    // Writes the changes since the last successful save. On failure the error is
    // logged, the changes stay pending (the next save retries) and false is
    // returned. Returns true when there was nothing to write.
    bool save();

    // True when the file could be read but not written: the values are there, but
    // saves fail (each one tries to write again) and say so in the log.
    bool read_only() const;

    // True while changes are waiting for a save.
    bool dirty() const;

    const std::filesystem::path& file() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
