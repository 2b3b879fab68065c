/*
 * Holds an on/off state, mirrors it in the enabled flag of a graphic and tells listeners when it
 * changes. A click goes through set_is_on, which updates the graphic before any listener runs.
 */
#include "engine/toggle.h"

#include "engine/object.h"

namespace engine {

// The copy's graphic stays empty and awake_ false, so it finds its own graphic by path when it
// wakes.
Toggle::Toggle(const Toggle& other)
    : Component(other),
      on_(other.on_),
      interactable_(other.interactable_),
      graphic_path_(other.graphic_path_) {}

void Toggle::set_is_on(bool on) {
    if (on == on_)
        return;
    set_is_on_without_notify(on);
    // A copy: a listener may add or remove listeners.
    const std::vector<Entry> listeners = listeners_;
    // A listener removed by an earlier one still hears this change. on_ is read at each call, so a
    // flip made by a listener reaches the later ones.
    for (const Entry& entry : listeners) {
        if (entry.listener)
            entry.listener(on_);
    }
}

void Toggle::set_is_on_without_notify(bool on) {
    on_ = on;
    show_state();
}

void Toggle::set_graphic_path(std::string path) {
    graphic_path_ = std::move(path);
    if (awake_)
        resolve_graphic();
}

void Toggle::set_graphic(Graphic* graphic) {
    graphic_ = Handle<Graphic>(graphic);
    show_state();
}

int Toggle::add_value_changed(Listener listener) {
    const int id = next_id_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Toggle::remove_value_changed(int id) {
    std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
}

void Toggle::on_pointer_click(const PointerEvent&) {
    if (interactable_ && is_active_and_enabled())
        set_is_on(!on_);
}

void Toggle::awake() {
    awake_ = true;
    // With no path, a graphic given through set_graphic is kept.
    if (!graphic_path_.empty())
        resolve_graphic();
    show_state();
}

void Toggle::resolve_graphic() {
    Object* found = graphic_path_.empty() ? nullptr : object().find(graphic_path_);
    graphic_ = Handle<Graphic>(found ? found->get_component<Graphic>() : nullptr);
    show_state();
}

void Toggle::show_state() {
    if (Graphic* shown = graphic_.get())
        shown->set_enabled(on_);
}

}  // namespace engine
