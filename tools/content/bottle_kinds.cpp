/*
 * Turns source folders named pz... into generated bundle folders by slicing text and measuring
 * pixels: an SVG is cut into its groups, each group is rendered alone on the full canvas, and the
 * boxes of the drawn pixels give the crops, the inside's row table and the measurements.
 * BuildBottleKinds takes the folders in turn and, once all have succeeded, clears out output that
 * has no source any more; BuildKind does the work for one. Boxes count y downwards as pictures do,
 * while the row table counts up from the foot of the frame.
 */
#include "tools/content/bottle_kinds.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "engine/json.h"
#include "framework/json_util.h"
#include "puzzle/bottle_shape.h"
#include "tools/content/content_files.h"
#include "tools/content/svg_render.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Bump when the generated files change for the same sources.
constexpr const char* kGeneratorVersion = "bottle-kinds-3";

// Returns false so that a caller can report and leave in one statement; with a null `error` the
// message is dropped.
bool Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

// The pieces of an outline: its root start tag, its defs and its top-level groups.
struct Outline {
    // This view and the others in the struct point into the text given to ReadOutline and own
    // nothing, so that text must outlive the Outline.
    std::string_view rootOpen;
    std::string_view defs;
    // The transparent comparator lets a lookup take a character literal without building a
    // std::string.
    std::map<std::string, std::string_view, std::less<>> groups;
};

// The end of the element starting at `open` (a "<g" tag), nested groups counted.
size_t GroupEnd(std::string_view text, size_t open) {
    // Counts the open groups: the tag at `open` makes it 1, a nested group 2, its end tag 1 again,
    // and the end tag that brings it to 0 ends the element.
    int depth = 0;
    size_t at = open;
    while (at < text.size()) {
        const size_t next = text.find('<', at);
        if (next == std::string_view::npos)
            return std::string_view::npos;
        const std::string_view rest = text.substr(next);
        if (rest.starts_with("</g>")) {
            // The four characters of the end tag belong to the element, so the result is one past
            // it and `end - open` is its length.
            if (--depth == 0)
                return next + 4;
        } else if (rest.starts_with("<g ") || rest.starts_with("<g>")) {
            // A nested tag that closes itself has no end tag and must not raise the depth. Asking
            // for a space or bracket after the g keeps longer element names that begin with g out
            // of the count.
            const size_t close = text.find('>', next);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            if (text[close - 1] != '/')
                ++depth;
        }
        at = next + 1;
    }
    return std::string_view::npos;
}

std::optional<Outline> ReadOutline(std::string_view text, std::string* error) {
    Outline outline;
    const size_t root = text.find("<svg");
    // A failed first search is passed on as npos instead of being used as a start position, so one
    // test covers both a missing tag and an unfinished one.
    const size_t rootEnd = root == std::string_view::npos ? root : text.find('>', root);
    if (rootEnd == std::string_view::npos) {
        Fail(error, "no <svg> element");
        return std::nullopt;
    }
    outline.rootOpen = text.substr(root, rootEnd + 1 - root);
    // The defs are optional: without them the view stays empty and Document writes a blank line in
    // their place.
    const size_t defs = text.find("<defs>");
    if (defs != std::string_view::npos) {
        const size_t defsEnd = text.find("</defs>", defs);
        if (defsEnd == std::string_view::npos) {
            Fail(error, "unclosed <defs>");
            return std::nullopt;
        }
        outline.defs = text.substr(defs, defsEnd + 7 - defs);
    }
    size_t at = rootEnd + 1;
    while (true) {
        // The search text is seven characters long, which is why the name starts at `open + 7`. A
        // group is found only if id is its first attribute, in double quotes.
        const size_t open = text.find("<g id=\"", at);
        if (open == std::string_view::npos)
            break;
        const size_t nameStart = open + 7;
        const size_t nameEnd = text.find('"', nameStart);
        const size_t end = GroupEnd(text, open);
        if (nameEnd == std::string_view::npos || end == std::string_view::npos) {
            Fail(error, "unclosed group");
            return std::nullopt;
        }
        // emplace keeps the first group when an id occurs twice; the later one is dropped without
        // an error.
        outline.groups.emplace(std::string(text.substr(nameStart, nameEnd - nameStart)),
                               text.substr(open, end - open));
        // Going on behind the whole element skips the groups nested in it, so they get no entries
        // of their own.
        at = end;
    }
    return outline;
}

// Groups are written in the order of `ids`, and SVG paints later elements over earlier ones, so
// that order is the layering. An id without a group is left out silently; a caller that depends on
// one has to check first, as BuildKind does.
std::string Document(const Outline& outline, std::string_view rootOpen,
                     const std::vector<std::string>& ids) {
    std::string doc(rootOpen);
    doc += '\n';
    // The defs are copied whole, because any group may refer to something defined there.
    doc += outline.defs;
    doc += '\n';
    for (const std::string& id : ids) {
        auto it = outline.groups.find(id);
        if (it != outline.groups.end()) {
            doc += it->second;
            doc += '\n';
        }
    }
    doc += "</svg>\n";
    return doc;
}

// Keeps the outline's own root tag, so pictures of different groups share one canvas and their
// pixel positions can be compared and joined.
std::optional<engine::Bitmap> Render(const Outline& outline, const std::vector<std::string>& ids,
                                     std::string* error) {
    return RenderSvgText(Document(outline, outline.rootOpen, ids), 1.0f, error);
}

// An empty box adds nothing; joining its zeros would pull the result to the canvas origin.
// Otherwise {10, 20, 30, 40} and {5, 50, 10, 20} give {5, 20, 35, 50}.
PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// `piece` widened symmetrically to at least the frame's columns and stretched to
// the frame's top (or foot).
PixelBox ToFrameEdge(const PixelBox& piece, const PixelBox& frame, bool top) {
    if (piece.empty())
        return piece;
    // The larger overhang is added on both sides, which keeps the result centred on the frame.
    // With a frame over columns 10 to 110 and a piece over 4 to 114 the overhangs are 6 and 4, so
    // the box starts at 4 and is 112 wide.
    const int over =
        std::max({0, frame.x - piece.x, piece.x + piece.width - (frame.x + frame.width)});
    const int x = frame.x - over;
    const int width = frame.width + 2 * over;
    if (top) {
        // y counts downwards, so the smaller value is the higher edge. A piece that already rises
        // above the frame keeps its own top.
        const int y = std::min(frame.y, piece.y);
        return {x, y, width, piece.y + piece.height - y};
    }
    const int foot = std::max(frame.y + frame.height, piece.y + piece.height);
    return {x, piece.y, width, foot - piece.y};
}

// The groups cropped to a box: a picture of exactly the box's size.
std::string CroppedDocument(const Outline& outline, const std::vector<std::string>& ids,
                            const PixelBox& box) {
    // The box was measured in pixels of the full canvas but is written as viewBox units, so the
    // crop fits only if the outline draws one unit per pixel with its origin at 0, 0.
    const std::string root = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                             std::to_string(box.width) + "\" height=\"" +
                             std::to_string(box.height) + "\" viewBox=\"" + std::to_string(box.x) +
                             " " + std::to_string(box.y) + " " + std::to_string(box.width) + " " +
                             std::to_string(box.height) + "\">";
    return Document(outline, root, ids);
}

// Passing one text's hash as the start value for the next gives the hash of the texts joined, so a
// single number can cover several inputs. Bytes are taken as unsigned, which keeps the result
// independent of the signedness of char.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ull) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The views draw in design units, one sprite pixel per unit, around the sprite's centre.
engine::Json SpriteJson() {
    engine::Json j = engine::Json::object();
    // The atlas default would be 100. The pivot is not written, so it stays at the default centre.
    j["pixels_per_unit"] = 1;
    return j;
}

struct KindSettings {
    int id = 0;
    float waterRate = 0.85f;
    bool capOverBottle = true;
};

std::optional<KindSettings> ReadKind(const std::string& text, std::string* error) {
    const std::optional<engine::Json> json = engine::parse_json(text);
    if (!json || !json->is_object()) {
        Fail(error, "kind.json is not a JSON object");
        return std::nullopt;
    }
    KindSettings kind;
    // A missing id becomes 0 and is refused below, which makes it mandatory; the other two
    // settings fall back to the defaults of KindSettings.
    kind.id = engine::json_get(*json, "id", 0);
    kind.waterRate = engine::json_get(*json, "waterRate", kind.waterRate);
    kind.capOverBottle = engine::json_get(*json, "cap_over_bottle", kind.capOverBottle);
    if (kind.id <= 0 || kind.waterRate <= 0 || kind.waterRate > 1) {
        Fail(error, "kind.json needs an id and a waterRate in (0, 1]");
        return std::nullopt;
    }
    return kind;
}

// Writes files into one folder and remembers the first failure: later calls then write nothing and
// return false. Callers can therefore ignore the results in between and look only at the last one,
// and the first message is not overwritten.
class KindWriter {
public:
    KindWriter(const fs::path& folder, std::string* error) : folder_(folder), error_(error) {}

    bool Text(const std::string& name, std::string_view text) {
        if (!ok_)
            return false;
        std::string why;
        if (WriteFileIfChanged(folder_ / name, text, &why) == WriteResult::Failed)
            ok_ = Fail(error_, name + ": " + why);
        return ok_;
    }
    bool Json(const std::string& name, const engine::Json& json) {
        return Text(name, engine::dump_json(json, 2) + "\n");
    }

private:
    fs::path folder_;
    std::string* error_;
    bool ok_ = true;
};

// Reading and measuring come before the first write; only the test for empty pieces runs inside
// the writing loop. The steps build on each other: group boxes, then the shared frame, then the
// row table within that frame, then the sizes taken from both.
bool BuildKind(const fs::path& source, const fs::path& outDir, std::string* error) {
    const std::string folderName = source.filename().string();
    const auto fail = [&](const std::string& why) { return Fail(error, folderName + ": " + why); };
    const std::optional<std::string> svgText = ReadFileText(source / "bottle.svg");
    const std::optional<std::string> kindText = ReadFileText(source / "kind.json");
    if (!svgText || !kindText)
        return fail("needs bottle.svg and kind.json");
    std::string why;
    const std::optional<KindSettings> kind = ReadKind(*kindText, &why);
    if (!kind)
        return fail(why);
    // The output folders are named after the id and the cleanup in BuildBottleKinds goes by source
    // folder names, so the two must agree: id 104 has to sit in pz104.
    if (folderName != "pz" + std::to_string(kind->id))
        return fail("kind.json names kind " + std::to_string(kind->id));

    const std::string id = std::to_string(kind->id);
    const fs::path mainDir = outDir / "remote/pathbottle" / ("pz" + id);
    const fs::path thumbDir = outDir / "remote/pathbottlethumb" / ("pz" + id);
    // Covers the generator version, the outline and the settings, so a change to any of them leads
    // to a rebuild.
    const std::string stamp =
        std::to_string(Fnv1a(*kindText, Fnv1a(*svgText, Fnv1a(kGeneratorVersion))));
    const std::optional<std::string> oldStamp = ReadFileText(mainDir / "source.stamp");
    // A matching stamp counts only while both descriptions exist, so deleting either one brings
    // the kind back on the next run.
    if (oldStamp && *oldStamp == stamp && fs::exists(mainDir / "bundle.json") &&
        fs::exists(thumbDir / "bundle.json"))
        return true;

    const std::optional<Outline> outline = ReadOutline(*svgText, &why);
    if (!outline)
        return fail(why);
    // "pingdi" is not in this list because it is optional; it is handled separately below.
    for (const char* required : {"border", "inside", "pingkou_hou", "quanquan_hou", "quanquan_qian",
                                 "pinggai", "pinggai2", "pinggai_0", "shuimian", "shuimian1"}) {
        if (!outline->groups.contains(required))
            return fail(std::string("no group \"") + required + "\"");
    }

    std::map<std::string, PixelBox> boxes;
    // Each group is rendered by itself, since its box could not be told apart in a joint picture.
    // Groups the build has no use for are rendered too, and one that fails to render stops the
    // kind.
    for (const auto& [name, text] : outline->groups) {
        std::optional<engine::Bitmap> picture = Render(*outline, {name}, &why);
        if (!picture)
            return fail(name + ": " + why);
        boxes[name] = OpaqueBox(*picture);
    }
    if (boxes["border"].empty() || boxes["inside"].empty())
        return fail("the border or the inside draws nothing");
    // Parts that belong together get one joint box, so their sprites have the same size and centre
    // and line up when placed at the same point.
    const PixelBox ring = Union(boxes["quanquan_hou"], boxes["quanquan_qian"]);
    const PixelBox cap = Union(boxes["pinggai"], boxes["pinggai2"]);
    // The bottle's frame holds its cap: the layout keeps frames apart, so a
    // cap reaching above its frame would cover the bottle of the row above.
    const PixelBox border = Union(boxes["border"], cap);

    // The loop above kept only boxes; the row table needs the pixels themselves.
    std::optional<engine::Bitmap> inside = Render(*outline, {"inside"}, &why);
    if (!inside)
        return fail("inside: " + why);
    // Rows and columns are relative to the frame that includes the cap, not to the border alone,
    // and row 0 is the frame's foot.
    const std::string shapeText = ShapeText(*inside, border);
    const game::BottleShape shape(shapeText);
    int lowest = -1;
    int highest = -1;
    int widest = 0;
    for (int r = 0; r < shape.Height(); ++r) {
        const game::ShapeRow& row = shape.Rows()[static_cast<size_t>(r)];
        // Rows without any inside, such as those beside the cap or below the glass, have width 0
        // and must not count as the lowest or highest.
        if (row.width <= 0)
            continue;
        if (lowest < 0)
            lowest = r;
        highest = r;
        widest = std::max(widest, row.width);
    }
    // OpaqueBox accepts any alpha while the rows need at least 128, so an inside that is faint
    // everywhere ends here as well.
    if (highest < 0)
        return fail("the inside lies outside the border");

    game::BottleSize size;
    size.bottleID = kind->id;
    const float w = static_cast<float>(border.width);
    const float h = static_cast<float>(border.height);
    const game::ShapeRow& mouth = shape.Rows()[static_cast<size_t>(highest)];
    // Fractions of the frame, measured from its bottom left. The 1 is added because the corner is
    // the top edge of the row: with a 100 by 250 frame, highest row 199, start 30 and width 40,
    // the pivot is (0.7, 0.8).
    size.pivot = {static_cast<float>(mouth.start + mouth.width) / w,
                  static_cast<float>(highest + 1) / h};
    size.borderSize = {w, h};
    // The view puts the back's top on the frame's top and the bottom piece's foot
    // on the frame's foot, both centred: their frames run to those edges.
    const PixelBox back = ToFrameEdge(boxes["pingkou_hou"], border, true);
    size.borderSize_back = {static_cast<float>(back.width), static_cast<float>(back.height)};
    size.circleSize = {static_cast<float>(ring.width), static_cast<float>(ring.height)};
    size.capSize = {static_cast<float>(cap.width), static_cast<float>(cap.height)};
    size.completeEffectWidth = widest;
    size.cap_over_bottle = kind->capOverBottle;
    size.bottom_start = static_cast<float>(lowest);
    size.waterRate = kind->waterRate;
    const float centreX = static_cast<float>(border.x) + w / 2;
    const float centreY = static_cast<float>(border.y) + h / 2;
    // The y difference is taken the other way round from x to turn picture rows into y up: with
    // the frame's centre at row 100 and the cap's at row 20 the result is 80.
    size.capAnchorPos = {
        static_cast<float>(cap.x) + static_cast<float>(cap.width) / 2 - centreX,
        centreY - (static_cast<float>(cap.y) + static_cast<float>(cap.height) / 2)};
    // Without this group the box stays empty, bottomSize keeps its default and no sprite is added.
    const PixelBox bottom =
        boxes.contains("pingdi") ? ToFrameEdge(boxes["pingdi"], border, false) : PixelBox();
    if (!bottom.empty())
        size.bottomSize = {static_cast<float>(bottom.width), static_cast<float>(bottom.height)};

    // Sprites: cropped outline pieces; pieces that lie over each other share a frame.
    struct Piece {
        std::string name;
        std::string group;
        PixelBox box;
    };
    // Each entry is a sprite name, the group it is drawn from and the crop. The mask is the
    // "inside" group cropped to the border's frame, so the two cover each other exactly.
    std::vector<Piece> pieces = {
        {"border", "border", border},
        {"mask", "inside", border},
        {"pingkou_hou", "pingkou_hou", back},
        {"quanquan_hou", "quanquan_hou", ring},
        {"quanquan_qian", "quanquan_qian", ring},
        {"pinggai", "pinggai", cap},
        {"pinggai2", "pinggai2", cap},
        {"pinggai_0", "pinggai_0", boxes["pinggai_0"]},
        {"shuimian", "shuimian", boxes["shuimian"]},
        {"shuimian1", "shuimian1", boxes["shuimian1"]},
    };
    if (!bottom.empty())
        pieces.push_back({"pingdi", "pingdi", bottom});

    std::error_code ec;
    fs::create_directories(mainDir / "sprites", ec);
    fs::create_directories(thumbDir, ec);
    KindWriter main(mainDir, error);
    // Results of the single writes are not looked at here, because KindWriter holds on to a
    // failure until the last call.
    for (const Piece& piece : pieces) {
        if (piece.box.empty())
            return fail(piece.name + " draws nothing");
        main.Text("sprites/" + piece.name + ".svg",
                  CroppedDocument(*outline, {piece.group}, piece.box));
        main.Json("sprites/" + piece.name + ".sprite.json", SpriteJson());
    }
    // Pieces an earlier outline had would still be packed by the atlas pattern.
    std::vector<fs::path> stale;
    for (auto it = fs::directory_iterator(mainDir / "sprites", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string stem = it->path().filename().string();
        // Cut at the first dot, so "border.svg" and "border.sprite.json" both give "border" and
        // are kept or removed together.
        stem = stem.substr(0, stem.find('.'));
        if (std::none_of(pieces.begin(), pieces.end(),
                         [&](const Piece& piece) { return piece.name == stem; }))
            stale.push_back(it->path());
    }
    // Removal waits until the listing is done, since it is unspecified whether a running directory
    // iterator notices deleted entries.
    for (const fs::path& path : stale)
        fs::remove(path, ec);
    main.Text("shape.txt", shapeText);
    main.Text("bottle.json", game::JsonUtil::ToJson(size, true) + "\n");
    // This is the form ReadBundleSource reads: a SpriteAtlas takes a list of patterns in
    // "sources", other types a single "source". Scale 1 keeps one sprite pixel per design unit.
    engine::Json bundle = engine::Json::object();
    bundle["assets"] = engine::Json::array(
        {engine::Json{{"name", "sprites"},
                      {"type", "SpriteAtlas"},
                      {"sources", engine::Json::array({"sprites/*.svg"})},
                      {"scale", 1.0}},
         engine::Json{{"name", "shape.txt"}, {"type", "Text"}, {"source", "shape.txt"}},
         engine::Json{{"name", "bottle.json"}, {"type", "Text"}, {"source", "bottle.json"}}});
    bundle["deps"] = engine::Json::array();
    main.Json("bundle.json", bundle);

    // The thumbnail: the bottle with its cap, small.
    KindWriter thumb(thumbDir, error);
    // The inside comes first and the cap last, so the border covers the glass and the cap covers
    // both. The frame already includes the cap, so nothing of it is cut off.
    thumb.Text("thumb.svg",
               CroppedDocument(*outline, {"inside", "border", "pinggai", "pinggai2"}, border));
    engine::Json thumbBundle = engine::Json::object();
    thumbBundle["assets"] = engine::Json::array({engine::Json{
        {"name", "thumb.png"}, {"type", "Texture"}, {"source", "thumb.svg"}, {"scale", 0.4}}});
    thumbBundle["deps"] = engine::Json::array();
    thumb.Json("bundle.json", thumbBundle);
    // The stamp last: a run that failed halfway builds the kind again.
    return main.Text("source.stamp", stamp) && thumb.Text("source.stamp", stamp);
}

}  // namespace

std::optional<engine::Bitmap> RenderOutlineGroups(std::string_view svg,
                                                  const std::vector<std::string>& ids,
                                                  std::string* error) {
    // The views in the outline stay valid because `svg` is held by the caller for the whole call.
    // Ids without a group are skipped, not reported.
    const std::optional<Outline> outline = ReadOutline(svg, error);
    if (!outline)
        return std::nullopt;
    return Render(*outline, ids, error);
}

PixelBox OpaqueBox(const engine::Bitmap& bitmap) {
    // The minima start past the last pixel and the maxima before the first, so the first pixel
    // found sets all four; x1 still at -1 means that none was found.
    int x0 = bitmap.width();
    int y0 = bitmap.height();
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.at(x, y).a == 0)
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0)
        return {};
    // Both edges are inclusive, hence the 1: columns 3 to 7 are 5 wide.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The text is the box width, then start and width per row, then one region for each row that has
// gaps. For a box 6 wide and 2 high with columns 1 to 4 filled in the bottom row and 0, 1, 4 and 5
// above it, the result is "6,1,4,0,6|1_0_2_4_2".
std::string ShapeText(const engine::Bitmap& mask, const PixelBox& box) {
    std::string head = std::to_string(box.width);
    std::string regions;
    for (int r = 0; r < box.height; ++r) {
        // Row 0 is the last picture row of the box: with y 10 and height 5 it reads row 14.
        const int y = box.y + box.height - 1 - r;
        std::vector<std::pair<int, int>> pieces;  // start, width
        for (int c = 0; c < box.width; ++c) {
            const int x = box.x + c;
            // The box may reach beyond the picture; such pixels count as outside instead of being
            // read.
            const bool in =
                x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.at(x, y).a >= 128;
            if (!in)
                continue;
            // The pixel extends the last piece only if it follows directly on it; a gap starts a
            // new one.
            if (!pieces.empty() && pieces.back().first + pieces.back().second == c)
                ++pieces.back().second;
            else
                pieces.push_back({c, 1});
        }
        // The row spans its pieces; the pieces themselves follow as a region.
        const int start = pieces.empty() ? 0 : pieces.front().first;
        const int width = pieces.empty() ? 0 : pieces.back().first + pieces.back().second - start;
        head += "," + std::to_string(start) + "," + std::to_string(width);
        // A row in one piece is fully described by its start and width, so only rows with gaps get
        // a region.
        if (pieces.size() > 1) {
            regions += "|" + std::to_string(r);
            for (const auto& [s, n] : pieces)
                regions += "_" + std::to_string(s) + "_" + std::to_string(n);
        }
    }
    return head + regions;
}

bool BuildBottleKinds(const std::filesystem::path& bottlesDir, const std::filesystem::path& outDir,
                      std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(bottlesDir, ec))
        return Fail(error, bottlesDir.string() + " is not a folder");
    std::vector<fs::path> kinds;
    for (const auto& entry : fs::directory_iterator(bottlesDir, ec)) {
        const std::string name = entry.path().filename().string();
        // Files and folders with other names are passed over, so they can sit beside the kinds.
        if (entry.is_directory() && name.starts_with("pz"))
            kinds.push_back(entry.path());
    }
    if (ec)
        return Fail(error, bottlesDir.string() + ": " + ec.message());
    // Directory order differs between systems; sorting makes the kind that fails first the same
    // everywhere. The order is by text, so pz10 comes before pz2.
    std::sort(kinds.begin(), kinds.end());
    for (const fs::path& kind : kinds) {
        if (!BuildKind(kind, outDir, error))
            return false;
    }
    // Generated folders of kinds whose sources went away would still be packed.
    std::set<std::string> names;
    for (const fs::path& kind : kinds)
        names.insert(kind.filename().string());
    for (const char* folder : {"remote/pathbottle", "remote/pathbottlethumb"}) {
        std::vector<fs::path> stale;
        // If the folder cannot be opened, for example because it does not exist, the loop does not
        // run and the build still succeeds.
        for (auto it = fs::directory_iterator(outDir / folder, ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // Anything not named after a current source goes, plain files included, so these two
            // folders must hold nothing but generated output. With no kinds at all both are
            // emptied.
            if (!names.contains(it->path().filename().string()))
                stale.push_back(it->path());
        }
        for (const fs::path& path : stale)
            fs::remove_all(path, ec);
    }
    return true;
}

}  // namespace content
