/*
 * Both reads go through ReadFileBytes and both writes through the byte overload of
 * WriteFileIfChanged, so binary mode and error handling live in one place. I/O failures come back
 * as an empty optional, or as Failed with a message if the caller passed an `error`.
 */
#include "tools/content/content_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "engine/crypto.h"

namespace content {

namespace fs = std::filesystem;

std::optional<engine::Bytes> ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    engine::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadFileText(const fs::path& file) {
    std::optional<engine::Bytes> bytes = ReadFileBytes(file);
    if (!bytes)
        return std::nullopt;
    return engine::to_string(*bytes);
}

WriteResult WriteFileIfChanged(const fs::path& file, engine::ByteView bytes, std::string* error) {
    std::error_code ec;
    // Equal sizes alone prove nothing, so the bytes are compared too; a missing file sets `ec` and
    // falls through to the write.
    if (fs::file_size(file, ec) == bytes.size() && !ec) {
        std::optional<engine::Bytes> old = ReadFileBytes(file);
        if (old && std::equal(old->begin(), old->end(), bytes.begin(), bytes.end()))
            return WriteResult::Unchanged;
    }
    // The result is not checked here: if the folder could not be made, opening the temp file fails
    // and the flush test below reports it.
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename, which an open handle can block on
        // Windows.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes buffered bytes out, so a failed open, a short write or a full disk shows
        // up before the old file is replaced.
        if (!out.flush()) {
            if (error)
                *error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return WriteResult::Failed;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        if (error)
            *error = "cannot replace " + file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

WriteResult WriteFileIfChanged(const fs::path& file, std::string_view text, std::string* error) {
    return WriteFileIfChanged(
        file, engine::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        error);
}

std::string Md5Hex(engine::ByteView bytes) {
    std::string hex = engine::to_hex(engine::md5(bytes));
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

}  // namespace content
