/*
 * Answers questions about the device from the desktop's own sources: uname, files under /proc,
 * /sys and /etc, the locale variables, malloc's counters and the engine's screen. Small readers
 * turn a missing file or key into empty text, and the methods above them choose the fallback; the
 * two process memory totals throw instead. Id, model, system, processor and memory size are kept
 * from the first call, so an empty or zero result is kept as well. The id comes from a file that
 * is written once and read again on later runs.
 */
#include "framework/device_facts.h"
#include "engine/screen.h"

#include <malloc.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engine/bytes.h"
#include "engine/engine.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

std::string Trim(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// A file that cannot be opened leaves the line empty, so callers only test for empty text.
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

// The value of the first "key<sep>value" line of a file.
std::string ReadField(const std::filesystem::path& file, std::string_view key, char sep) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first separator splits the line, so a value may contain more of them. The key
        // is trimmed because /proc/cpuinfo pads its keys with tabs before the colon.
        const size_t at = line.find(sep);
        if (at != std::string::npos && Trim(line.substr(0, at)) == key)
            return Trim(line.substr(at + 1));
    }
    return {};
}

// When uname fails, every field is an empty string, so callers can build text from the result
// without a check.
utsname Uname() {
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return name;
}

// Sixteen bytes in lower-case hex make 32 characters. Any other text, such as a cut-off line or
// upper-case digits, counts as no id and leads to a new one.
bool IsIdText(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::int64_t PageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    if (size <= 0)
        throw std::runtime_error("no page size");
    return size;
}

// Pages of the process: field 0 the whole address space, field 1 what is resident.
std::int64_t StatmField(int field) {
    std::ifstream in("/proc/self/statm");
    std::int64_t values[2] = {-1, -1};
    in >> values[0] >> values[1];
    // The field must be 0 or 1, the only indexes of the array. The kernel counts in pages: 5000
    // pages of 4096 bytes give 20480000.
    if (!in || values[field] < 0)
        throw std::runtime_error("no memory figures");
    return values[field] * PageSize();
}

}  // namespace

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // The encoding and modifier go first, then the underscore splits the rest: "fi_FI.UTF-8"
    // becomes "fi_FI", then "fi" and "FI". "C" matches no code and ends as Unknown.
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view lang = name.substr(0, name.find('_'));
    // The size test holds only when there is an underscore. Without it, "en" would ask for a
    // substring from position 3 of 2, which throws.
    const std::string_view region = name.size() > lang.size() ? name.substr(lang.size() + 1) : "";
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO")
            return SystemLanguage::ChineseTraditional;
        if (region == "CN" || region == "SG")
            return SystemLanguage::ChineseSimplified;
        // A bare "zh" or another region does not settle the script, so the general value is
        // returned.
        return SystemLanguage::Chinese;
    }
    struct Entry {
        std::string_view code;
        SystemLanguage language;
    };
    // Codes are matched exactly, in lower case. Several may share a language: nb, nn and no are
    // all Norwegian.
    static constexpr Entry kCodes[] = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
        {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
        {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
        {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
        {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
        {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
        {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
        {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
        {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
        {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
        {"vi", SystemLanguage::Vietnamese},    {"hi", SystemLanguage::Hindi},
    };
    for (const Entry& entry : kCodes) {
        if (entry.code == lang)
            return entry.language;
    }
    return SystemLanguage::Unknown;
}

std::string LoadOrCreateDeviceId(const std::filesystem::path& file) {
    if (file.empty())
        return {};
    // Reading comes first, so a valid id is never overwritten.
    const std::string existing = ReadFirstLine(file);
    if (IsIdText(existing))
        return existing;

    std::random_device random;
    engine::Bytes bytes(16);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    const std::string id = engine::to_hex(bytes);

    // This error is not tested: if the directory is still missing, opening the temporary file
    // fails and the write check below reports it.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // The temporary file sits beside the target, because a rename is atomic only within one file
    // system.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << "\n";
        // Flushing before the test brings out write errors such as a full disk, so a partial id
        // never reaches the final name.
        if (!out.flush()) {
            DebugTool::LogError(DebugTag::Main, "Device id cannot be written to " + file.string());
            std::filesystem::remove(temp, error);
            return {};
        }
    }
    // Permissions are narrowed before the rename, so the file does not appear under its final name
    // first and become private later. The rename then overwrites this error code.
    std::filesystem::permissions(
        temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    std::filesystem::rename(temp, file, error);
    // An id that could not be stored is not returned, since the next run would make a different
    // one.
    if (error) {
        DebugTool::LogError(DebugTag::Main, "Device id cannot be kept in " + file.string());
        std::filesystem::remove(temp, error);
        return {};
    }
    return id;
}

DesktopDeviceFacts::DesktopDeviceFacts(std::filesystem::path id_file)
    : id_file_(std::move(id_file)) {}

std::string DesktopDeviceFacts::DeviceUniqueIdentifier() {
    // An empty result fills the optional too, so a failed attempt is not repeated by this object.
    if (!id_)
        id_ = LoadOrCreateDeviceId(id_file_);
    return *id_;
}

std::string DesktopDeviceFacts::DeviceName() {
    // The last byte stays zero because gethostname need not terminate a name that it cuts off.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) != 0)
        return {};
    return host.data();
}

std::string DesktopDeviceFacts::DeviceModel() {
    if (model_)
        return *model_;
    const std::string vendor = ReadFirstLine("/sys/class/dmi/id/sys_vendor");
    const std::string product = ReadFirstLine("/sys/class/dmi/id/product_name");
    // The vendor alone is not used: without a product name the answer is the machine type from
    // uname, such as "x86_64".
    if (!product.empty())
        model_ = vendor.empty() ? product : vendor + " " + product;
    else
        model_ = Uname().machine;
    return *model_;
}

std::string DesktopDeviceFacts::OperatingSystem() {
    if (os_)
        return *os_;
    const utsname name = Uname();
    std::string text = std::string(name.sysname) + " " + name.release;
    std::string pretty = ReadField("/etc/os-release", "PRETTY_NAME", '=');
    // The value in os-release is usually quoted. The length test keeps a lone quote, which is both
    // front and back, from making the count wrap below zero.
    if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"')
        pretty = pretty.substr(1, pretty.size() - 2);
    if (!pretty.empty())
        text += " " + pretty;
    os_ = text;
    return text;
}

std::string DesktopDeviceFacts::ProcessorType() {
    if (!cpu_) {
        const std::string model = ReadField("/proc/cpuinfo", "model name", ':');
        cpu_ = model.empty() ? std::string(Uname().machine) : model;
    }
    return *cpu_;
}

std::string DesktopDeviceFacts::EngineVersion() {
    return "1.0.0";
}

int DesktopDeviceFacts::SystemMemorySize() {
    if (!memory_) {
        const std::string total = ReadField("/proc/meminfo", "MemTotal", ':');  // "16318432 kB"
        // Parsing stops at the space before "kB": 16318432 / 1024 gives 15935 MB, rounded down. A
        // missing line parses as 0.
        memory_ = static_cast<int>(std::strtoll(total.c_str(), nullptr, 10) / 1024);
    }
    return *memory_;
}

SystemLanguage DesktopDeviceFacts::Language() {
    // The first variable that is set and not empty decides, even if its language is Unknown:
    // LC_ALL=C hides LANG=fi_FI.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

std::int64_t DesktopDeviceFacts::ManagedHeapInUse() {
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

std::int64_t DesktopDeviceFacts::ManagedHeapReserved() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are counted in hblkhd and not in arena, so both
    // are added.
    return static_cast<std::int64_t>(info.arena + info.hblkhd);
}

std::int64_t DesktopDeviceFacts::TotalAllocatedMemory() {
    return StatmField(1);
}

std::int64_t DesktopDeviceFacts::TotalReservedMemory() {
    return StatmField(0);
}

float DesktopDeviceFacts::RealtimeSinceStartup() {
    if (engine::Engine::has_current())
        return static_cast<float>(engine::Engine::current().time().unscaled_time());
    // Without an engine, time runs from the first call that gets here, so that call returns about
    // 0.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

int DesktopDeviceFacts::ScreenWidth() {
    return engine::screen().width();
}

int DesktopDeviceFacts::ScreenHeight() {
    return engine::screen().height();
}

float DesktopDeviceFacts::ScreenDpi() {
    return engine::screen().dpi();
}

}  // namespace game
