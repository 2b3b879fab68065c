#pragma once
// The file an SDK stand-in writes what it was given to: one JSON record per line,
// appended and flushed line by line, so a test or a person can read along. A
// file that was never opened, or cannot be written, takes records and drops them.

#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/json.h"

namespace sdk {

class JsonLinesFile {
public:
    // Appends to `file` from now on; false (logged) when it cannot be opened.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return out_.is_open(); }
    const std::filesystem::path& path() const { return path_; }

    // {"name": name, "parameters": parameters, "time": UTC now with milliseconds}.
    void WriteEvent(std::string_view name, const engine::Json& parameters);

private:
    std::ofstream out_;
    std::filesystem::path path_;
    bool warned_ = false;
};

}  // namespace sdk
