/*
 * Spans a top and a bottom point with one sliced sprite by changing its drawn height and its
 * centre. ShowWaterFlow starts the Fall routine, which lengthens the stream, reports arrival once
 * through onReached and then follows the surface given by targetTopProvider. Retract ends the fall
 * and shrinks the stream onto that surface, while Hide cancels everything. World length is
 * worldScale times local y scale times drawn height, and SetSegment and GetLowerEndY must agree on
 * this.
 */
#include "play/ctr_water_flow.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "play/water_sprites.h"

namespace game {
namespace {

constexpr float kBaseWidth = 20;
constexpr float kLengthScale = 100;
// Below this y scale the squashed texture would be degenerate; also keeps the stretch
// from dividing by 0.
constexpr float kMinScaleY = 1;

// t is not clamped here; both routines pass a value within 0 to 1.
engine::Vec2 Lerp(engine::Vec2 a, engine::Vec2 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

CtrWaterFlow& CtrWaterFlow::Create(engine::Object& parent) {
    engine::Object& object = parent.create_child("flowingWater");
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_size_delta({1, 1});
    auto& renderer = object.add_component<engine::SpriteRenderer>();
    renderer.set_sprite(WaterSprites::Get(WaterSpriteBundles::kWater, "stream.png"));
    renderer.set_draw_mode(engine::SpriteDrawMode::Sliced);
    renderer.set_size({1, 0});
    auto& flow = object.add_component<CtrWaterFlow>();
    // Init looks up the renderer and the rect on the object, so it runs after they are added. It
    // leaves the stream hidden.
    flow.Init();
    return flow;
}

void CtrWaterFlow::Init() {
    streamRenderer = object().get_component<engine::SpriteRenderer>();
    rect = engine::RectTransform::of(object());
    // One parent unit in the world: the stream is measured in its parent's units.
    worldScale = 1;
    // Read once, so a later change of the parent's scale is not picked up. The lower bound keeps
    // it usable as a divisor.
    if (engine::Object* parent = object().parent())
        if (auto* t = engine::Transform::of(*parent))
            worldScale = std::max(t->lossy_scale().y, 1e-6f);
    if (rect) {
        const engine::Vec3 s = rect->local_scale();
        const float width = std::max(rect->rect().width, 1e-6f);
        rect->set_local_scale({kBaseWidth / width, kLengthScale, s.z});
    }
    Hide();
}

float CtrWaterFlow::LocalScaleY() const {
    return rect ? rect->local_scale().y : 1;
}

float CtrWaterFlow::DrawnHeight() const {
    return streamRenderer ? streamRenderer->size().y : 0;
}

// Measured from startPos, so it holds while the stream hangs from there. Start y 500, worldScale
// 1, scale 100 and drawn height 3 give 200.
float CtrWaterFlow::GetLowerEndY() const {
    return startPos.y - worldScale * (LocalScaleY() * DrawnHeight());
}

// The stream is vertical: only the top's x is used, and a bottom above the top gives length 0.
// With worldScale 1 and y scale 100, a top at 500 and a bottom at 200 give a drawn height of 3 and
// a centre at 350.
void CtrWaterFlow::SetSegment(engine::Vec2 top, engine::Vec2 bottom) {
    if (!rect || !streamRenderer)
        return;
    const float length = std::max(top.y - bottom.y, 0.0f);
    const float scaleY = std::max(LocalScaleY(), kMinScaleY);
    engine::Vec2 size = streamRenderer->size();
    size.y = length / (worldScale * scaleY);
    streamRenderer->set_size(size);
    const float z = rect->position().z;
    rect->set_position({top.x, top.y - length * 0.5f, z});
}

// Lowers the y scale as the stream's end rises above y: a gap of 0.19 gives d = 0.38 and a scale
// of 50, and a gap over 0.38 gives 1. The new scale stays until the next ShowWaterFlow.
void CtrWaterFlow::SquashForRise(float y) {
    const float lower = GetLowerEndY();
    if (!(lower > y) || !rect)
        return;
    const float d = 2 * (lower - y);
    const float scale = d > 0.76f ? 1.0f : (0.76f - d) / 0.76f * kLengthScale;
    engine::Vec3 s = rect->local_scale();
    s.y = std::max(scale, kMinScaleY);
    rect->set_local_scale(s);
}

// Uses the tweens' time scale, so the stream speeds up and slows down with them.
float CtrWaterFlow::FrameStep() {
    const double scale =
        engine::Tweens::has_current() ? engine::Tweens::current().time_scale() : 1.0;
    return static_cast<float>(scale * engine::Engine::current().time().delta_time());
}

void CtrWaterFlow::ShowWaterFlow(engine::Vec2 start, engine::Vec2 end, TopProvider provider,
                                 float fallSeconds, Reached reached) {
    fallRoutine.stop();
    retractRoutine.stop();
    targetTopProvider = std::move(provider);
    startPos = start;
    if (rect) {
        // Restores the full y scale that an earlier squash may have lowered.
        const engine::Vec3 s = rect->local_scale();
        const float width = std::max(rect->rect().width, 1e-6f);
        rect->set_local_scale({widthScale * kBaseWidth / width, kLengthScale, s.z});
    }
    // Zero length before showing, so the previous stream's length does not flash up.
    SetSegment(start, start);
    SetVisible(true);
    onReached = std::move(reached);
    fallElapsed = 0;
    fallRoutine = object().start_routine(Fall(start, end, fallSeconds));
}

// Has no end of its own and runs until stopped. A set onReached marks the falling phase; once it
// is empty the stream only follows the surface.
engine::Routine CtrWaterFlow::Fall(engine::Vec2 start, engine::Vec2 end, float seconds) {
    bool first = true;
    for (;;) {
        if (!first)
            fallElapsed += FrameStep();
        first = false;
        const engine::Vec2 target = targetTopProvider ? targetTopProvider() : end;
        if (onReached) {
            // Arrival comes when time is up or the surface is already above the stream's end.
            // Falling from 500 to 100 in 0.2 seconds, the end is at 400 after 0.05.
            if (fallElapsed < seconds && !(target.y > GetLowerEndY())) {
                const float t = seconds > 0 ? std::clamp(fallElapsed / seconds, 0.0f, 1.0f) : 1;
                StretchTo(Lerp(start, end, t));
            } else {
                StretchTo(end);
                // The member is emptied before the call, so arrival cannot be reported twice.
                Reached reached = std::move(onReached);
                onReached = nullptr;
                reached(fallElapsed);
            }
        } else if (target.y > GetLowerEndY()) {
            // The squash comes first because StretchTo works out the drawn height from the new
            // scale.
            SquashForRise(end.y);
            StretchTo(target);
        }
        co_await engine::next_frame();
    }
}

// A fall cut short still reports arrival, with the time so far, so whoever waits for it can go on.
void CtrWaterFlow::StopFall() {
    if (fallRoutine.running())
        fallRoutine.stop();
    if (onReached) {
        Reached reached = std::move(onReached);
        onReached = nullptr;
        reached(fallElapsed);
    }
}

void CtrWaterFlow::Retract(float seconds, std::function<void()> done) {
    StopFall();
    retractRoutine.stop();
    retractRoutine = object().start_routine(Draw(seconds, std::move(done)));
}

engine::Routine CtrWaterFlow::Draw(float seconds, std::function<void()> done) {
    const engine::Vec3 p = rect ? rect->position() : engine::Vec3{};
    const engine::Vec2 from{p.x, p.y};
    engine::Vec2 to = targetTopProvider ? targetTopProvider() : from;
    float timer = 0;
    while (timer < seconds) {
        // The end point only moves up, keeping the highest surface seen, and its x stays fixed.
        if (targetTopProvider)
            to.y = std::max(to.y, targetTopProvider().y);
        SetSegment(Lerp(from, to, std::clamp(timer / seconds, 0.0f, 1.0f)), to);
        co_await engine::next_frame();
        timer += FrameStep();
    }
    // With seconds at 0 or less the loop is skipped and the stream ends here at once. It has no
    // length now but is still active when done runs.
    SetSegment(to, to);
    if (done)
        done();
}

// Unlike StopFall, this drops a pending onReached without calling it.
void CtrWaterFlow::Hide() {
    fallRoutine.stop();
    retractRoutine.stop();
    onReached = nullptr;
    targetTopProvider = nullptr;
    SetVisible(false);
}

void CtrWaterFlow::SetLayer(int order) {
    if (streamRenderer)
        streamRenderer->set_sorting_order(order);
}

void CtrWaterFlow::SetColor(engine::Color color) {
    if (streamRenderer)
        streamRenderer->set_color(color);
}

void CtrWaterFlow::SetVisible(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

}  // namespace game
