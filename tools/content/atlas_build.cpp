/*
 * Turns a list of SVG files into the bytes of one packed sprite atlas. Each SVG may have two JSON
 * sidecars beside it: one sets pivot, border and density, the other expands the drawing into
 * numbered frames by filling in `{{name}}` placeholders. Sprites are rendered one by one, gathered
 * under unique names, sorted, packed and encoded. The first failure ends the build with an empty
 * optional and a message in the caller's error string, which may be null. A separate function
 * lists the files a build reads, so its suffixes must stay in step with those the build looks up.
 */
#include "tools/content/atlas_build.h"

#include "engine/atlas_asset.h"
#include "engine/sprite.h"
#include "tools/content/svg_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace content {
namespace {

// Upper limit for "frames", checked before any frame is allocated or rendered.
constexpr int kMaxFrames = 1000;

// Returns `nullopt_t` so that a function returning any kind of optional can report and leave in
// one statement.
std::nullopt_t Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

// Binary mode keeps the bytes as stored, with no newline translation. An empty file yields an
// empty string; the empty optional means the file could not be opened.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the last extension and stays in the same directory: `ui/coin.svg` with ".frames.json"
// gives `ui/coin.frames.json`.
std::filesystem::path Sidecar(const std::filesystem::path& svg, const char* suffix) {
    return svg.parent_path() / (svg.stem().string() + suffix);
}

// Up to 4 decimals, no trailing zeros, never "-0".
std::string FormatNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text = buffer;
    // "%.4f" always prints a decimal point, so this loop stops there and cannot eat the zeros of a
    // whole number: "100.0000" becomes "100." and then "100".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A tiny negative value such as -0.00001 rounds to "-0.0000", which the stripping above leaves
    // as "-0".
    if (text == "-0")
        text = "0";
    return text;
}

struct SpriteSettings {
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec4 border;
    float pixels_per_unit = 100;
};

// Without a sidecar the defaults are returned. A sidecar that exists must be right in full: an
// unreadable file, an unknown key or a bad value fails instead of falling back to defaults.
std::optional<SpriteSettings> ReadSettings(const std::filesystem::path& svg, float scale,
                                           std::string* error) {
    SpriteSettings settings;
    const auto file = Sidecar(svg, ".sprite.json");
    if (!std::filesystem::exists(file))
        return settings;
    const auto text = ReadText(file);
    const auto json = text ? engine::parse_json(*text) : std::nullopt;
    if (!json || !json->is_object())
        return Fail(error, file.string() + ": not a JSON object");
    for (const auto& [key, value] : json->items()) {
        const std::vector<double> n = engine::json_numbers(value);
        if (key == "pivot" && value.is_array() && n.size() == 2) {
            settings.pivot = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        } else if (key == "border" && value.is_array() && n.size() == 4 &&
                   std::all_of(n.begin(), n.end(), [](double v) { return v >= 0; })) {
            // The sidecar gives borders in unscaled units, while the bitmap is rendered at
            // `scale`: a border of 8 at scale 2 becomes 16. The pivot is stored as written.
            settings.border = {static_cast<float>(n[0] * scale), static_cast<float>(n[1] * scale),
                               static_cast<float>(n[2] * scale), static_cast<float>(n[3] * scale)};
        } else if (key == "pixels_per_unit" && value.is_number() && n.size() == 1 && n[0] > 0) {
            // Scaled along with the pixels, so the size in units stays put: 50 pixels at 100 per
            // unit and 100 pixels at 200 per unit both span half a unit.
            settings.pixels_per_unit = static_cast<float>(n[0] * scale);
        } else {
            return Fail(error, file.string() + ": \"" + key + "\" is unknown or out of range");
        }
    }
    return settings;
}

// One placeholder's value over the animation: either fixed text or a number running from `from` to
// `to`. A single number is stored with both ends equal.
struct ValueRange {
    bool constant_text = false;
    std::string text;
    double from = 0;
    double to = 0;
};

// Copies `svg` in one pass, replacing each `{{name}}`. Names match exactly, spaces included.
// Inserted text is not scanned again, so a value containing braces is not expanded, and it goes in
// without XML escaping. Unknown names are dropped from the output, and the first one is kept in
// `missing`.
std::string Substitute(std::string_view svg, const std::map<std::string, std::string>& values,
                       std::string* missing) {
    std::string out;
    out.reserve(svg.size());
    std::size_t at = 0;
    while (at < svg.size()) {
        const std::size_t open = svg.find("{{", at);
        if (open == std::string_view::npos) {
            out.append(svg.substr(at));
            break;
        }
        const std::size_t close = svg.find("}}", open + 2);
        // An opening "{{" that is never closed is ordinary text, copied through to the end.
        if (close == std::string_view::npos) {
            out.append(svg.substr(at));
            break;
        }
        out.append(svg.substr(at, open - at));
        const std::string name(svg.substr(open + 2, close - open - 2));
        if (auto it = values.find(name); it != values.end()) {
            out.append(it->second);
        } else if (missing && missing->empty()) {
            *missing = name;
        }
        at = close + 2;
    }
    return out;
}

}  // namespace

// Works on text alone; reading and rendering are left to the caller. The whole description is
// checked before the first frame is made.
std::optional<std::vector<FrameSource>> ExpandFrames(std::string_view stem, std::string_view svg,
                                                     const engine::Json& frames,
                                                     std::string* error) {
    if (!frames.is_object())
        return Fail(error, "a frame description is a JSON object");
    const int count = engine::json_get<int>(frames, "frames", 0);
    const int digits = engine::json_get<int>(frames, "digits", 2);
    if (count < 1 || count > kMaxFrames)
        return Fail(error, "\"frames\" must be 1 to " + std::to_string(kMaxFrames));
    // Numbering starts at 0, so the widest number is `count - 1`: 100 frames end at 99 and fit the
    // default 2 digits, while 101 frames need "digits" set to 3.
    if (digits < 1 || digits > 6 ||
        std::to_string(count - 1).size() > static_cast<std::size_t>(digits))
        return Fail(error, "\"digits\" must be 1 to 6 and wide enough for every frame number");
    std::map<std::string, ValueRange> ranges;
    if (auto values = frames.find("values"); values != frames.end()) {
        if (!values->is_object())
            return Fail(error, "\"values\" is an object of names");
        for (const auto& [name, value] : values->items()) {
            ValueRange range;
            const std::vector<double> n = engine::json_numbers(value);
            if (value.is_string()) {
                range.constant_text = true;
                range.text = value.get<std::string>();
            } else if (value.is_number() && n.size() == 1) {
                range.from = range.to = n[0];
            } else if (value.is_array() && n.size() == 2) {
                range.from = n[0];
                range.to = n[1];
            } else {
                return Fail(error, "value \"" + name + "\" is a string, a number or [from, to]");
            }
            ranges.emplace(name, std::move(range));
        }
    }
    // A misspelled setting fails here instead of being silently ignored.
    for (const auto& [key, value] : frames.items()) {
        if (key != "frames" && key != "digits" && key != "values")
            return Fail(error, "\"" + key + "\" is not a frame setting");
    }
    std::vector<FrameSource> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Both ends are included: with 5 frames, frame 1 has t = 0.25, so [10, 20] gives "12.5",
        // and frame 4 reaches 20. A single frame uses `from`, which also avoids dividing by zero.
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
        std::map<std::string, std::string> values;
        for (const auto& [name, range] : ranges) {
            values[name] = range.constant_text
                               ? range.text
                               : FormatNumber(range.from + (range.to - range.from) * t);
        }
        std::string missing;
        FrameSource frame;
        frame.svg = Substitute(svg, values, &missing);
        if (!missing.empty())
            return Fail(error, "placeholder {{" + missing + "}} has no value");
        std::string number = std::to_string(i);
        // The digits check above guarantees that this unsigned subtraction cannot wrap. Frame 7
        // with 2 digits becomes "07".
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
        frame.name = std::string(stem) + "_" + number + ".png";
        out.push_back(std::move(frame));
    }
    return out;
}

// The set removes duplicates and sorts the paths, so the result does not depend on the order of
// `svgs`. Sidecars are listed only if they exist at the time of the call.
std::vector<std::filesystem::path> AtlasInputs(const std::vector<std::filesystem::path>& svgs) {
    std::set<std::filesystem::path> files;
    for (const auto& svg : svgs) {
        files.insert(svg);
        for (const char* suffix : {".sprite.json", ".frames.json"}) {
            const auto sidecar = Sidecar(svg, suffix);
            if (std::filesystem::exists(sidecar))
                files.insert(sidecar);
        }
    }
    return {files.begin(), files.end()};
}

std::optional<engine::Bytes> BuildSpriteAtlas(const std::vector<std::filesystem::path>& svgs,
                                              const AtlasOptions& options, std::string* error) {
    // Written as a negated comparison so that NaN is rejected too; `isfinite` then rules out
    // infinity.
    if (!(options.scale > 0) || !std::isfinite(options.scale))
        return Fail(error, "the atlas scale must be positive");
    std::vector<engine::SpriteSource> sources;
    std::set<std::string> names;
    // Returns false if the name is taken. This matters across files as well: frame 0 of `coin.svg`
    // and a plain `coin_00.svg` both claim "coin_00.png", as do SVGs with the same stem in
    // different directories.
    auto add = [&](std::string name, engine::Bitmap pixels, const SpriteSettings& settings) {
        if (!names.insert(name).second)
            return false;
        sources.push_back({std::move(name), std::move(pixels), settings.pivot, settings.border,
                           settings.pixels_per_unit});
        return true;
    };
    for (const auto& svg : svgs) {
        const auto settings = ReadSettings(svg, options.scale, error);
        if (!settings)
            return std::nullopt;
        const auto frames_file = Sidecar(svg, ".frames.json");
        // With no frame description, the SVG is rendered straight from its file as a single
        // sprite.
        if (!std::filesystem::exists(frames_file)) {
            auto pixels = RenderSvg(svg, options.scale, error);
            if (!pixels)
                return std::nullopt;
            const std::string name = svg.stem().string() + ".png";
            if (!add(name, std::move(*pixels), *settings))
                return Fail(error, "sprite " + name + " comes from two sources");
            continue;
        }
        const auto text = ReadText(svg);
        if (!text)
            return Fail(error, "cannot open " + svg.string());
        const auto frames_text = ReadText(frames_file);
        const auto frames_json = frames_text ? engine::parse_json(*frames_text) : std::nullopt;
        if (!frames_json)
            return Fail(error, frames_file.string() + ": not JSON");
        auto frames = ExpandFrames(svg.stem().string(), *text, *frames_json, error);
        if (!frames) {
            // `ExpandFrames` knows no paths, so the file is put in front of its message here.
            if (error)
                *error = frames_file.string() + ": " + *error;
            return std::nullopt;
        }
        for (auto& frame : *frames) {
            auto pixels = RenderSvgText(frame.svg, options.scale, error);
            if (!pixels) {
                if (error)
                    *error = svg.string() + " frame " + frame.name + ": " + *error;
                return std::nullopt;
            }
            // Every frame of one SVG shares the same pivot, border and density.
            if (!add(frame.name, std::move(*pixels), *settings))
                return Fail(error, "sprite " + frame.name + " comes from two sources");
        }
    }
    if (sources.empty())
        return Fail(error, "an atlas needs at least one sprite");
    // Names are unique by now, so this gives the packer one fixed order whatever the order of
    // `svgs`.
    std::sort(sources.begin(), sources.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    auto atlas = engine::Atlas::pack(std::move(sources), options.max_size, options.padding);
    if (!atlas)
        return Fail(error, "the sprites do not fit in " + std::to_string(options.max_size) + " x " +
                               std::to_string(options.max_size) + " pixels");
    engine::Bytes bytes = engine::encode_atlas_asset(*atlas, error);
    // Empty output is how a failed encoding is recognised.
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

}  // namespace content
