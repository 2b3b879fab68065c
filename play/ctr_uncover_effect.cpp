/*
 * Plays a pooled particle burst under a given rectangle. Init must run before the first play: it
 * caches the rectangle and collects the particle systems of the object and its descendants.
 * PlayEffect reparents and places the object, then switches it through Show, which restarts what
 * Init collected.
 */
#include "play/ctr_uncover_effect.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/timers.h"

namespace game {

namespace {

void GatherParticles(engine::Object& o, std::vector<engine::ParticleSystem*>& out) {
    if (auto* p = o.get_component<engine::ParticleSystem>())
        out.push_back(p);
    for (std::size_t i = 0; i < o.child_count(); ++i)
        GatherParticles(o.child(i), out);
}

}  // namespace

void CtrUncoverEffect::Init() {
    rectTrans = engine::RectTransform::of(object());
    particles_.clear();
    GatherParticles(object(), particles_);
}

void CtrUncoverEffect::PlayEffect(engine::RectTransform& parent, float scale,
                                  std::function<void()> done) {
    object().set_parent(&parent.object());
    if (rectTrans) {
        rectTrans->set_anchored_position({0, 0});
        rectTrans->set_local_scale({scale, scale, scale});
    }
    // Hiding first gives a real off-to-on change even when this copy is still active from its last
    // use.
    Show(false);
    Show(true);
    if (done)
        engine::Engine::current().timers().after_seconds(object(), kPlaySeconds, std::move(done));
}

void CtrUncoverEffect::Show(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
    if (!on)
        return;
    // Shown again: the sparkle starts from its beginning.
    for (engine::ParticleSystem* p : particles_)
        p->restart();
}

void CtrUncoverEffect::SetWorldPos(engine::Vec2 point) {
    if (!rectTrans)
        return;
    // The depth is read back and kept, so the move stays in the plane.
    engine::Vec3 p = rectTrans->position();
    rectTrans->set_position({point.x, point.y, p.z});
}

}  // namespace game
