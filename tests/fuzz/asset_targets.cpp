// Bundle assets the engine decodes: templates, keyframe clips, rigs, PNG textures and
// sounds. Templates and clips need a live engine; each input gets a fresh one and the
// component registry is put back afterwards.

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/atlas_asset.h"
#include "engine/audio.h"
#include "engine/bitmap.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/rig.h"
#include "engine/sprite_renderer.h"
#include "engine/template.h"
#include "engine/texture.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {
namespace {

std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Every name but "missing" is a sprite of one small texture.
std::optional<engine::Sprite> any_sprite(std::string_view name) {
    static const auto texture = engine::Texture::create(engine::Bitmap(4, 4, {255, 255, 255, 255}),
                                                        engine::TextureFilter::Nearest);
    if (name == "missing")
        return std::nullopt;
    engine::Sprite sprite = engine::Sprite::whole(texture);
    sprite.name = std::string(name);
    return sprite;
}

// A game component with a field of each kind templates write.
struct Spinner : engine::Cloneable<Spinner> {
    float speed = 1;
    int turns = 0;
    bool clockwise = false;
    std::string label;
    engine::Vec2 offset;
    engine::Color tint = engine::Color::white();
};

// The registry as the game leaves it at start-up, and as it was afterwards.
struct RegistryFixture {
    RegistryFixture() {
        auto& registry = engine::component_registry();
        registry.add<Spinner>("Spinner")
            .field("speed", &Spinner::speed)
            .field("turns", &Spinner::turns)
            .field("clockwise", &Spinner::clockwise)
            .field("label", &Spinner::label)
            .field("offset", &Spinner::offset)
            .field("tint", &Spinner::tint);
        registry.set_sprite_source(any_sprite);
        registry.set_clip_source(
            [](std::string_view name) -> std::shared_ptr<const engine::AnimationClip> {
                if (name != "ui/fade")
                    return nullptr;
                auto clip = engine::AnimationClip::parse(
                    R"({"name": "fade", "tracks": [{"path": "", "property": "alpha",
                        "keys": [{"t": 0, "v": 0}, {"t": 0.2, "v": 1}]}]})");
                return std::make_shared<const engine::AnimationClip>(std::move(*clip));
            });
    }
    ~RegistryFixture() { engine::reset_component_registry(); }
};

// The object a track's path names, made (with a rect transform and an image) where
// the fixture lacks it; nothing past a few levels, as the game's views are shallow.
void make_path(engine::Object& root, const std::string& path) {
    engine::Object* at = &root;
    std::size_t start = 0;
    for (int depth = 0; start < path.size() && depth < 4; ++depth) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        engine::Object* next = at->find_child(name);
        if (!next) {
            next = &at->create_child(name);
            next->add_component<engine::RectTransform>();
            next->add_component<engine::Image>();
        }
        at = next;
        start = end + 1;
    }
}

}  // namespace

void scene_template(const std::uint8_t* data, std::size_t size) {
    engine::Engine engine;
    RegistryFixture registry;
    engine::Object* root = engine::instantiate_template_text(engine.scene(), text_of(data, size));
    if (!root)
        return;
    engine.advance_frames(2);
    // What was built saves to a template that builds again.
    const engine::Json saved = engine::save_template(*root);
    if (!engine::instantiate_template(engine.scene(), saved, nullptr, "saved"))
        std::terminate();
    engine.advance_frames(1);
}

void animation_clip(const std::uint8_t* data, std::size_t size) {
    auto clip = engine::AnimationClip::parse(text_of(data, size), nullptr, any_sprite);
    if (!clip)
        return;
    if (!(clip->length() >= 0))
        std::terminate();
    engine::Engine engine;
    engine::Object& view = engine.scene().create("view");
    view.add_component<engine::RectTransform>();
    view.add_component<engine::CanvasGroup>();
    view.add_component<engine::Image>();
    view.create_child("icon").add_component<engine::SpriteRenderer>();
    for (const engine::ClipTrack& track : clip->tracks())
        make_path(view, track.path);
    for (const float t : {0.0f, clip->length() / 3, clip->length(), -1.0f, 1e30f,
                          std::numeric_limits<float>::quiet_NaN()})
        clip->sample(view, t);
    auto& animation = view.add_component<engine::Animation>();
    animation.add_clip(std::make_shared<const engine::AnimationClip>(std::move(*clip)));
    animation.set_event_handler([](const engine::ClipEvent&) {});
    animation.play();
    engine.advance_frames(3, 0.2);
}

void skeletal_rig(const std::uint8_t* data, std::size_t size) {
    auto parsed = engine::RigData::parse(text_of(data, size), nullptr, any_sprite);
    if (!parsed)
        return;
    auto rig = std::make_shared<const engine::RigData>(std::move(*parsed));
    engine::Skeleton skeleton(rig);
    for (const engine::RigSkin& skin : rig->skins())
        skeleton.set_skin(skin.name);
    engine::RigAnimationState state(rig);
    int track = 0;
    for (const engine::RigAnimation& animation : rig->animations()) {
        // Up to three tracks, looping and not.
        if (auto entry = state.set_animation(track % 3, animation.name, track % 2 == 0))
            entry->on_complete([] {});
        ++track;
    }
    for (const float step : {0.0f, 0.1f, 0.5f, 10.0f}) {
        state.update(step);
        state.apply(skeleton);
        skeleton.update_world();
        for (std::size_t slot = 0; slot < skeleton.slots().size(); ++slot)
            (void)skeleton.attachment(static_cast<int>(slot));
    }
}

void png_texture(const std::uint8_t* data, std::size_t size) {
    auto sprite = engine::decode_texture_asset(engine::ByteView(data, size), "fuzz");
    if (sprite && (!sprite->texture || sprite->rect.width <= 0 || sprite->rect.height <= 0))
        std::terminate();
}

void audio_clip(const std::uint8_t* data, std::size_t size) {
    // Opening the device costs more than decoding: one serves the whole run.
    static engine::Audio audio;
    auto clip = audio.load_clip(engine::ByteView(data, size), "fuzz");
    if (clip && (clip->samples().size() % 2 != 0 || !std::isfinite(clip->length())))
        std::terminate();
}

}  // namespace fuzz
