/*
 * Turns a script and a pixel size into an open font, and text in that font into coverage pixels.
 * face() looks in its cache first, then has load() fetch the bytes and opens a font over them in
 * memory. A shipped file that cannot be read or opened gives way to the system's; other failures
 * are remembered in the script's Source and not tried again. Setting or clearing a source ends in
 * changed(), which closes that script's fonts and takes a new revision. Callers reach the one
 * registry through fonts(), and reset_fonts() replaces it.
 */
#include "engine/font_registry.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace engine {
namespace detail {

// Closes its font when destroyed, so it has to stay the only holder of that pointer; FontFace
// keeps it in a unique_ptr.
struct OpenFont {
    TTF_Font* font = nullptr;
    ~OpenFont() {
        if (font)
            TTF_CloseFont(font);
    }
};

}  // namespace detail
namespace {

// Unique across resets, so a layout made against an earlier registry never looks current.
std::uint64_t next_revision() {
    // The first number handed out is 1, so 0 never equals a registry's revision.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The four-letter tag that tells the shaper which of a font's script rules to apply. Kana and
// Hangul count as Cjk in script_of(), so they are shaped under Hani too.
const char* script_tag(Script script) {
    switch (script) {
        case Script::Latin:
            return "Latn";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Arabic:
            return "Arab";
        case Script::Thai:
            return "Thai";
        case Script::Cjk:
            return "Hani";
    }
    return "Latn";
}

const char* script_name(Script script) {
    switch (script) {
        case Script::Latin:
            return "Latin";
        case Script::Cyrillic:
            return "Cyrillic";
        case Script::Arabic:
            return "Arabic";
        case Script::Thai:
            return "Thai";
        case Script::Cjk:
            return "CJK";
    }
    return "?";
}

// The lambda runs once per process. A failed start is logged that one time and the answer stays
// false, so face() returns nullptr from then on without another try.
bool ttf_ready() {
    static const bool ready = [] {
        // A library that is already running is used as it is, without starting it a second time.
        if (TTF_WasInit() > 0 || TTF_Init() == 0)
            return true;
        log_error(std::string("Text: cannot start the font library: ") + TTF_GetError());
        return false;
    }();
    return ready;
}

// Reads a whole file, or gives nullopt when it is missing, empty or ends early. The error_code
// form of file_size reports a missing file without throwing, which load() relies on to move on to
// the system font.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

}  // namespace

// The order of the tests matters, because some narrow ranges lie inside wider ones that answer
// differently.
std::optional<Script> script_of(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return Script::Latin;
    if (c < 0xC0)
        return std::nullopt;
    // U+00D7 and U+00F7, the multiplication and division signs, sit among the accented Latin
    // letters but belong to no script.
    if (c < 0x0370)
        return c == 0xD7 || c == 0xF7 ? std::nullopt : std::optional(Script::Latin);
    // Has to come before the punctuation test below: U+2DE0 to U+2DFF are Cyrillic marks inside
    // the range 0x2000 to 0x2E7F.
    if ((c >= 0x0400 && c <= 0x052F) || (c >= 0x1C80 && c <= 0x1C8F) ||
        (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F))
        return Script::Cyrillic;
    // Arabic-Indic digits are shared like other digits. They lie inside the first Arabic range, so
    // they are picked out before it.
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
        return std::nullopt;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
        (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF))
        return Script::Arabic;
    if (c >= 0x0E00 && c <= 0x0E7F)
        return Script::Thai;
    if (c >= 0x1E00 && c <= 0x1EFF)
        return Script::Latin;
    if (c >= 0x2000 && c <= 0x2E7F)
        return std::nullopt;
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000)
        return Script::Cjk;
    // Whatever no range claimed is drawn with the Latin font: Greek U+03B1 ends here, and so does
    // an emoji such as U+1F600, which is below 0x20000.
    return Script::Latin;
}

FontFace::FontFace(std::unique_ptr<detail::OpenFont> font) : font_(std::move(font)) {}
FontFace::~FontFace() = default;

int FontFace::ascent() const {
    return TTF_FontAscent(font_->font);
}
// SDL_ttf gives the descent as a negative offset from the baseline; callers get it as a positive
// distance.
int FontFace::descent() const {
    return -TTF_FontDescent(font_->font);
}
int FontFace::line_skip() const {
    return TTF_FontLineSkip(font_->font);
}

int FontFace::measure(const std::string& utf8, bool right_to_left) const {
    if (utf8.empty())
        return 0;
    // The direction is stored in the font, and an earlier measure() or render() may have left the
    // other one, so it is set on each call.
    TTF_SetFontDirection(font_->font, right_to_left ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font_->font, utf8.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

bool FontFace::provides(char32_t code) const {
    return font_ && font_->font && TTF_GlyphIsProvided32(font_->font, code) != 0;
}

FontRegistry::FontRegistry() : revision_(next_revision()) {}
FontRegistry::~FontRegistry() = default;

std::filesystem::path FontRegistry::system_font(Script script) {
    const std::filesystem::path noto = "/usr/share/fonts/truetype/noto";
    switch (script) {
        case Script::Latin:
        case Script::Cyrillic:
            return noto / "NotoSans-Regular.ttf";
        case Script::Arabic:
            return noto / "NotoSansArabic-Regular.ttf";
        case Script::Thai:
            return noto / "NotoSansThai-Regular.ttf";
        case Script::Cjk:
            return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    }
    return {};
}

// Latin and Cyrillic name the same file, yet each script keeps its own source and its own open
// fonts.
const char* FontRegistry::shipped_font_name(Script script) {
    switch (script) {
        case Script::Latin:
        case Script::Cyrillic:
            return "NotoSans-Subset.ttf";
        case Script::Arabic:
            return "NotoSansArabic-Subset.ttf";
        case Script::Thai:
            return "NotoSansThai-Subset.ttf";
        case Script::Cjk:
            return "NotoSansCJK-Subset.otf";
    }
    return "";
}

// A script whose file is absent keeps its source and its open fonts. The count is of scripts, not
// files: a folder holding just NotoSans-Subset.ttf returns 2.
int FontRegistry::use_font_folder(const std::filesystem::path& folder) {
    int taken = 0;
    for (int s = 0; s < kScriptCount; ++s) {
        const Script script = static_cast<Script>(s);
        std::error_code ec;
        const std::filesystem::path file = folder / shipped_font_name(script);
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        // The last flag is system_fallback, which only sources set here carry; a font given by
        // set_font_file() or set_font_bytes() fails without a substitute.
        sources_[s] = Source{file, nullptr, 0, false, false, true};
        changed(script);
        ++taken;
    }
    return taken;
}

// Call this after a script's source is replaced. A face left in the cache would go on being
// returned by face(), which checks the cache before the source.
void FontRegistry::changed(Script script) {
    const int s = static_cast<int>(script);
    std::erase_if(faces_, [s](const auto& entry) { return entry.first.first == s; });
    revision_ = next_revision();
}

void FontRegistry::set_font_file(Script script, std::filesystem::path file, int face) {
    sources_[static_cast<int>(script)] = Source{std::move(file), nullptr, face, false, false};
    changed(script);
}

void FontRegistry::set_font_bytes(Script script, std::vector<std::uint8_t> bytes, int face) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // Marked as loaded at once, so load() never looks for a file for these bytes.
    sources_[static_cast<int>(script)] = Source{std::nullopt, std::move(shared), face, true, false};
    changed(script);
}

void FontRegistry::clear_font(Script script) {
    sources_[static_cast<int>(script)] = Source{};
    changed(script);
}

// Makes sure the source holds its bytes. Success and failure are both remembered, so a file is
// read once and a missing one is logged once, until the source is replaced.
bool FontRegistry::load(Script script) {
    Source& source = sources_[static_cast<int>(script)];
    if (source.loaded || source.failed)
        return source.loaded;
    std::filesystem::path file = source.file ? *source.file : system_font(script);
    auto bytes = read_file(file);
    if (!bytes && source.system_fallback) {
        log_warning(std::string("Text: cannot read the shipped ") + script_name(script) + " font " +
                    file.string() + "; using the system's");
        file = system_font(script);
        bytes = read_file(file);
    }
    if (!bytes) {
        source.failed = true;
        log_error(std::string("Text: cannot read the ") + script_name(script) + " font " +
                  file.string());
        return false;
    }
    source.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    source.loaded = true;
    return true;
}

// Sizes outside 1 to 1024 are clamped before the lookup, so requests for 0 and for 1 pixel share
// one cache entry.
const FontFace* FontRegistry::face(Script script, int pixels) {
    pixels = std::clamp(pixels, 1, 1024);
    const std::pair key{static_cast<int>(script), pixels};
    if (auto found = faces_.find(key); found != faces_.end())
        return found->second.get();
    Source& source = sources_[static_cast<int>(script)];
    if (!ttf_ready() || !load(script))
        return nullptr;
    // Best fit tries many sizes; keep the cache bounded.
    if (faces_.size() > 64)
        faces_.clear();
    // The stream reads the vector in place and SDL_ttf loads glyphs from it on demand, so
    // source.bytes must outlive the font. The 1 passed on opening hands the stream over, to be
    // closed with the font or on failure.
    SDL_RWops* rw =
        SDL_RWFromConstMem(source.bytes->data(), static_cast<int>(source.bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontIndexRW(rw, 1, pixels, source.face) : nullptr;
    if (!font && source.system_fallback) {
        log_warning(std::string("Text: cannot open the shipped ") + script_name(script) +
                    " font: " + TTF_GetError() + "; using the system's");
        // Clearing the source also clears system_fallback, so the retry below goes to the system
        // file and can happen only once.
        source = Source{};
        return face(script, pixels);
    }
    if (!font) {
        // load() returns the loaded flag for a source already tried, so it has to be false here
        // for later calls to end in nullptr.
        source.failed = true;
        source.loaded = false;
        log_error(std::string("Text: cannot open the ") + script_name(script) +
                  " font: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontScriptName(font, script_tag(script));
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    auto open = std::make_unique<detail::OpenFont>();
    open->font = font;
    auto& face = faces_[key];
    face = std::make_unique<FontFace>(std::move(open));
    return face.get();
}

namespace {

// Expects a row inside the picture; alpha holds width bytes per row with no padding.
bool RowHasInk(const RunPixels& run, int y) {
    const auto row = run.alpha.begin() + static_cast<std::ptrdiff_t>(y) * run.width;
    return std::any_of(row, row + run.width, [](std::uint8_t a) { return a != 0; });
}

// A run taller than the font's line grew where its ink leaves the line: upwards when ink
// reaches its top row (stacked marks), else downwards. Grown both ways, the extra is counted
// above, which keeps the marks whole.
int AboveAscent(const RunPixels& run, int line_height) {
    // With a line height of 24 and a run 30 rows high the extra is 6: ink in row 0 makes all 6
    // count as above the ascent, an empty row 0 makes it 0.
    const int extra = run.height - line_height;
    if (extra <= 0 || run.width <= 0)
        return 0;
    return RowHasInk(run, 0) ? extra : 0;
}

}  // namespace

// Each early return gives a picture of 0 by 0 with no alpha. The face is const, but its font's
// script and direction are changed.
RunPixels FontRegistry::render(const FontFace& face, Script script, const std::string& utf8,
                               bool right_to_left) {
    RunPixels out;
    if (utf8.empty())
        return out;
    TTF_Font* font = face.font_->font;
    TTF_SetFontScriptName(font, script_tag(script));
    TTF_SetFontDirection(font, right_to_left ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        log_error(std::string("Text: cannot draw a run: ") + TTF_GetError());
        return out;
    }
    // RGBA32 fixes the byte order in memory on every platform, so byte 3 of each pixel is its
    // alpha.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) {
        log_error(std::string("Text: cannot convert a run: ") + SDL_GetError());
        return out;
    }
    out.width = surface->w;
    out.height = surface->h;
    out.alpha.resize(static_cast<std::size_t>(out.width) * out.height);
    SDL_LockSurface(surface);
    for (int y = 0; y < out.height; ++y) {
        // Surface rows may be padded, so they are stepped by pitch, while the copy is packed to
        // width.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < out.width; ++x)
            out.alpha[static_cast<std::size_t>(y) * out.width + x] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    out.above_ascent = AboveAscent(out, TTF_FontHeight(font));
    return out;
}

namespace {
std::unique_ptr<FontRegistry>& registry() {
    static std::unique_ptr<FontRegistry> instance = std::make_unique<FontRegistry>();
    return instance;
}
}  // namespace

FontRegistry& fonts() {
    return *registry();
}

// The new registry is built before the old one is destroyed. References from fonts() and faces
// taken earlier dangle afterwards.
void reset_fonts() {
    registry() = std::make_unique<FontRegistry>();
}

}  // namespace engine
