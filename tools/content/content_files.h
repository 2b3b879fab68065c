#pragma once
// File helpers of the content build: whole-file reads, and writes that replace a
// file only through a temp file and a rename, and only when its bytes change
// (so an unchanged output keeps its time stamp).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"

namespace content {

std::optional<engine::Bytes> ReadFileBytes(const std::filesystem::path& file);
std::optional<std::string> ReadFileText(const std::filesystem::path& file);

enum class WriteResult { Unchanged, Written, Failed };
WriteResult WriteFileIfChanged(const std::filesystem::path& file, engine::ByteView bytes,
                               std::string* error);
WriteResult WriteFileIfChanged(const std::filesystem::path& file, std::string_view text,
                               std::string* error);

// Upper-case hexadecimal MD5, as the manifests' check codes.
std::string Md5Hex(engine::ByteView bytes);

}  // namespace content
