#pragma once
// Fonts for text, one per script. The content build ships font files subset to the game's
// texts in the package; a script given none (by folder, file or bytes), or whose shipped
// file cannot be read, uses the system's Noto file for it. Fonts are opened on demand at
// each pixel size a label asks for. One registry per process, reached through fonts().

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class Script : std::uint8_t { Latin, Cyrillic, Arabic, Thai, Cjk };
inline constexpr int kScriptCount = 5;

// The script a code point is written in, or nullopt for one every script shares (spaces,
// digits, punctuation).
std::optional<Script> script_of(char32_t code);
// Whether the script runs right to left.
inline bool is_right_to_left(Script script) {
    return script == Script::Arabic;
}

namespace detail {
struct OpenFont;
}

// An open font at one pixel size, owned by the registry: valid until its next face() call
// or change.
class FontFace {
public:
    // In pixels.
    int ascent() const;
    int descent() const;
    int line_skip() const;
    // Width in pixels of `utf8` shaped in one direction; 0 on failure.
    int measure(const std::string& utf8, bool right_to_left) const;
    // Whether the font has a glyph for the character.
    bool provides(char32_t code) const;

    explicit FontFace(std::unique_ptr<detail::OpenFont> font);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

private:
    friend class FontRegistry;
    std::unique_ptr<detail::OpenFont> font_;
};

// Coverage of a shaped run: white, with the glyphs' coverage in alpha.
struct RunPixels {
    int width = 0;
    int height = 0;
    // Rows above the font's ascent: marks stacked higher than the ascent grow the picture
    // upwards, so its baseline lies this much lower than a plain run's.
    int above_ascent = 0;
    std::vector<std::uint8_t> alpha;
};

class FontRegistry {
public:
    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Sets the font of a script (TrueType or OpenType, `face` within a collection).
    void set_font_file(Script script, std::filesystem::path file, int face = 0);
    void set_font_bytes(Script script, std::vector<std::uint8_t> bytes, int face = 0);
    // Back to the system file for the script.
    void clear_font(Script script);
    // Each script whose shipped file (shipped_font_name) is in `folder` uses it; the
    // others keep what they had. Returns how many scripts took a file from there.
    int use_font_folder(const std::filesystem::path& folder);
    // The file name of a script's font in the package's font folder.
    static const char* shipped_font_name(Script script);

    // The script's font at `pixels` per em, or nullptr when it cannot be read (logged once
    // per font).
    const FontFace* face(Script script, int pixels);
    // Renders `utf8` shaped in one direction; empty on failure (logged).
    RunPixels render(const FontFace& face, Script script, const std::string& utf8,
                     bool right_to_left);

    // Changes whenever a script's font changes; layouts made before are stale.
    std::uint64_t revision() const { return revision_; }

    // The system file used for a script without a font of its own.
    static std::filesystem::path system_font(Script script);

private:
    struct Source {
        std::optional<std::filesystem::path> file;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        int face = 0;
        bool loaded = false;
        bool failed = false;
        // A shipped file that cannot be read gives way to the system file.
        bool system_fallback = false;
    };
    void changed(Script script);
    bool load(Script script);

    Source sources_[kScriptCount];
    // By script and pixel size.
    std::map<std::pair<int, int>, std::unique_ptr<FontFace>> faces_;
    std::uint64_t revision_;
};

FontRegistry& fonts();
// Forgets every font set and closes the open ones (between tests).
void reset_fonts();

}  // namespace engine
