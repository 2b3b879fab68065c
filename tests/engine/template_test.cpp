#include "engine/template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/bundle_file.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using engine::Json;
using engine::Object;

enum class Tint { Plain, Glow };

// A game component with fields of each kind; it notes what it saw when it woke.
struct Spinner : engine::Cloneable<Spinner> {
    float speed = 1;
    int turns = 0;
    bool clockwise = false;
    std::string label;
    engine::Vec2 offset;
    engine::Color tint_color = engine::Color::white();
    Tint tint = Tint::Plain;
    float speed_at_awake = -1;

    void awake() override { speed_at_awake = speed; }
};

}  // namespace

template <>
struct engine::EnumNames<Tint> {
    static constexpr std::array<const char*, 2> names{"Plain", "Glow"};
};

namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = engine::component_registry();
        registry.add<Spinner>("Spinner")
            .field("speed", &Spinner::speed)
            .field("turns", &Spinner::turns)
            .field("clockwise", &Spinner::clockwise)
            .field("label", &Spinner::label)
            .field("offset", &Spinner::offset)
            .field("tint_color", &Spinner::tint_color)
            .field("tint", &Spinner::tint);
        registry.set_sprite_source([](std::string_view name) -> std::optional<engine::Sprite> {
            const engine::Sprite* s = drawing::atlas().find(name);
            return s ? std::optional(*s) : std::nullopt;
        });
    }
    void TearDown() override { engine::reset_component_registry(); }

    engine::Engine engine_;
};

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
    EXPECT_EQ(spinner->speed_at_awake, 2.5f);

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
    EXPECT_EQ(engine::dump_json(engine::save_template(*second), 2), engine::dump_json(saved, 2));
    // What was written by name comes back, defaults included.
    EXPECT_EQ(saved["components"][3]["speed"], 2.5);
    EXPECT_EQ(saved["components"][3]["tint"], "Glow");
    EXPECT_EQ(saved["components"][3]["enabled"], false);
    EXPECT_EQ(saved["components"][1]["sprite"], "frame");
    EXPECT_EQ(saved["children"][0]["active"], false);
    EXPECT_EQ(second->get_component<Spinner>()->offset.x, 1);
}

struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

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
        {"bad deep child",
         R"({"name": "a", "children": [{"name": "b", "children": [{"name": "c",
             "components": [{"type": "Spinner", "label": 3}]}]}]})",
         "/a/b/c component 0: Spinner.label cannot be 3"},
        {"children not an array", R"({"name": "a", "children": {}})",
         "\"children\" must be an array"},
    };
    Object& parent = engine_.scene().create("parent");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::CapturedLog log;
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
    std::ofstream(dir / "button.json") << kButton;
    Object* from_file = engine::instantiate_template_file(engine_.scene(), dir / "button.json");
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(from_file->name(), "Button");

    engine::BundleWriter writer;
    writer.add_text("ui/button", kButton, engine::AssetType::Template);
    writer.add_text("ui/readme", "hello", engine::AssetType::Text);
    auto bundle = engine::Bundle::load_from_memory(writer.data());
    ASSERT_NE(bundle, nullptr);
    Object* from_bundle = engine::instantiate_template(
        engine_.scene(), bundle->load_asset("ui/button", engine::AssetType::Template));
    ASSERT_NE(from_bundle, nullptr);
    EXPECT_NE(from_bundle->find("Icon/Shine"), nullptr);

    testing_support::CapturedLog log;
    const auto roots = engine_.scene().root_count();
    EXPECT_EQ(engine::instantiate_template(
                  engine_.scene(), bundle->load_asset("ui/readme", engine::AssetType::Text)),
              nullptr);
    EXPECT_EQ(engine::instantiate_template_file(engine_.scene(), dir / "missing.json"), nullptr);
    EXPECT_EQ(engine_.scene().root_count(), roots);
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

}  // namespace
