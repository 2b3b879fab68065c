#pragma once
// An on/off switch: a press on it (or on anything under it that takes touches) flips it,
// and the listeners hear the new state. While it is on it shows its graphic (a check mark,
// usually a child image); off hides it. A switch that is not interactable ignores presses,
// but code can still set it.
//
// In templates: {"type": "Toggle", "is_on": false, "interactable": true, "graphic": "Check"},
// the graphic given as a path of child names from the switch's own object.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/renderer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Toggle : public Component, public PointerClickHandler {
public:
    using Listener = std::function<void(bool on)>;

    Toggle() = default;
    // A copy keeps the state, the flag and the graphic's path; not the listeners, which
    // belong to whoever wired the original.
    Toggle(const Toggle& other);

    bool is_on() const { return on_; }
    // The listeners run when the state changes, in the order they were added.
    void set_is_on(bool on);
    void set_is_on_without_notify(bool on);

    bool interactable() const { return interactable_; }
    void set_interactable(bool on) { interactable_ = on; }

    const std::string& graphic_path() const { return graphic_path_; }
    // Resolved now when the switch is on an object, else when it wakes.
    void set_graphic_path(std::string path);
    Graphic* graphic() const { return graphic_.get(); }
    void set_graphic(Graphic* graphic);

    // Returns an id for remove_value_changed.
    int add_value_changed(Listener listener);
    void remove_value_changed(int id);
    void clear_value_changed() { listeners_.clear(); }

    void on_pointer_click(const PointerEvent& event) override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Toggle>(*this); }

protected:
    void awake() override;

private:
    void resolve_graphic();
    void show_state();

    struct Entry {
        int id;
        Listener listener;
    };
    bool on_ = false;
    bool interactable_ = true;
    bool awake_ = false;
    std::string graphic_path_;
    Handle<Graphic> graphic_;
    std::vector<Entry> listeners_;
    int next_id_ = 1;
};

}  // namespace engine
