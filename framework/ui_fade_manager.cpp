/*
 * Fades UI by moving the opacity of one image that shows what the fade camera renders into a
 * texture. Init has to find the scene's manager before Instance can return it. Each fade switches
 * the camera's object on, tweens the image and schedules its own end through TimeManager; a count
 * of running fades decides when image and camera go off again. To fade a single subtree, the
 * caller's callback is wrapped: the subtree moves under the fade canvas at once and goes back to
 * its parent before the callback runs.
 */
#include "framework/ui_fade_manager.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/time_manager.h"

namespace game {
namespace {

engine::Handle<UIFadeManger>& manager_slot() {
    static engine::Handle<UIFadeManger> handle;
    return handle;
}

// A time scale this close to 1 counts as running.
constexpr double kRunningScale = 0.99;

}  // namespace

bool UIFadeManger::Init(float factor) {
    engine::Object* object = engine::Engine::current().scene().find(kObjectName);
    UIFadeManger* manager = object ? object->get_component<UIFadeManger>() : nullptr;
    // Stored even when null, so a failed Init also forgets a manager found earlier.
    manager_slot() = engine::Handle<UIFadeManger>(manager);
    if (!manager) {
        engine::log_error("UIFadeManger: no fade camera in the scene");
        return false;
    }
    manager->fadeCamera = object->get_component<engine::Camera>();
    const engine::Screen& screen = engine::screen();
    if (manager->fadeCamera)
        manager->fadeCamera->set_orthographic_size(static_cast<float>(screen.height() / 2) *
                                                   factor);
    manager->renderTexture = engine::RenderTarget::create(screen.width(), screen.height());
    if (manager->fadeCamera)
        manager->fadeCamera->set_target(manager->renderTexture);
    if (manager->rawImageInMainUI) {
        engine::Sprite sprite;
        sprite.texture = manager->renderTexture->texture();
        sprite.rect = {0, 0, static_cast<float>(manager->renderTexture->width()),
                       static_cast<float>(manager->renderTexture->height())};
        manager->rawImageInMainUI->set_sprite(sprite);
    }
    // Switched off last, once camera and texture are set up; Fade switches the object on when it
    // is needed.
    object->set_active(false);
    return true;
}

UIFadeManger* UIFadeManger::Instance() {
    return manager_slot().get();
}

// Without a curve of its own the call uses the one set in the scene.
void UIFadeManger::FadeIn(float duration, Callback onEnd,
                          std::shared_ptr<const engine::Curve> curve, bool realTime) {
    Fade(0, 1, duration, std::move(onEnd), curve ? curve : fadeIn, realTime);
}

void UIFadeManger::FadeOut(float duration, Callback onEnd,
                           std::shared_ptr<const engine::Curve> curve, bool realTime) {
    Fade(1, 0, duration, std::move(onEnd), curve ? curve : fadeOut, realTime);
}

void UIFadeManger::Fade(float from, float to, float duration, Callback onEnd,
                        std::shared_ptr<const engine::Curve> curve, bool realTime) {
    // Counted even when there is no image, because EndFade is scheduled in both cases and counts
    // down once per fade.
    ++activeFades;
    object().set_active(true);
    engine::Image* image = rawImageInMainUI;
    if (image) {
        image->set_color({1, 1, 1, from});
        image->object().set_as_last_sibling();
        image->object().set_active(true);
        auto& tweens = engine::Tweens::current();
        // A tween still running on the image would fight the new one over the same alpha. The end
        // already scheduled for the earlier fade is not cancelled, which is why fades are counted.
        tweens.kill(image);
        engine::Handle<engine::Image> held(*image);
        // Runs on the unscaled clock, so the picture keeps changing while the time scale is 0. The
        // setter goes through a handle because the image may be gone by the time it is called.
        tweens
            .from_to<float>(from, to, duration,
                            [held](float alpha) {
                                if (engine::Image* live = held.get())
                                    live->set_alpha(alpha);
                            })
            .set_ease(curve)
            .set_clock(engine::TweenClock::Unscaled)
            .set_target(image)
            .set_link(*image);
    }
    engine::Handle<UIFadeManger> self(*this);
    // The caller's callback runs even if the manager has gone meanwhile; just the clean-up is
    // skipped then.
    auto end = [self, onEnd = std::move(onEnd)] {
        if (UIFadeManger* live = self.get())
            live->EndFade(onEnd);
        else if (onEnd)
            onEnd();
    };
    // The scale is read once, when the fade starts. At scale 0.5 a realTime fade ends by the real
    // clock; at scale 1 it uses a pooled timer on the game clock.
    if (realTime && engine::Engine::current().time().time_scale() < kRunningScale)
        TimeManager::DelayRealSeconds(duration, std::move(end));
    else
        TimeManager::DelaySeconds(duration, std::move(end));
}

void UIFadeManger::EndFade(const Callback& onEnd) {
    // The last of overlapping fades switches the camera off.
    if (activeFades-- == 1) {
        if (rawImageInMainUI)
            rawImageInMainUI->object().set_active(false);
        object().set_active(false);
    }
    if (activeFades < 0)
        activeFades = 0;
    // Last on purpose: a callback that starts another fade switches image and camera on again, and
    // the switch-off above must not come after that.
    if (onEnd)
        onEnd();
}

UIFadeManger::Callback UIFadeManger::LiftForFade(engine::Object& target, Callback onEnd) {
    // Drop the records of targets that died meanwhile.
    std::erase_if(lifted, [](const Lifted& entry) { return !entry.target; });
    // One record per target; overlapping fades of the same target share it and are counted in
    // `fades`.
    auto found = std::find_if(lifted.begin(), lifted.end(), [&target](const Lifted& entry) {
        return entry.target.get() == &target;
    });
    if (found == lifted.end()) {
        lifted.push_back({engine::Handle<engine::Object>(target), {}, false, 0});
        found = std::prev(lifted.end());
    }
    // A target lifted again while it still fades keeps the parent it came from, unless
    // it was moved out of the fade canvas meanwhile.
    if (found->fades == 0 || target.parent() != fadeCanvas) {
        found->parent = engine::Handle<engine::Object>(target.parent());
        // A null parent handle can mean a target that had no parent or a parent that has died;
        // this flag lets PutBack tell them apart.
        found->hadParent = target.parent() != nullptr;
    }
    ++found->fades;
    engine::Handle<engine::Object> held(target);
    // Must follow the recording above, since it changes the parent that is being remembered.
    SetNewParent(target);
    engine::Handle<UIFadeManger> self(*this);
    return [self, held, onEnd = std::move(onEnd)] {
        if (UIFadeManger* live = self.get())
            live->PutBack(held);
        if (onEnd)
            onEnd();
    };
}

void UIFadeManger::PutBack(const engine::Handle<engine::Object>& target) {
    // The test for a live entry keeps two dead handles, both null, from matching each other.
    auto found = std::find_if(lifted.begin(), lifted.end(), [&target](const Lifted& entry) {
        return entry.target && entry.target.get() == target.get();
    });
    // The count drops for a found record alone. If a target from a page is lifted twice, the first
    // call lowers 2 to 1 and returns; the second reaches 0 and puts it back under the page.
    if (found == lifted.end() || --found->fades > 0)
        return;
    // A parent that went away meanwhile leaves the target where it is.
    if (!found->hadParent || found->parent)
        SetParentBack(found->target, found->parent.get());
    lifted.erase(found);
}

void UIFadeManger::FadeIn(engine::Object& target, float duration, Callback onEnd, bool realTime) {
    // The lift happens while the arguments are evaluated, so the target is under the fade canvas
    // before the fade starts.
    FadeIn(duration, LiftForFade(target, std::move(onEnd)), nullptr, realTime);
}

void UIFadeManger::FadeOut(engine::Object& target, float duration, Callback onEnd, bool realTime) {
    FadeOut(duration, LiftForFade(target, std::move(onEnd)), nullptr, realTime);
}

void UIFadeManger::SetNewParent(engine::Object& target) {
    if (fadeCanvas)
        target.set_parent(fadeCanvas);
}

void UIFadeManger::SetParentBack(const engine::Handle<engine::Object>& target,
                                 engine::Object* parent) {
    if (engine::Object* live = target.get())
        live->set_parent(parent);
}

}  // namespace game
