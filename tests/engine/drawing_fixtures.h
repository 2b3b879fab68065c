#pragma once
// Tiny pictures made in code and helpers to put sprites and images in a scene, for the
// drawing tests. Without a camera the screen shows one world unit per pixel with the
// origin at its centre.

#include <cmath>

#include "engine/bitmap.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"

namespace drawing {

constexpr engine::Color32 kRed{255, 0, 0, 255};
constexpr engine::Color32 kGreen{0, 255, 0, 255};
constexpr engine::Color32 kBlue{0, 0, 255, 255};
constexpr engine::Color32 kYellow{255, 255, 0, 255};
constexpr engine::Color32 kWhite{255, 255, 255, 255};
constexpr engine::Color32 kBlack{0, 0, 0, 255};

inline engine::Bitmap solid(int w, int h, engine::Color32 c) {
    return engine::Bitmap(w, h, c);
}

// An opaque disc on transparency, hard-edged.
inline engine::Bitmap disc(int size, engine::Color32 c) {
    engine::Bitmap b(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (std::hypot(x + 0.5f - r, y + 0.5f - r) < r - 0.5f)
                b.set(x, y, c);
        }
    }
    return b;
}

// Four colours in quadrants: red top-left, green top-right, blue bottom-left, yellow
// bottom-right.
inline engine::Bitmap quarters(int size) {
    engine::Bitmap b(size, size);
    const int h = size / 2;
    b.fill_rect(0, 0, h, h, kRed);
    b.fill_rect(h, 0, h, h, kGreen);
    b.fill_rect(0, h, h, h, kBlue);
    b.fill_rect(h, h, h, h, kYellow);
    return b;
}

// A 12 x 12 frame: 4-pixel red border, white centre.
inline engine::Bitmap frame() {
    engine::Bitmap b(12, 12, kRed);
    b.fill_rect(4, 4, 4, 4, kWhite);
    return b;
}

inline const engine::Atlas& atlas() {
    static const engine::Atlas atlas = [] {
        std::vector<engine::SpriteSource> sources;
        sources.push_back({"white", solid(4, 4, kWhite)});
        sources.push_back({"disc", disc(32, kWhite)});
        sources.push_back({"quarters", quarters(8)});
        engine::SpriteSource framed{"frame", frame()};
        framed.border = {4, 4, 4, 4};
        sources.push_back(std::move(framed));
        return *engine::Atlas::pack(std::move(sources), 256, 2, engine::TextureFilter::Nearest);
    }();
    return atlas;
}

inline const engine::Sprite& sprite(const char* name) {
    return *atlas().find(name);
}

// A world sprite stretched to `size` around `at`.
inline engine::SpriteRenderer& put_sprite(engine::Scene& scene, const char* name, engine::Vec2 at,
                                          engine::Vec2 size, int order,
                                          engine::Color tint = engine::Color::white(),
                                          engine::Object* parent = nullptr) {
    auto& object = scene.create(name, parent);
    object.add_component<engine::Transform>().set_local_position({at.x, at.y, 0});
    auto& r = object.add_component<engine::SpriteRenderer>();
    r.set_sprite(sprite(name));
    r.set_draw_mode(engine::SpriteDrawMode::Sliced);
    r.set_size(size);
    r.set_sorting_order(order);
    r.set_color(tint);
    return r;
}

inline engine::SpriteMask& put_mask(engine::Scene& scene, const char* name, engine::Vec2 at,
                                    engine::Vec2 size, int back, int front,
                                    engine::Object* parent = nullptr) {
    auto& object = scene.create(std::string("mask_") + name, parent);
    object.add_component<engine::Transform>().set_local_position({at.x, at.y, 0});
    auto& m = object.add_component<engine::SpriteMask>();
    m.set_sprite(sprite(name));
    m.set_draw_mode(engine::SpriteDrawMode::Sliced);
    m.set_size(size);
    m.set_range(back, front);
    return m;
}

// A root canvas covering the screen in pixels.
inline engine::Object& put_canvas(engine::Scene& scene, int order = 0) {
    auto& object = scene.create("canvas");
    object.add_component<engine::Canvas>().set_sorting_order(order);
    return object;
}

// A UI image of `size` centred at `at` in its parent's rectangle.
inline engine::Image& put_image(engine::Object& parent, const char* name, engine::Vec2 at,
                                engine::Vec2 size, engine::Color tint = engine::Color::white()) {
    auto& object = parent.create_child(name);
    auto& rt = object.add_component<engine::RectTransform>();
    rt.set_anchored_position(at);
    rt.set_size_delta(size);
    auto& image = object.add_component<engine::Image>();
    image.set_sprite(sprite(name));
    image.set_color(tint);
    return image;
}

// The pixel showing world point `p` on a screen without camera.
inline engine::Color32 at_world(const engine::Bitmap& shot, engine::Vec2 p) {
    const int x = static_cast<int>(std::floor(p.x + shot.width() * 0.5f));
    const int y = static_cast<int>(std::floor(shot.height() * 0.5f - p.y));
    return shot.at(x, y);
}

}  // namespace drawing
