/*
 * Shows short messages on the toast layer through one toast that is created on first use and
 * reused afterwards. A request finds or builds that toast, restarts its animation with the new
 * icon and text, and starts a routine that hides it again. The component sits on the layer's
 * object while the visible parts come from a template below it, so the routine's owner stays
 * active when the toast is switched off. Static slots hold the live toast and the optional
 * replacements for texts and template.
 */
#include "ui/toast.h"

#include <utility>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "engine/handle.h"
#include "engine/template.h"
#include "framework/debug_tool.h"
#include "framework/localized_text.h"
#include "ui/ui_manager.h"

namespace game {

namespace {

// A handle: the toast goes with its layer when the root canvas goes with its scene.
engine::Handle<Toast>& InstanceSlot() {
    static engine::Handle<Toast> instance;
    return instance;
}

std::function<std::string(const std::string&)>& TextSlot() {
    static std::function<std::string(const std::string&)> source;
    return source;
}

std::function<engine::Object*(engine::Object&)>& TemplateSlot() {
    static std::function<engine::Object*(engine::Object&)> source;
    return source;
}

// A template source that was set replaces the bundle completely: if it returns null, the bundled
// toast is not tried.
engine::Object* LoadToastObject(engine::Object& parent) {
    if (TemplateSlot())
        return TemplateSlot()(parent);
    BundleAsset asset = ResManager::LoadAsset(AddressLocal::Toast, BundleAssetType::Template);
    return asset ? engine::instantiate_template(parent.scene(), asset, &parent) : nullptr;
}

// Accepts a null start and a missing path, so a template lacking a part gives a null pointer,
// which ShowToast checks before use.
template <typename T>
T* ComponentAt(engine::Object* from, const char* path) {
    engine::Object* found = from ? from->find(path) : nullptr;
    return found ? found->get_component<T>() : nullptr;
}

}  // namespace

const engine::Sprite& ToastIcon::GetIconBy(ToastType type) const {
    switch (type) {
        case ToastType::Offline:
            return Offline;
        case ToastType::NoAD:
            return NoAD;
        case ToastType::Normal:
            return Normal;
    }
    DebugTool::LogError(DebugTag::Toast,
                        "Unkonwn toast type:" + std::to_string(static_cast<int>(type)));
    // An unknown value still gets an icon, because the caller needs a valid reference.
    return Normal;
}

void Toast::SetTextSource(std::function<std::string(const std::string&)> source) {
    TextSlot() = std::move(source);
}

void Toast::SetTemplateSource(std::function<engine::Object*(engine::Object&)> source) {
    TemplateSlot() = std::move(source);
}

Toast* Toast::Instance() {
    return InstanceSlot().get();
}

// Drops only the handle; the component and its toast object stay on the layer, and the next
// request builds another.
void Toast::Reset() {
    InstanceSlot().reset();
}

Toast* Toast::GetInstance() {
    // The toast lives on the toast layer; a new layer (a new root canvas) needs a new one.
    if (Toast* live = InstanceSlot().get(); live && !live->object().is_destroyed())
        return live;
    engine::RectTransform* layer = UIManager::RootToast();
    if (!layer)
        return nullptr;
    engine::Object& root = layer->object();
    engine::Object* made = LoadToastObject(root);
    if (!made) {
        // Without its template a toast cannot show; nothing else depends on it.
        DebugTool::LogError(DebugTag::Toast, "toast template not loaded");
        return nullptr;
    }
    // Added only after the template has loaded, so a failed load leaves no half-made toast and the
    // next request tries again.
    Toast& toast = root.add_component<Toast>();
    InstanceSlot() = engine::Handle<Toast>(toast);
    toast.Init(*made);
    return &toast;
}

void Toast::Init(engine::Object& toastObject) {
    toastRoot = &toastObject;
    icon = toastObject.get_component<ToastIcon>();
    anim = toastObject.get_component<engine::Animation>();
    engine::Object* host = anim ? &anim->object() : &toastObject;
    engine::Object* animLayer = host->find_child("AnimLayer");
    // Its texts follow a language change while the toast shows.
    LanguageFreeCmpt::Add(animLayer);
    toastBody = animLayer ? animLayer->find_child("toast") : nullptr;
    label = ComponentAt<engine::Label>(toastBody, "Grid/Text");
    iconImage = ComponentAt<engine::Image>(toastBody, "Grid/Grid/Icon");
    // Rests hidden until the first ShowToast.
    toastRoot->set_active(false);
}

void Toast::AddToast(ToastType type, const std::string& key) {
    if (Toast* toast = GetInstance())
        toast->ShowToast(key, type);
}

void Toast::ShowToast(const std::string& key, ToastType type) {
    // The previous Display must end first, or its pending hide would switch off the new message
    // before its time.
    if (routine.running())
        object().stop_routine(routine);
    routine = {};
    if (anim)
        anim->stop();
    // Switched off here and on again below, so the body goes through a fresh activation even when
    // a toast was already showing.
    if (toastBody)
        toastBody->set_active(false);
    if (iconImage && icon)
        iconImage->set_sprite(icon->GetIconBy(type));
    toastRoot->set_active(true);
    if (toastBody)
        toastBody->set_active(true);
    if (label) {
        if (TextSlot())
            label->set_text(TextSlot()(key));
        else
            EnhanceTextMeshPro::SetLocalizedText(label, key, std::nullopt);
    }
    if (anim)
        anim->play(ToastIn);
    // Started on the layer's object, not on toastRoot, which the routine itself switches off.
    routine = object().start_routine(Display());
    LocalizationUtil::ApplyToTree(toastRoot);
}

// Hides the toast after kShowSeconds plus the length of the closing clip: with a clip of 0.5 s
// that is 1.5 s after the start. Without an animation or that clip, it hides right after the first
// wait.
engine::Routine Toast::Display() {
    co_await engine::wait_seconds(kShowSeconds);
    double out = 0;
    if (anim && anim->clip(ToastOut)) {
        anim->set_default_clip(ToastOut);
        anim->play(ToastOut);
        out = anim->length(ToastOut);
    }
    if (out > 0)
        co_await engine::wait_seconds(out);
    toastRoot->set_active(false);
}

}  // namespace game
