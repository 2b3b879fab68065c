/*
 * Drives the widgets of the rating prompt: stars that pass pointer events up to their row, and a
 * like button that swaps its look and its clips. Each finds its parts by child path in Bind, and
 * the other methods work on the pointers stored there, skipping those that are null. A star's
 * settled flag decides which event reaches the row: a touch before it is set, a hover after. Both
 * ways of showing a star kill its running tweens before they set new targets.
 */
#include "play/rate_widgets.h"

#include "engine/component_tweens.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

void SetAlpha(engine::Image& image, float alpha) {
    engine::Color color = image.color();
    color.a = alpha;
    image.set_color(color);
}

}  // namespace

// --- CtrStar

bool CtrStar::Bind() {
    engine::Object& root = object();
    animLayer = root.find_component<engine::RectTransform>("animLayer");
    anim = root.find_component<engine::Animation>("animLayer");
    bg = root.find_component<engine::Image>("animLayer/bg");
    star = root.find_component<engine::Image>("animLayer/star");
    // Clips are started by name through PlayClip, so the component must not start one by itself.
    if (anim)
        anim->set_play_automatically(false);
    // A missing part is only reported; the parts that were found stay set and keep working.
    const bool whole = animLayer && anim && bg && star;
    if (!whole)
        DebugTool::LogError(DebugTag::Rate, "CtrStar: a part is missing on " + root.name());
    return whole;
}

void CtrStar::Init(IRateStarRow* row, int index) {
    popRate = row;
    starIndex = index;
}

void CtrStar::on_pointer_down(const engine::PointerEvent&) {
    if (!settled && popRate)
        popRate->OnStarTouched(starIndex);
}

void CtrStar::on_pointer_enter(const engine::PointerEvent&) {
    if (settled && popRate)
        popRate->SelectStarsTweened(starIndex);
}

void CtrStar::SetAnimScale(float s) {
    if (animLayer)
        animLayer->set_local_scale({s, s, 1});
}

void CtrStar::SetShownImmediate(bool shown) {
    if (!star)
        return;
    // A tween still running on the star would overwrite the alpha and scale set below at its next
    // step.
    engine::Tweens::current().kill(star);
    if (auto* rect = engine::RectTransform::of(star->object()))
        engine::Tweens::current().kill(rect);
    // Hidden means both scale 0 and alpha 0, the same end state TweenShown moves to.
    if (auto* t = engine::Transform::of(star->object()))
        t->set_local_scale(shown ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1});
    SetAlpha(*star, shown ? 1.0f : 0.0f);
}

void CtrStar::TweenShown(bool shown) {
    if (!star)
        return;
    engine::Tweens::current().kill(star);
    engine::tween_alpha(*star, shown ? 1.0f : 0.0f, kTweenSeconds);
    if (auto* t = engine::Transform::of(star->object())) {
        engine::Tweens::current().kill(t);
        engine::tween_local_scale(*t, shown ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1},
                                  kTweenSeconds);
    }
}

float CtrStar::PlayClip(const std::string& name) {
    // On a missing clip, whatever is playing goes on undisturbed.
    if (!anim || !anim->clip(name)) {
        DebugTool::LogError(DebugTag::Rate, "No anim name" + name);
        return 0;
    }
    anim->play(name);
    return static_cast<float>(anim->length(name));
}

void CtrStar::StopAnim() {
    if (anim && anim->is_playing())
        anim->stop();
}

// --- BtnLikeCtr

bool BtnLikeCtr::Bind() {
    engine::Object& root = object();
    eff_layer = root.find_component<engine::RectTransform>("eff_layer");
    eff_anim = root.find_component<engine::Animation>("eff_layer");
    btn_layer = root.find_component<engine::RectTransform>("eff_layer/btn_layer");
    click_anim = root.find_component<engine::Animation>("eff_layer/btn_layer");
    like_on = root.find("eff_layer/btn_layer/like_on");
    like_off = root.find("eff_layer/btn_layer/like_off");
    for (engine::Animation* a : {eff_anim, click_anim})
        if (a)
            a->set_play_automatically(false);
    const bool whole = eff_layer && eff_anim && btn_layer && click_anim && like_on && like_off;
    if (!whole)
        DebugTool::LogError(DebugTag::Rate, "BtnLikeCtr: a part is missing on " + root.name());
    return whole;
}

void BtnLikeCtr::SetLikeCount(int n) {
    // A count of 0 or less shows the unliked look.
    liked = n > 0;
    if (like_on)
        like_on->set_active(liked);
    if (like_off)
        like_off->set_active(!liked);
    RefreshAnim();
}

void BtnLikeCtr::StopAll() {
    for (engine::Animation* a : {eff_anim, click_anim})
        if (a && a->is_playing())
            a->stop();
}

void BtnLikeCtr::RefreshAnim() {
    // Stopping a clip can leave its layer at a mid-clip scale, so both layers go back to 1 before
    // the breath starts.
    StopAll();
    for (engine::RectTransform* layer : {eff_layer, btn_layer})
        if (layer)
            layer->set_local_scale({1, 1, 1});
    if (liked && eff_anim && eff_anim->clip(kBreath))
        eff_anim->play(kBreath);
}

void BtnLikeCtr::PlayPress(const char* clip) {
    // This ends the breath clip as well; it starts again only through RefreshAnim, which
    // SetLikeCount runs.
    StopAll();
    if (click_anim && click_anim->clip(clip))
        click_anim->play(clip);
}

}  // namespace game
