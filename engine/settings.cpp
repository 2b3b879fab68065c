#include "engine/settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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

// What went wrong, and whose fault it is: only damage in the file, or a file
// that is not ours, is a reason to keep it aside. A busy lock, a read-only or full
// disk, a folder that cannot be written or a failing device must never cost the
// player their save.
enum class Blame { place, damage, foreign };

struct Failure {
    std::string message;
    Blame blame = Blame::place;
    int code = SQLITE_ERROR;
};

bool is_damage(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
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
    return Failure{std::move(message), is_damage(code) ? Blame::damage : Blame::place, code};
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

// Reads rows with `sql` (key, type, value) into `out` until the end or the first
// failure. With `until_known`, stops at the first key `out` already holds (a scan
// from the other end got that far).
std::optional<Failure> read_rows(sqlite3* handle, const char* sql, ValueMap& out,
                                 bool until_known = false) {
    Statement statement;
    if (auto failure = prepare(handle, sql, statement))
        return failure;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::string key = column_string(statement.get(), 0);
        if (until_known && out.contains(key))
            return std::nullopt;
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

std::optional<Failure> read_values(sqlite3* handle, ValueMap& out) {
    return read_rows(handle, "SELECT key, type, value FROM settings", out);
}

// Every row of a damaged file that can still be read: a scan by key from the
// front stops at the first damaged page, a scan from the back comes up to it.
ValueMap salvage(sqlite3* handle) {
    ValueMap rows;
    read_rows(handle, "SELECT key, type, value FROM settings ORDER BY key", rows);
    read_rows(handle, "SELECT key, type, value FROM settings ORDER BY key DESC", rows, true);
    return rows;
}

// Values as read back from a file: NaN is the same as NaN.
bool same_values(const ValueMap& a, const ValueMap& b) {
    auto same = [](const Value& x, const Value& y) {
        const auto* fx = std::get_if<float>(&x);
        const auto* fy = std::get_if<float>(&y);
        if (fx && fy && std::isnan(*fx) && std::isnan(*fy))
            return true;
        return x == y;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& x, const auto& y) {
        return x.first == y.first && same(x.second, y.second);
    });
}

// A file with tables but no settings table is some other program's data: the
// store must neither adopt it silently nor write into it.
std::optional<Failure> check_ours(sqlite3* handle, bool& has_settings) {
    has_settings = false;
    Statement statement;
    if (auto failure =
            prepare(handle, "SELECT name FROM sqlite_schema WHERE type = 'table'", statement)) {
        return failure;
    }
    std::string others;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const std::string name = column_string(statement.get(), 0);
        if (name == "settings") {
            has_settings = true;
        } else if (!name.starts_with("sqlite_")) {
            others += others.empty() ? "" : ", ";
            others += name;
        }
    }
    if (rc != SQLITE_DONE)
        return failure_of(handle, rc, "read the tables");
    if (!has_settings && !others.empty())
        return Failure{"it holds no settings, only other tables: " + others, Blame::foreign};
    return std::nullopt;
}

std::optional<Failure> quick_check(sqlite3* handle) {
    std::string check;
    if (auto failure = query_text(handle, "PRAGMA quick_check", check))
        return failure;
    if (check != "ok")
        return Failure{"integrity check: " + check, Blame::damage};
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

// Writes each of `keys` (its value in `values`, or its removal when `values` lacks
// it) in one transaction, after emptying the table when `clear_first`.
std::optional<Failure> write_keys(sqlite3* handle, const ValueMap& values,
                                  const std::vector<std::string_view>& keys, bool clear_first) {
    if (auto failure = exec(handle, "BEGIN IMMEDIATE"))
        return failure;
    auto fail = [&](std::optional<Failure> failure) {
        if (!sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    };
    if (clear_first) {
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
    for (const std::string_view key : keys) {
        const auto it = values.find(key);
        std::optional<Failure> failure;
        if (it == values.end()) {
            bind_text(erase.get(), 1, key);
            failure = run(erase.get(), "delete a key");
        } else {
            bind_text(upsert.get(), 1, key);
            bind_text(upsert.get(), 2, type_name(it->second));
            bind_value(upsert.get(), 3, it->second);
            failure = run(upsert.get(), "write a key");
        }
        if (failure)
            return fail(failure);
    }
    if (auto failure = exec(handle, "COMMIT"))
        return fail(failure);
    return std::nullopt;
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

// The files SQLite keeps beside a database: they belong to it and go where it goes.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

bool exists_with_side_files(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec)))
        return true;
    for (const char* side : kSideFiles) {
        if (fs::exists(fs::symlink_status(with_suffix(file, side), ec)))
            return true;
    }
    return false;
}

// settings.db.bad, or settings.db.1.bad, ... when an earlier one is still there.
fs::path free_aside_name(const fs::path& file, std::string_view suffix) {
    fs::path candidate = with_suffix(file, suffix);
    for (int n = 1; exists_with_side_files(candidate); ++n)
        candidate = with_suffix(file, "." + std::to_string(n) + std::string(suffix));
    return candidate;
}

// SQLite reads a file name given as a URI with %-escapes and a query.
std::string file_uri(const fs::path& file, std::string_view query) {
    const std::string name = file.string();
    std::string uri = name.starts_with('/') ? "file://" : "file:";
    for (const char c : name) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

int open_db(const std::string& name, int flags, Db& out) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    out.reset(raw);
    if (raw) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    }
    return rc;
}

// Closes a connection to a file that is going aside as it was found: the last
// connection to close would otherwise copy the log into the file first.
void close_untouched(Db& db) {
    if (db)
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.reset();
}

// Opens `file` for reading only, where it may not be written: as it is or, when
// not even the log's index can be made beside it, as a file nothing changes
// (which does not see saves still in the log). Not so when another process holds
// it locked: that one may be writing it.
std::optional<Failure> open_for_reading(const fs::path& file, Db& out, bool& has_settings) {
    int rc = open_db(file_uri(file, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out);
    std::optional<Failure> failure = rc == SQLITE_OK ? check_ours(out.get(), has_settings)
                                                     : failure_of(out.get(), rc, "open to read");
    const int cause = failure ? failure->code & 0xff : SQLITE_OK;
    if (!failure || failure->blame != Blame::place || cause == SQLITE_BUSY ||
        cause == SQLITE_LOCKED) {
        return failure;
    }
    rc =
        open_db(file_uri(file, "mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out);
    failure = rc == SQLITE_OK ? check_ours(out.get(), has_settings)
                              : failure_of(out.get(), rc, "open to read");
    if (failure)
        return failure;
    std::error_code ec;
    const fs::path log_file = with_suffix(file, "-wal");
    if (fs::is_regular_file(log_file, ec) && fs::file_size(log_file, ec) > 0)
        log_warning("Settings: the last saves, still in " + log_file.string() + ", cannot be read");
    return std::nullopt;
}

// Writes `values` into a new file at `path` and reads it back: true only when the
// file holds exactly them.
bool write_checked_file(const fs::path& path, const ValueMap& values) {
    std::error_code ec;
    for (const char* side : {"", "-journal"})
        fs::remove(with_suffix(path, side), ec);
    std::optional<Failure> failure;
    {
        Db db;
        const int rc = open_db(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
        failure = rc != SQLITE_OK ? failure_of(db.get(), rc, "create") : exec(db.get(), kSchema);
        if (!failure) {
            std::vector<std::string_view> keys;
            for (const auto& entry : values)
                keys.push_back(entry.first);
            failure = write_keys(db.get(), values, keys, false);
        }
    }
    if (!failure) {
        Db db;
        ValueMap read;
        const int rc = open_db(path.string(), SQLITE_OPEN_READONLY, db);
        failure = rc != SQLITE_OK ? failure_of(db.get(), rc, "reopen") : quick_check(db.get());
        if (!failure)
            failure = read_values(db.get(), read);
        if (!failure && !same_values(read, values))
            failure = Failure{"it reads back otherwise", Blame::damage};
    }
    if (failure) {
        log_error("Settings: cannot write a new " + path.string() + " (" + failure->message + ")");
        fs::remove(path, ec);
        return false;
    }
    return true;
}

// Keeps `file` (with its side files, so it can still be opened and examined) under
// a free name ending in `suffix` and puts `fresh` in its place. The file stays at
// its name (a second link) until `fresh` is renamed over it, so that the game never
// finds no file there, and its log goes aside first, so that it never plays into
// the new file.
bool replace_keeping_aside(const fs::path& file, const fs::path& fresh, std::string_view suffix) {
    const fs::path aside = free_aside_name(file, suffix);
    std::error_code ec;
    fs::create_hard_link(file, aside, ec);
    if (ec) {
        // A file system without hard links: a moment without a file is the lesser harm.
        fs::rename(file, aside, ec);
        if (ec) {
            log_error("Settings: could not keep " + file.string() + " aside: " + ec.message());
            return false;
        }
    }
    std::vector<const char*> moved;
    for (const char* side : kSideFiles) {
        const fs::path from = with_suffix(file, side);
        if (!fs::exists(fs::symlink_status(from, ec)))
            continue;
        fs::rename(from, with_suffix(aside, side), ec);
        if (ec) {
            log_error("Settings: could not move " + from.string() + " aside: " + ec.message());
            for (const char* back : moved)
                fs::rename(with_suffix(aside, back), with_suffix(file, back), ec);
            if (fs::exists(file, ec))
                fs::remove(aside, ec);
            else
                fs::rename(aside, file, ec);
            return false;
        }
        moved.push_back(side);
    }
    fs::rename(fresh, file, ec);
    if (ec) {
        log_error("Settings: could not put the new file in place: " + ec.message());
        return false;
    }
    sync_directory(file.parent_path());
    log_error("Settings: the file was kept as " + aside.string());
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
    // or when the file went away while the game ran).
    bool rewrite_all = false;
    // False while the file's values have not been read (it was busy or failing at
    // open); the next save reads them first so as not to lose sight of them.
    bool loaded = false;
    // The file was read but cannot be written; each save tries again.
    bool read_only = false;

    std::optional<Failure> connect(bool load);
    std::optional<Failure> set_up(sqlite3* handle, bool load, bool existed);
    void adopt(ValueMap& read);
    bool open(bool at_save);
    bool open_read_only();
    bool replace_file(Blame blame);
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
    Db opened;
    const int rc = open_db(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, opened);
    if (rc != SQLITE_OK)
        return failure_of(opened.get(), rc, "open");
    if (auto failure = set_up(opened.get(), load, existed)) {
        close_untouched(opened);
        return failure;
    }
    db = std::move(opened);
    return std::nullopt;
}

std::optional<Failure> StoredSettings::State::set_up(sqlite3* handle, bool load, bool existed) {
    // SQLite opens a file it may not write for reading only, without a word.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return Failure{"the file cannot be written", Blame::place};
    // Before the journal mode below changes anything in another program's file.
    bool has_settings = false;
    if (auto failure = check_ours(handle, has_settings))
        return failure;

    // WAL with synchronous=FULL: a commit returns only after the log is synced,
    // so a finished save survives power loss as well as a killed process
    // (NORMAL would survive the kill but may lose the last saves on power loss).
    std::string mode;
    if (auto failure = query_text(handle, "PRAGMA journal_mode=WAL", mode))
        return failure;
    if (mode != "wal")
        return Failure{"journal mode stays " + mode, Blame::place};
    if (auto failure = exec(handle, "PRAGMA synchronous=FULL"))
        return failure;
    if (auto failure = quick_check(handle))
        return failure;
    if (auto failure = exec(handle, kSchema))
        return failure;
    if (!existed)
        sync_directory(file.parent_path());

    if (load) {
        ValueMap read;
        if (auto failure = read_values(handle, read))
            return failure;
        adopt(read);
    }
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

// Opens the file, reading it unless that was done. A damaged file is replaced by
// one holding every value that could still be read from it, another program's
// file by an empty one; both are kept aside. A file that can be read but not
// written is read, and the store stays read-only.
bool StoredSettings::State::open(bool at_save) {
    std::error_code ec;
    const bool existed = fs::exists(file, ec);
    auto failure = connect(!loaded);
    if (!failure) {
        read_only = false;
        return true;
    }
    log_error("Settings: cannot use " + file.string() + " (" + failure->message + ")");
    if (failure->blame != Blame::place)
        return replace_file(failure->blame);
    // At a save, memory already holds what the file was read for.
    if (at_save || !existed)
        return false;
    return open_read_only();
}

bool StoredSettings::State::open_read_only() {
    Db reader;
    bool has_settings = false;
    std::optional<Failure> failure = open_for_reading(file, reader, has_settings);
    ValueMap read;
    if (!failure && has_settings) {
        failure = quick_check(reader.get());
        if (!failure)
            failure = read_values(reader.get(), read);
    }
    if (failure && failure->blame == Blame::damage) {
        if (reader)
            read = salvage(reader.get());
        log_error("Settings: " + file.string() + " is damaged (" + failure->message + "); " +
                  std::to_string(read.size()) + " values could still be read");
    } else if (failure) {
        log_error("Settings: cannot read " + file.string() + " either (" + failure->message + ")");
        if (failure->blame == Blame::place)
            return false;
    }
    adopt(read);
    read_only = true;
    log_error("Settings: " + file.string() +
              " cannot be written: the game plays from what it read, but nothing can be saved");
    return false;
}

// Builds the new file beside the old one from memory (and what could still be read
// from the old file), checks it and only then replaces the old file, which is kept.
bool StoredSettings::State::replace_file(Blame blame) {
    if (!loaded && blame == Blame::damage) {
        Db reader;
        bool has_settings = false;
        ValueMap read;
        if (!open_for_reading(file, reader, has_settings) && has_settings)
            read = salvage(reader.get());
        close_untouched(reader);
        log_error("Settings: " + std::to_string(read.size()) +
                  " values could still be read from the damaged file");
        adopt(read);
    }
    loaded = true;
    const fs::path fresh = with_suffix(file, ".new");
    if (!write_checked_file(fresh, values))
        return false;
    if (!replace_keeping_aside(file, fresh, blame == Blame::damage ? ".bad" : ".foreign")) {
        std::error_code ec;
        fs::remove(fresh, ec);
        return false;
    }
    if (auto failure = connect(false)) {
        log_error("Settings: cannot use the new " + file.string() + " (" + failure->message + ")");
        return false;
    }
    return true;
}

std::optional<Failure> StoredSettings::State::write_changes() {
    std::vector<std::string_view> keys;
    if (rewrite_all) {
        for (const auto& entry : values)
            keys.push_back(entry.first);
    } else {
        keys.assign(changed.begin(), changed.end());
    }
    return write_keys(db.get(), values, keys, rewrite_all);
}

StoredSettings::StoredSettings(std::filesystem::path file) : state_(std::make_unique<State>()) {
    state_->file = std::move(file);
    state_->open(false);
}

StoredSettings::~StoredSettings() = default;

bool StoredSettings::has(std::string_view key) const {
    return state_->find(key) != nullptr;
}

bool StoredSettings::has_string(std::string_view key) const {
    const Value* value = state_->find(key);
    return value && std::holds_alternative<std::string>(*value);
}

std::string StoredSettings::get_as_text(std::string_view key) const {
    const Value* value = state_->find(key);
    if (!value)
        return {};
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                char digits[32];
                const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
                return std::string(digits, end);
            }
        },
        *value);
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

bool StoredSettings::read_only() const {
    return state_->read_only;
}

bool StoredSettings::dirty() const {
    return state_->rewrite_all || !state_->changed.empty();
}

const std::filesystem::path& StoredSettings::file() const {
    return state_->file;
}

}  // namespace engine
