/*
 * Builds object trees from JSON templates and checks the objects, the saved form and the errors.
 * The fixture fills the global component registry with a test component, a sprite source and a
 * clip source, and clears it after each test. Templates are then instantiated into the fixture's
 * scene from text, parsed JSON, a file or a bundle asset. Saving is checked by comparing JSON
 * text, so the order of fields and the way numbers are written count. Rejected templates must
 * return null, leave the scene as it was and log the reason.
 */
#include "engine/template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/bundle_file.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/skeleton_animation.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using engine::Json;
using engine::Object;

// The enumerators' positions must match the list of names given for this type further down.
enum class Tint { Plain, Glow };

// A game component with fields of each kind; it notes what it saw when it woke.
struct Spinner : engine::Cloneable<Spinner> {
    float speed = 1;
    int turns = 0;
    bool clockwise = false;
    std::string label;
    engine::Vec2 offset;
    // The button template does not set this field, so it keeps its default there.
    engine::Color tint_color = engine::Color::white();
    Tint tint = Tint::Plain;
    // Starts at a value that no template here gives to speed, so a hook that never ran can be told
    // from one that ran too early.
    float speed_at_awake = -1;

    // Copies the speed at the moment of waking, which is what lets a test see whether the fields
    // had been set by then.
    void awake() override { speed_at_awake = speed; }
};

}  // namespace

// A specialisation has to be declared in a namespace that encloses the engine's template, so the
// unnamed namespace is closed before it and opened again after it.
template <>
struct engine::EnumNames<Tint> {
    // Indexed by the enumerator's value: Plain is 0 and Glow is 1. Adding or moving an enumerator
    // means changing this list and its size too.
    static constexpr std::array<const char*, 2> names{"Plain", "Glow"};
};

namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = engine::component_registry();
        // The names given here are the keys that templates use, and error messages name a field as
        // the type followed by this key, as in Spinner.turns.
        registry.add<Spinner>("Spinner")
            .field("speed", &Spinner::speed)
            .field("turns", &Spinner::turns)
            .field("clockwise", &Spinner::clockwise)
            .field("label", &Spinner::label)
            .field("offset", &Spinner::offset)
            .field("tint_color", &Spinner::tint_color)
            .field("tint", &Spinner::tint);
        // Looks sprites up in the drawing fixtures' atlas. An empty result is how an unknown name
        // is reported, and it must make the template fail.
        registry.set_sprite_source([](std::string_view name) -> std::optional<engine::Sprite> {
            const engine::Sprite* s = drawing::atlas().find(name);
            return s ? std::optional(*s) : std::nullopt;
        });
        // The lambda holds its own shared pointer to the clip, so it does not refer back to the
        // fixture. Every name but ui/fade is unknown.
        registry.set_clip_source(
            [clip = fade_](std::string_view name) -> std::shared_ptr<const engine::AnimationClip> {
                return name == "ui/fade" ? clip : nullptr;
            });
    }
    // The registry is shared by the whole process, so the test component and both sources are
    // taken out before another test registers its own. The scene is still alive at this point,
    // since engine_ is destroyed with the fixture later.
    void TearDown() override { engine::reset_component_registry(); }

    engine::Engine engine_;
    // Built with the fixture, before SetUp hands it to the clip source. The parsed result is
    // dereferenced at once, so the text has to stay a valid clip. Its own name, Fade, differs on
    // purpose from the ui/fade it is looked up by.
    std::shared_ptr<const engine::AnimationClip> fade_ =
        std::make_shared<engine::AnimationClip>(*engine::AnimationClip::parse(
            R"({"name": "Fade", "length": 0.5, "wrap": "once", "tracks": []})"));
};

// The tests index into this tree by position: component 1 is the image, component 3 the spinner,
// and child 0 the inactive label. Its fractions, such as 0.25 and 2.5, are exact in binary, so
// they can be compared without a tolerance.
const char* kButton = R"({
  "name": "Button",
  "components": [
    {"type": "RectTransform", "anchored_position": [10, 20], "size_delta": [200, 80]},
    {"type": "Image", "sprite": "frame", "image_type": "Sliced", "color": [1, 0, 0, 0.5],
     "alpha_hit_test_threshold": 0.25},
    {"type": "CanvasGroup", "interactable": false},
    {"type": "Spinner", "speed": 2.5, "turns": 3, "clockwise": true, "label": "go",
     "offset": [1, -1], "tint": "Glow", "enabled": false}
  ],
  "children": [
    {"name": "Label", "active": false,
     "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1]}]},
    {"name": "Icon", "children": [{"name": "Shine"}]}
  ]
})";

TEST_F(TemplateTest, InstantiatesTheTreeWithFieldsSetBeforeHooksRun) {
    Object& canvas = engine_.scene().create("canvas");
    canvas.add_component<engine::Canvas>();
    // An earlier child makes the position meaningful: the button has to be appended after it, at
    // index 1.
    canvas.create_child("first");
    Object* button = engine::instantiate_template_text(engine_.scene(), kButton, &canvas);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parent(), &canvas);
    EXPECT_EQ(button->sibling_index(), 1u);

    auto* rect = button->get_component<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchored_position().x, 10);
    EXPECT_EQ(rect->size_delta().y, 80);
    auto* image = button->get_component<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite().name, "frame");
    EXPECT_EQ(image->type(), engine::ImageType::Sliced);
    EXPECT_EQ(image->color().a, 0.5f);
    EXPECT_EQ(image->alpha_hit_test_threshold(), 0.25f);
    // Interactable, like the other values in the template, is set away from its default where
    // possible, so that a field which was skipped would be noticed.
    EXPECT_FALSE(button->get_component<engine::CanvasGroup>()->interactable());
    auto* spinner = button->get_component<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->speed, 2.5f);
    EXPECT_EQ(spinner->turns, 3);
    EXPECT_TRUE(spinner->clockwise);
    EXPECT_EQ(spinner->label, "go");
    EXPECT_EQ(spinner->offset.y, -1);
    EXPECT_EQ(spinner->tint, Tint::Glow);
    EXPECT_FALSE(spinner->enabled());
    // Would be 1 if the hook had run before the fields were set, and -1 if it had not run. The
    // component is disabled in the template and is still expected to wake.
    EXPECT_EQ(spinner->speed_at_awake, 2.5f);

    // The label is inactive, so this also shows that looking up by path does not pass over
    // inactive children.
    Object* label = button->find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->active_self());
    EXPECT_NE(button->find("Icon/Shine"), nullptr);
}

TEST_F(TemplateTest, SavedTreeRoundTrips) {
    Object* first = engine::instantiate_template_text(engine_.scene(), kButton);
    ASSERT_NE(first, nullptr);
    const Json saved = engine::save_template(*first);
    Object* second = engine::instantiate_template(engine_.scene(), saved);
    ASSERT_NE(second, nullptr);
    // Saves the copy again and compares the two texts. A field lost on the first save would be
    // missing from both and go unnoticed here, which is why single values of the first save are
    // checked below.
    EXPECT_EQ(engine::dump_json(engine::save_template(*second), 2), engine::dump_json(saved, 2));
    // What was written by name comes back, defaults included.
    EXPECT_EQ(saved["components"][3]["speed"], 2.5);
    EXPECT_EQ(saved["components"][3]["tint"], "Glow");
    EXPECT_EQ(saved["components"][3]["enabled"], false);
    EXPECT_EQ(saved["components"][1]["sprite"], "frame");
    EXPECT_EQ(saved["children"][0]["active"], false);
    EXPECT_EQ(second->get_component<Spinner>()->offset.x, 1);
}

// One engine component written with values off its defaults, and what each field became.
struct EngineTypeCase {
    // A single component as JSON text. It serves both as input and as the exact text expected
    // back, so it must list every field the type saves, in the saved order.
    const char* component;
    // Returns nothing, as gtest's ASSERT macros need. A failed one leaves only this check, and the
    // loop goes on to compare the saved text.
    std::function<void(const Object&)> check;
};

TEST_F(TemplateTest, EngineMediaTypesTakeTheirFieldsAndSaveThemBack) {
    const std::vector<EngineTypeCase> cases = {
        {R"({"type": "Label", "color": [1.0, 0.5, 0.0, 1.0], "sorting_order": 0,
             "mask_interaction": "None", "raycast_target": false, "text": "Hi <b>",
             "rich_text": false, "font_size": 30.0, "line_spacing": 1.5, "align_x": "Right",
             "align_y": "Bottom", "wrap": true, "best_fit": true, "best_fit_min": 12.0,
             "best_fit_max": 48.0})",
         [](const Object& o) {
             const auto* l = o.get_component<engine::Label>();
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->text(), "Hi <b>");
             EXPECT_FALSE(l->rich_text());
             EXPECT_EQ(l->font_size(), 30);
             EXPECT_EQ(l->line_spacing(), 1.5f);
             EXPECT_EQ(l->align_x(), engine::TextAlignX::Right);
             EXPECT_EQ(l->align_y(), engine::TextAlignY::Bottom);
             EXPECT_TRUE(l->wrap());
             EXPECT_TRUE(l->best_fit());
             EXPECT_EQ(l->best_fit_min(), 12);
             EXPECT_EQ(l->best_fit_max(), 48);
             EXPECT_EQ(l->color().g, 0.5f);
             EXPECT_FALSE(l->raycast_target());
         }},
        {R"({"type": "Animation", "clip": "ui/fade", "play_automatically": false})",
         [](const Object& o) {
             const auto* a = o.get_component<engine::Animation>();
             ASSERT_NE(a, nullptr);
             // The clip is filed under the name the template used, while the clip itself still
             // reports its own name.
             ASSERT_NE(a->clip("ui/fade"), nullptr);
             EXPECT_EQ(a->clip("ui/fade")->name(), "Fade");
             EXPECT_EQ(a->default_clip(), "ui/fade");
             EXPECT_FALSE(a->play_automatically());
             EXPECT_FALSE(a->is_playing());
         }},
        {R"({"type": "Animation", "clip": "ui/fade", "play_automatically": true})",
         [](const Object& o) {
             // Played when the finished tree woke.
             EXPECT_TRUE(o.get_component<engine::Animation>()->is_playing("ui/fade"));
         }},
        {R"({"type": "Animation", "clip": "", "play_automatically": true})",
         [](const Object& o) {
             // An empty clip name means no clip. It is not an error, even with automatic playing
             // switched on.
             EXPECT_EQ(o.get_component<engine::Animation>()->clip_count(), 0u);
         }},
        // Several clips: one by name, one written out in place; the first is the default.
        {R"({"type": "Animation", "clip": "", "clips": ["ui/fade", {"name": "Out",
             "length": 0.25, "wrap": "once", "tracks": [{"path": "", "property": "alpha",
             "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 0}]}]}], "play_automatically": true})",
         [](const Object& o) {
             const auto* a = o.get_component<engine::Animation>();
             ASSERT_EQ(a->clip_count(), 2u);
             EXPECT_EQ(a->clip("ui/fade")->name(), "Fade");
             // A clip written out in place has no lookup name, so it is filed under its own.
             ASSERT_NE(a->clip("Out"), nullptr);
             EXPECT_EQ(a->length("Out"), 0.25);
             EXPECT_EQ(a->default_clip(), "ui/fade");
             EXPECT_TRUE(a->is_playing("ui/fade"));
         }},
        {R"({"type": "ParticleSystem", "color": [1.0, 1.0, 1.0, 0.5], "sorting_order": 7,
             "mask_interaction": "VisibleInsideMask", "sprite": "frame", "seed": 4000000000})",
         [](const Object& o) {
             const auto* p = o.get_component<engine::ParticleSystem>();
             ASSERT_NE(p, nullptr);
             // The seed is larger than 2147483647, the most a signed 32-bit integer holds, so
             // reading it as one would spoil the value.
             EXPECT_EQ(p->settings().seed, 4000000000u);
             EXPECT_EQ(p->sprite().name, "frame");
             EXPECT_EQ(p->sorting_order(), 7);
             EXPECT_EQ(p->mask_interaction(), engine::MaskInteraction::VisibleInsideMask);
         }},
        {R"({"type": "SkeletonAnimation", "color": [1.0, 1.0, 1.0, 1.0], "sorting_order": -3,
             "mask_interaction": "None", "initial_skin": "gold"})",
         [](const Object& o) {
             const auto* s = o.get_component<engine::SkeletonAnimation>();
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->initial_skin(), "gold");
             EXPECT_EQ(s->sorting_order(), -3);
         }},
        {R"({"type": "AudioSource", "volume": 0.25, "pitch": 1.5, "loop": true})",
         [](const Object& o) {
             const auto* a = o.get_component<engine::AudioSource>();
             ASSERT_NE(a, nullptr);
             // Values like 0.25 and 1.5 survive the way from text to float and back. A value such
             // as 0.1 would become a slightly different number when widened again, and the text
             // comparison at the end would fail.
             EXPECT_EQ(a->volume(), 0.25f);
             EXPECT_EQ(a->pitch(), 1.5f);
             EXPECT_TRUE(a->loop());
         }},
    };
    for (const EngineTypeCase& c : cases) {
        // Prints the component's text with any failure, since all cases share the same assertion
        // lines.
        SCOPED_TRACE(c.component);
        const Json component = *engine::parse_json(c.component);
        Json tree = Json::object();
        tree["name"] = "thing";
        tree["components"] = Json::array({component});
        // The trees of earlier cases stay in the scene. That does no harm, as the check and the
        // save both start from the object made here.
        Object* made = engine::instantiate_template(engine_.scene(), tree);
        ASSERT_NE(made, nullptr);
        c.check(*made);
        // Every field is saved, in the order the type lists them, which the cases follow
        // (floats written as such, so the text compares). Required components come too.
        const Json saved = engine::save_template(*made);
        Json same_type;
        // Searches by type and not by position, because components that the tested one requires
        // are saved next to it and may come first. If the type is missing, same_type stays null
        // and the comparison fails.
        for (const Json& entry : saved["components"]) {
            if (entry["type"] == component["type"])
                same_type = entry;
        }
        EXPECT_EQ(engine::dump_json(same_type, 2), engine::dump_json(component, 2));
    }
}

// The clip chosen last is the default of the saved template, whatever order they came in.
TEST_F(TemplateTest, SeveralClipsSaveWithTheirDefault) {
    // The clip in place comes first and ui/fade second, so the default chosen by order differs
    // from the one set later. The in-place clip also leaves out wrap and path, which shows that
    // both may be omitted on input.
    const char* text = R"({"name": "pop", "components": [{"type": "Animation",
        "play_automatically": false, "clips": [
          {"name": "In", "length": 0.5, "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 0}]}]},
          "ui/fade"]}]})";
    Object* first = engine::instantiate_template_text(engine_.scene(), text);
    ASSERT_NE(first, nullptr);
    auto* anim = first->get_component<engine::Animation>();
    // With no default named, the first clip in the list is taken.
    EXPECT_EQ(anim->default_clip(), "In");
    ASSERT_TRUE(anim->set_default_clip("ui/fade"));
    const Json saved = engine::save_template(*first);
    Object* second = engine::instantiate_template(engine_.scene(), saved);
    ASSERT_NE(second, nullptr);
    const auto* again = second->get_component<engine::Animation>();
    // The order of the original list would give In, so the saved form has to carry the choice
    // itself.
    EXPECT_EQ(again->default_clip(), "ui/fade");
    ASSERT_EQ(again->clip_count(), 2u);
    // The in-place clip has no source to be fetched from again, so its content must have been
    // written into the saved template.
    EXPECT_EQ(again->length("In"), 0.5);
    EXPECT_EQ(engine::dump_json(engine::save_template(*second), 2), engine::dump_json(saved, 2));
}

// A template that must be refused. The message is only the telling part of the logged error, so
// the wording around it can change freely.
struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

// Each case breaks one thing. Positions in the messages count from 0: in a list of ui/fade and
// ui/nope the failing one is clip 1. The deep case has its error three levels down and expects the
// path /a/b/c, so the message must be built from the object's ancestors and not just its own name.
TEST_F(TemplateTest, BadTemplatesBuildNothingAndSayWhy) {
    const std::vector<BadCase> cases = {
        {"not JSON", R"({"name": )", "not valid JSON"},
        {"not an object", R"([1, 2])", "must be a JSON object"},
        {"no name", R"({"components": []})", "needs a \"name\""},
        {"unknown key", R"({"name": "a", "colour": 1})", "unknown key \"colour\""},
        {"unknown type", R"({"name": "a", "components": [{"type": "Wobble"}]})",
         "unknown component type \"Wobble\""},
        {"unknown field", R"({"name": "a", "components": [{"type": "Spinner", "sped": 1}]})",
         "Spinner has no field \"sped\""},
        {"wrong value type", R"({"name": "a", "components": [{"type": "Spinner", "turns": 1.5}]})",
         "Spinner.turns cannot be 1.5"},
        {"short vector",
         R"({"name": "a", "components": [{"type": "RectTransform", "pivot": [1]}]})",
         "RectTransform.pivot cannot be"},
        {"unknown enumeration value",
         R"({"name": "a", "components": [{"type": "Spinner", "tint": "Neon"}]})",
         "Spinner.tint cannot be \"Neon\""},
        {"unknown sprite", R"({"name": "a", "components": [{"type": "Image", "sprite": "nope"}]})",
         "Image.sprite cannot be \"nope\""},
        {"unknown clip",
         R"({"name": "a", "components": [{"type": "Animation", "clip": "ui/nope"}]})",
         "Animation.clip cannot be \"ui/nope\""},
        {"unknown clip of several",
         R"({"name": "a", "components": [{"type": "Animation", "clips": ["ui/fade", "ui/nope"]}]})",
         "Animation.clips: clip 1: no clip \"ui/nope\""},
        {"clip in place without a name",
         R"({"name": "a", "components": [{"type": "Animation", "clips": [{"length": 1,
             "tracks": [{"property": "alpha", "keys": [{"t": 0, "v": 1}]}]}]}]})",
         "Animation.clips: clip 0: it needs a name"},
        {"bad clip in place",
         R"({"name": "a", "components": [{"type": "Animation", "clips": [{"name": "x",
             "tracks": [{"property": "wobble", "keys": [{"t": 0, "v": 1}]}]}]}]})",
         "Animation.clips: clip 0: "},
        {"bad deep child",
         R"({"name": "a", "children": [{"name": "b", "children": [{"name": "c",
             "components": [{"type": "Spinner", "label": 3}]}]}]})",
         "/a/b/c component 0: Spinner.label cannot be 3"},
        {"children not an array", R"({"name": "a", "children": {}})",
         "\"children\" must be an array"},
    };
    // The one root in the scene. After each case it must still have no children and be the only
    // root, so a tree given up halfway may neither stay attached nor be left behind on its own.
    Object& parent = engine_.scene().create("parent");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so an error from an earlier case cannot satisfy the checks
        // of this one.
        testing_support::CapturedLog log;
        // The last argument names the source of the text; it has to turn up in the log so that a
        // reader can tell which template failed.
        EXPECT_EQ(engine::instantiate_template_text(engine_.scene(), c.text, &parent, "bad.json"),
                  nullptr);
        EXPECT_TRUE(log.has(engine::LogKind::Error, c.message))
            << (log.entries().empty() ? "" : log.entries().front().message);
        EXPECT_TRUE(log.has(engine::LogKind::Error, "bad.json"));
        EXPECT_EQ(parent.child_count(), 0u);
        EXPECT_EQ(engine_.scene().root_count(), 1u);
    }
}

TEST_F(TemplateTest, LoadsFromFilesAndBundleAssets) {
    testing_support::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(dir / "button.json") << kButton;
    Object* from_file = engine::instantiate_template_file(engine_.scene(), dir / "button.json");
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(from_file->name(), "Button");

    engine::BundleWriter writer;
    writer.add_text("ui/button", kButton, engine::AssetType::Template);
    // An asset of another type in the same bundle, used below to show that a plain text asset is
    // not taken as a template.
    writer.add_text("ui/readme", "hello", engine::AssetType::Text);
    auto bundle = engine::Bundle::load_from_memory(writer.data());
    ASSERT_NE(bundle, nullptr);
    // Writes and reads the bundle in memory, and the nested child found below shows that the whole
    // tree came through.
    Object* from_bundle = engine::instantiate_template(
        engine_.scene(), bundle->load_asset("ui/button", engine::AssetType::Template));
    ASSERT_NE(from_bundle, nullptr);
    EXPECT_NE(from_bundle->find("Icon/Shine"), nullptr);

    // Starts capturing only after the successful loads, so the count at the end covers the two
    // failures alone.
    testing_support::CapturedLog log;
    // Taken after the two good trees were added, so any later change would come from a failed
    // load.
    const auto roots = engine_.scene().root_count();
    EXPECT_EQ(engine::instantiate_template(
                  engine_.scene(), bundle->load_asset("ui/readme", engine::AssetType::Text)),
              nullptr);
    // A missing file is reported like a bad template: null and a log entry, with no exception for
    // the caller to catch.
    EXPECT_EQ(engine::instantiate_template_file(engine_.scene(), dir / "missing.json"), nullptr);
    EXPECT_EQ(engine_.scene().root_count(), roots);
    // Exactly one error for each failed load; a second message for the same cause would break this
    // as well.
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

}  // namespace
