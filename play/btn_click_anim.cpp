/*
 * Plays the press clips of a button on an object that each subclass picks. Awake, enable and the
 * first press all go through Setup, which asks FindAnimated for the object, gives it an animation
 * and adds the clips; enabling then calls ResetLook.
 */
#include "play/btn_click_anim.h"

#include "engine/object.h"
#include "engine/rect_transform.h"

namespace game {
namespace {

// The first child of the button, which ScaleBig and ScaleSmall animate.
engine::Transform* FirstChild(engine::Object& button) {
    // Null for a button without children, which leaves Setup undone.
    return button.child_count() > 0 ? engine::Transform::of(button.child(0)) : nullptr;
}

}  // namespace

void BtnClickAnim::Setup() {
    if (setUp)
        return;
    engine::Object* animated = FindAnimated();
    if (!animated)
        return;
    // Set only once an object was found, so a button whose child comes later is tried again at its
    // next enable or press.
    setUp = true;
    ani = animated->get_component<engine::Animation>();
    if (!ani)
        ani = &animated->add_component<engine::Animation>();
    // Without this a clip could start by itself before any press.
    ani->set_play_automatically(false);
    AddClipIfMissing(pointerDown, pointerDownClip);
    AddClipIfMissing(pointerUp, pointerUpClip);
}

// Undoes what a clip left behind if the button was disabled in mid-press.
void BtnClickAnim::on_enable() {
    Setup();
    if (setUp)
        ResetLook();
}

void BtnClickAnim::AddClipIfMissing(const std::string& name,
                                    const std::shared_ptr<const engine::AnimationClip>& clip) {
    if (!clip || name.empty() || ani->clip(name))
        return;
    ani->add_clip(clip, name);
}

void BtnClickAnim::Play(const std::string& clip) {
    Setup();
    if (!ani || clip.empty())
        return;
    // A touch up can arrive while the down clip still runs; stopping first lets the new clip take
    // over.
    if (ani->is_playing())
        ani->stop();
    ani->play(clip);
}

engine::Object* BtnClickAnim_ScaleBig::FindAnimated() {
    btn = FirstChild(object());
    return btn ? &btn->object() : nullptr;
}

void BtnClickAnim_ScaleBig::ResetLook() {
    if (btn)
        btn->set_local_scale({1, 1, 1});
}

engine::Object* BtnClickAnim_ScaleSmall::FindAnimated() {
    btn = FirstChild(object());
    return btn ? &btn->object() : nullptr;
}

void BtnClickAnim_ScaleSmall::ResetLook() {
    if (btn)
        btn->set_local_scale({1, 1, 1});
}

engine::Image& BtnClickAnim_Bg::CreateClickImage() {
    engine::Object& made = object().create_child(kClickImageName);
    made.set_as_first_sibling();
    auto& rect = made.add_component<engine::RectTransform>();
    rect.set_anchored_position({0, 0});
    auto& image = made.add_component<engine::Image>();
    image.set_raycast_target(false);
    return image;
}

engine::Object* BtnClickAnim_Bg::FindAnimated() {
    // An existing child is reused, so a copied button does not gain a second one.
    engine::Object* found = object().find_child(kClickImageName);
    clickImg = found ? found->get_component<engine::Image>() : nullptr;
    if (!clickImg)
        clickImg = &CreateClickImage();
    return &clickImg->object();
}

void BtnClickAnim_Bg::ResetLook() {
    if (!clickImg)
        return;
    engine::Color color = clickImg->color();
    // Only alpha goes to 0; the tint stays for the flash.
    color.a = 0;
    clickImg->set_color(color);
}

}  // namespace game
