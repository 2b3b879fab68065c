#pragma once
// What the device says about itself: identifiers, hardware, screen, language and
// memory. The device parameters read it; DesktopDeviceFacts answers from the
// desktop's own sources.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The engine's numbering of system languages.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

// A POSIX locale name ("fi_FI.UTF-8", "zh_TW", "C") to the language it names.
SystemLanguage LanguageFromLocale(std::string_view locale);

struct RefreshRate {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
};

class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;

    // A random id made once for this installation; empty when there is none.
    virtual std::string DeviceUniqueIdentifier() = 0;
    virtual std::string DeviceName() = 0;
    virtual std::string DeviceModel() = 0;
    virtual std::string OperatingSystem() = 0;
    virtual std::string ProcessorType() = 0;
    virtual std::string EngineVersion() = 0;
    // In MB.
    virtual int SystemMemorySize() = 0;
    virtual int GraphicsMemorySize() = 0;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual float ScreenDpi() = 0;
    // One entry per resolution the screen supports.
    virtual std::vector<RefreshRate> ScreenRefreshRates() = 0;
    virtual SystemLanguage Language() = 0;
    // Bytes; each may throw when the figure cannot be read.
    virtual std::int64_t ManagedHeapInUse() = 0;
    virtual std::int64_t ManagedHeapReserved() = 0;
    virtual std::int64_t TotalAllocatedMemory() = 0;
    virtual std::int64_t TotalReservedMemory() = 0;
    // Real seconds since the app started.
    virtual float RealtimeSinceStartup() = 0;
};

// The desktop's answers: uname, /proc, /sys and the locale environment, the
// fixed ones read once. The unique id lives in `id_file` (created with a fresh
// random id when missing; no file, no id). Screen figures are the engine's screen;
// the desktop reports no refresh rates or graphics memory.
class DesktopDeviceFacts : public DeviceFacts {
public:
    explicit DesktopDeviceFacts(std::filesystem::path id_file = {});

    std::string DeviceUniqueIdentifier() override;
    std::string DeviceName() override;
    std::string DeviceModel() override;
    std::string OperatingSystem() override;
    std::string ProcessorType() override;
    std::string EngineVersion() override;
    int SystemMemorySize() override;
    int GraphicsMemorySize() override { return 0; }
    int ScreenWidth() override;
    int ScreenHeight() override;
    float ScreenDpi() override;
    std::vector<RefreshRate> ScreenRefreshRates() override { return {}; }
    SystemLanguage Language() override;
    std::int64_t ManagedHeapInUse() override;
    std::int64_t ManagedHeapReserved() override;
    std::int64_t TotalAllocatedMemory() override;
    std::int64_t TotalReservedMemory() override;
    float RealtimeSinceStartup() override;

private:
    std::filesystem::path id_file_;
    std::optional<std::string> id_;
    std::optional<std::string> model_;
    std::optional<std::string> os_;
    std::optional<std::string> cpu_;
    std::optional<int> memory_;
};

// Reads the id in `file`, or writes a new random one there (private to the user,
// replaced atomically). Empty when neither works.
std::string LoadOrCreateDeviceId(const std::filesystem::path& file);

}  // namespace game
