#include "engine/settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The value keeps its type: a get of another type gives the fallback.
using Value = std::variant<std::string, std::int32_t, float>;
using ValueMap = std::map<std::string, Value, std::less<>>;

// Long enough to ride out a checkpoint by a second instance of the game, short
// enough not to freeze a frame for long.
constexpr int kBusyTimeoutMs = 500;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value"
    ") WITHOUT ROWID";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// What went wrong, and whether it says the file itself is bad (as opposed to a
// busy lock, a full disk or a failing device, which must not cost the player
// their save).
struct Failure {
    std::string message;
    bool file_is_bad = false;
};

bool is_damage(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
        case SQLITE_ERROR:  // e.g. a "settings" table of another shape
        case SQLITE_SCHEMA:
        case SQLITE_FORMAT:
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

Failure failure_of(sqlite3* db, int code, std::string_view doing) {
    std::string message(doing);
    message += ": ";
    message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return Failure{std::move(message), is_damage(code)};
}

std::optional<Failure> exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return failure_of(db, rc, sql);
    return std::nullopt;
}

std::optional<Failure> prepare(sqlite3* db, const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK)
        return failure_of(db, rc, sql);
    return std::nullopt;
}

// Runs a statement that yields one text row and returns that text.
std::optional<Failure> query_text(sqlite3* db, const char* sql, std::string& out) {
    Statement statement;
    if (auto failure = prepare(db, sql, statement))
        return failure;
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW)
        return failure_of(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc, sql);
    const auto* text = sqlite3_column_text(statement.get(), 0);
    out.assign(text ? reinterpret_cast<const char*>(text) : "",
               static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
    return std::nullopt;
}

std::string column_string(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return std::string(text ? reinterpret_cast<const char*>(text) : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A row that does not hold a value of its stated type is skipped.
std::optional<Value> read_value(sqlite3_stmt* statement, std::string_view type) {
    const int storage = sqlite3_column_type(statement, 2);
    if (type == "string" && storage == SQLITE_TEXT)
        return column_string(statement, 2);
    if (type == "int" && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(statement, 2);
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    if (type == "float") {
        // SQLite turns NaN into NULL, so NULL reads back as NaN.
        if (storage == SQLITE_NULL)
            return std::numeric_limits<float>::quiet_NaN();
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            // A finite value past a float's range cannot have been saved by us.
            const double v = sqlite3_column_double(statement, 2);
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
                return std::nullopt;
            return static_cast<float>(v);
        }
    }
    return std::nullopt;
}

std::optional<Failure> read_values(sqlite3* handle, ValueMap& out) {
    Statement statement;
    if (auto failure = prepare(handle, "SELECT key, type, value FROM settings", statement)) {
        return failure;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::string key = column_string(statement.get(), 0);
        const std::string type = column_string(statement.get(), 1);
        if (auto value = read_value(statement.get(), type)) {
            out.insert_or_assign(std::move(key), std::move(*value));
        } else {
            log_warning("Settings: skipped key \"" + key + "\" with an unreadable " + type +
                        " value");
        }
    }
    if (rc != SQLITE_DONE)
        return failure_of(handle, rc, "read settings");
    return std::nullopt;
}

const char* type_name(const Value& value) {
    switch (value.index()) {
        case 0:
            return "string";
        case 1:
            return "int";
        default:
            return "float";
    }
}

int bind_value(sqlite3_stmt* statement, int index, const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()),
                                 SQLITE_TRANSIENT);
    }
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return sqlite3_bind_int(statement, index, *i);
    }
    const float f = std::get<float>(value);
    if (std::isnan(f))
        return sqlite3_bind_null(statement, index);
    return sqlite3_bind_double(statement, index, f);
}

int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

// A new file's directory entry must reach the disk too, or a power cut can lose
// the whole file even though its contents were synced.
void sync_directory(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// settings.db.bad, or settings.db.1.bad, ... when an earlier bad file is still there.
fs::path free_bad_name(const fs::path& file) {
    std::error_code ec;
    fs::path candidate = with_suffix(file, ".bad");
    for (int n = 1; fs::exists(candidate, ec) || fs::exists(with_suffix(candidate, "-wal"), ec);
         ++n) {
        std::string suffix = ".";
        suffix += std::to_string(n);
        suffix += ".bad";
        candidate = with_suffix(file, suffix);
    }
    return candidate;
}

// Keeps the bad file (and its journal files, so it can still be opened and
// examined) under a new name; true when the original name is free again.
bool move_aside(const fs::path& file) {
    const fs::path bad = free_bad_name(file);
    std::error_code ec;
    fs::rename(file, bad, ec);
    if (ec && fs::exists(file)) {
        log_error("Settings: could not move the damaged file " + file.string() +
                  " aside: " + ec.message());
        return false;
    }
    for (const char* side : {"-wal", "-shm"}) {
        const fs::path from = with_suffix(file, side);
        if (!fs::exists(from, ec))
            continue;
        fs::rename(from, with_suffix(bad, side), ec);
        if (ec) {
            log_error("Settings: could not move " + from.string() + " aside: " + ec.message());
            return false;
        }
    }
    log_error("Settings: the damaged file was kept as " + bad.string());
    return true;
}

}  // namespace

struct StoredSettings::State {
    fs::path file;
    Db db;
    ValueMap values;
    // Keys set or deleted since the last save.
    std::set<std::string, std::less<>> changed;
    // The file must be made to hold exactly what memory holds (after delete_all,
    // or when the file was replaced by a fresh one).
    bool rewrite_all = false;
    // False while the file's values have not been read (it was busy or failing at
    // open); the next save reads them first so as not to lose sight of them.
    bool loaded = false;

    std::optional<Failure> connect(bool load);
    void adopt(ValueMap& read);
    bool open(bool at_save);
    std::optional<Failure> write_changes();

    const Value* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
    void put(std::string_view key, Value value) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(std::string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
        changed.emplace(key);
    }
};

std::optional<Failure> StoredSettings::State::connect(bool load) {
    db.reset();
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db opened(raw);
    if (rc != SQLITE_OK) {
        Failure failure = failure_of(opened.get(), rc, "open");
        // Nothing to move aside when there is no file (a missing folder, say).
        failure.file_is_bad = failure.file_is_bad && existed;
        return failure;
    }
    sqlite3_extended_result_codes(opened.get(), 1);
    sqlite3_busy_timeout(opened.get(), kBusyTimeoutMs);

    // WAL with synchronous=FULL: a commit returns only after the log is synced,
    // so a finished save survives power loss as well as a killed process
    // (NORMAL would survive the kill but may lose the last saves on power loss).
    std::string mode;
    if (auto failure = query_text(opened.get(), "PRAGMA journal_mode=WAL", mode))
        return failure;
    if (mode != "wal")
        return Failure{"journal mode stays " + mode, false};
    if (auto failure = exec(opened.get(), "PRAGMA synchronous=FULL"))
        return failure;

    std::string check;
    if (auto failure = query_text(opened.get(), "PRAGMA quick_check", check))
        return failure;
    if (check != "ok")
        return Failure{"integrity check: " + check, true};
    if (auto failure = exec(opened.get(), kSchema))
        return failure;
    if (!existed)
        sync_directory(file.parent_path());

    if (load) {
        ValueMap read;
        if (auto failure = read_values(opened.get(), read))
            return failure;
        adopt(read);
    }
    db = std::move(opened);
    return std::nullopt;
}

// Memory wins over the file for every key changed since the store opened.
void StoredSettings::State::adopt(ValueMap& read) {
    loaded = true;
    if (rewrite_all)
        return;
    for (auto& [key, value] : read) {
        if (!changed.contains(key))
            values.emplace(key, std::move(value));
    }
}

// Opens the file, reading it unless that was done; on a bad file keeps it aside
// and starts a fresh one.
bool StoredSettings::State::open(bool at_save) {
    auto failure = connect(!loaded);
    if (!failure)
        return true;
    log_error("Settings: cannot use " + file.string() + " (" + failure->message + ")");
    if (!failure->file_is_bad || !move_aside(file))
        return false;
    loaded = true;  // a fresh file has nothing to read
    // At a save, whatever memory holds must now go to the fresh file.
    if (at_save)
        rewrite_all = true;
    failure = connect(false);
    if (!failure)
        return true;
    log_error("Settings: cannot create " + file.string() + " (" + failure->message + ")");
    return false;
}

std::optional<Failure> StoredSettings::State::write_changes() {
    sqlite3* handle = db.get();
    if (auto failure = exec(handle, "BEGIN IMMEDIATE"))
        return failure;
    auto fail = [&](std::optional<Failure> failure) {
        if (!sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    };
    if (rewrite_all) {
        if (auto failure = exec(handle, "DELETE FROM settings"))
            return fail(failure);
    }
    Statement upsert;
    Statement erase;
    if (auto failure =
            prepare(handle, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?, ?, ?)",
                    upsert)) {
        return fail(failure);
    }
    if (auto failure = prepare(handle, "DELETE FROM settings WHERE key = ?", erase)) {
        return fail(failure);
    }
    auto run = [&](sqlite3_stmt* statement, std::string_view doing) -> std::optional<Failure> {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE)
            return failure_of(handle, rc, doing);
        return std::nullopt;
    };
    auto write_key = [&](const std::string& key) -> std::optional<Failure> {
        const Value* value = find(key);
        if (!value) {
            bind_text(erase.get(), 1, key);
            return run(erase.get(), "delete a key");
        }
        bind_text(upsert.get(), 1, key);
        bind_text(upsert.get(), 2, type_name(*value));
        bind_value(upsert.get(), 3, *value);
        return run(upsert.get(), "write a key");
    };
    if (rewrite_all) {
        for (const auto& [key, value] : values) {
            if (auto failure = write_key(key))
                return fail(failure);
        }
    } else {
        for (const auto& key : changed) {
            if (auto failure = write_key(key))
                return fail(failure);
        }
    }
    if (auto failure = exec(handle, "COMMIT"))
        return fail(failure);
    return std::nullopt;
}

StoredSettings::StoredSettings(std::filesystem::path file) : state_(std::make_unique<State>()) {
    state_->file = std::move(file);
    state_->open(false);
}

StoredSettings::~StoredSettings() = default;

bool StoredSettings::has(std::string_view key) const {
    return state_->find(key) != nullptr;
}

std::string StoredSettings::get_string(std::string_view key, std::string_view fallback) const {
    const Value* value = state_->find(key);
    const auto* s = value ? std::get_if<std::string>(value) : nullptr;
    return s ? *s : std::string(fallback);
}

std::int32_t StoredSettings::get_int(std::string_view key, std::int32_t fallback) const {
    const Value* value = state_->find(key);
    const auto* i = value ? std::get_if<std::int32_t>(value) : nullptr;
    return i ? *i : fallback;
}

float StoredSettings::get_float(std::string_view key, float fallback) const {
    const Value* value = state_->find(key);
    const auto* f = value ? std::get_if<float>(value) : nullptr;
    return f ? *f : fallback;
}

void StoredSettings::set_string(std::string_view key, std::string_view value) {
    state_->put(key, std::string(value));
}

void StoredSettings::set_int(std::string_view key, std::int32_t value) {
    state_->put(key, value);
}

void StoredSettings::set_float(std::string_view key, float value) {
    state_->put(key, value);
}

void StoredSettings::delete_key(std::string_view key) {
    auto it = state_->values.find(key);
    if (it != state_->values.end()) {
        state_->values.erase(it);
    } else if (state_->loaded) {
        return;
    }
    // Marked even when unseen: a file not read yet may hold the key.
    state_->changed.emplace(key);
}

void StoredSettings::delete_all() {
    state_->values.clear();
    state_->changed.clear();
    state_->rewrite_all = true;
}

bool StoredSettings::save() {
    State& s = *state_;
    if (!dirty())
        return true;
    std::error_code ec;
    // A file removed while the game runs is written anew rather than into the void.
    if (s.db && !fs::exists(s.file, ec)) {
        s.db.reset();
        s.rewrite_all = true;
    }
    if (!s.db && !s.open(true)) {
        log_error("Settings: not saved; the changes are kept for the next save");
        return false;
    }
    if (auto failure = s.write_changes()) {
        log_error("Settings: save failed (" + failure->message +
                  "); the changes are kept for the next save");
        return false;
    }
    s.changed.clear();
    s.rewrite_all = false;
    return true;
}

bool StoredSettings::dirty() const {
    return state_->rewrite_all || !state_->changed.empty();
}

const std::filesystem::path& StoredSettings::file() const {
    return state_->file;
}

}  // namespace engine
