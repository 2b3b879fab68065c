#pragma once
// A text input field: the player taps it and types. Put it on an object with a raycast
// target (its background image) and give it two labels, usually children: one for the
// text and one for the placeholder shown while the field is empty.
//
// A press on the field takes the text focus (the window system's text input starts, the
// on-screen keyboard comes up over the field's rectangle); a press elsewhere, Enter or the
// back key ends it. Typed text is added at the end; the input method's composition is
// shown after it, marked in `composition_color`, until it is committed or dropped;
// Backspace removes the last whole character. Text is kept as valid UTF-8 and the
// character limit counts characters (code points), not bytes. A single-line field drops
// line breaks; a multi-line one keeps them and wraps its text label.
//
// The field owns what its text label shows: anyone else's writing to it (a translation
// pass) is put right in the next late update. The text label's rich text is off, so
// typed tags stay text.
//
// Template fields: "text_label" and "placeholder" (paths of child names from the field's
// own object), "character_limit" (0: none), "multi_line", "composition_color" and "text"
// (written after the limit and the line mode, which it is read under).

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math2d.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Label;

class InputField : public Cloneable<InputField>,
                   public PointerDownHandler,
                   public TextInputHandler {
public:
    InputField() = default;
    // A copy resolves its labels again from its paths and has no listeners.
    InputField(const InputField& other);

    const std::string& GetText() const { return text_; }
    // Cut to the limit (and to one line when single-line); raises the value change when the
    // text differs.
    void SetText(std::string text);
    // The composition shown after the text (not part of it).
    const std::string& composition() const { return composition_; }
    // Characters of the text.
    int character_count() const;

    int character_limit() const { return character_limit_; }
    // 0 or less: no limit. A text longer than a new limit is cut.
    void set_character_limit(int limit);
    bool multi_line() const { return multi_line_; }
    void set_multi_line(bool on);

    bool focused() const { return focused_; }
    // Takes or gives up the text focus, as a press on the field or elsewhere would.
    void focus();
    void unfocus();

    // Called with the new text on every change of it.
    ListenerId add_value_changed_listener(std::function<void(const std::string&)> listener);
    // Called with the text when the field loses the focus.
    ListenerId add_end_edit_listener(std::function<void(const std::string&)> listener);
    void remove_listener(ListenerId id);

    Label* text_label() const;
    Label* placeholder_label() const;

    // Settings (templates write them by name).
    std::string text_path = "Text";
    std::string placeholder_path = "Placeholder";
    Color composition_color{0.45f, 0.45f, 0.45f, 1};

    void on_pointer_down(const PointerEvent& event) override;
    void on_text_input(std::string_view text) override;
    void on_text_editing(std::string_view composition) override;
    void on_text_key(TextKey key) override;
    void on_text_focus_lost() override;

protected:
    void on_enable() override { dirty_ = true; }
    void on_disable() override;
    void late_update() override;

private:
    struct Listener {
        ListenerId id;
        bool end_edit;
        std::function<void(const std::string&)> call;
    };
    // `text` as the field keeps it: valid UTF-8, one line when single-line, at most
    // `room` characters (negative: any number).
    std::string accepted(std::string_view text, int room) const;
    // Characters still allowed (negative: no limit).
    int room() const;
    void changed();
    void raise(bool end_edit);
    // Puts what the field holds on its labels.
    void show();
    Label* resolve(const std::string& path, Handle<Label>& slot) const;
    std::optional<Rect> screen_rect() const;

    std::string text_;
    std::string composition_;
    int character_limit_ = 0;
    bool multi_line_ = false;
    bool focused_ = false;
    bool dirty_ = true;
    // What the text label was last given.
    std::string shown_;
    mutable Handle<Label> text_label_;
    mutable Handle<Label> placeholder_;
    std::vector<Listener> listeners_;
    ListenerId next_listener_ = 1;
};

// The field's template fields.
void add_input_field_fields(TypeBuilder<InputField>& b);

}  // namespace engine
