/*
 * Keeps one append-only stream and turns each event into a JSON line with a UTC stamp. Open starts
 * the stream and rearms the warning, WriteEvent relies on both, and Close leaves the object ready
 * for another Open. A failed write costs that record and does not end the log.
 */
#include "sdk/event_log/json_lines_file.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/log.h"

namespace sdk {
namespace {

// "2026-12-31T01:02:03.456Z"
std::string UtcNowText() {
    using namespace std::chrono;
    // Date and time of day both come from this one reading, so they cannot disagree around
    // midnight.
    const auto now = floor<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(now - day);
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace

bool JsonLinesFile::Open(const std::filesystem::path& file) {
    // A stream that is still open refuses a second open, so the old file is closed first.
    Close();
    path_ = file;
    warned_ = false;
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    out_.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (!out_) {
        engine::log_warning("[SDK] cannot open " + file.string());
        return false;
    }
    return true;
}

void JsonLinesFile::Close() {
    if (out_.is_open())
        out_.close();
    out_.clear();
}

void JsonLinesFile::WriteEvent(std::string_view name, const engine::Json& parameters) {
    if (!out_.is_open())
        return;
    engine::Json line = engine::Json::object();
    line["name"] = std::string(name);
    line["parameters"] = parameters;
    line["time"] = UtcNowText();
    out_ << engine::dump_json(line) << '\n';
    out_.flush();
    // One warning per Open, so a full disk does not add a log line for each event.
    if (!out_ && !warned_) {
        warned_ = true;
        engine::log_warning("[SDK] cannot write " + path_.string());
    }
    // A stream ignores output while its error bits are set; clearing them lets the next record try
    // again.
    out_.clear();
}

}  // namespace sdk
