/*
 * Holds a field's text, input method composition and focus flag, and mirrors them onto two labels.
 * Text from SetText() and from typing is filtered by accepted() before it is stored; changed()
 * then calls the listeners at once, while the labels wait for show() in the next late update,
 * driven by `dirty_`. Focus is asked for and given back through Input, and on_text_focus_lost() is
 * where it ends and the end-edit listeners run.
 */
#include "engine/input_field.h"

#include "engine/label.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/utf8.h"

#include <algorithm>
#include <exception>

namespace engine {

// The focus, composition, label handles and listeners are left at their defaults. `dirty_` starts
// true, so the copy fills its own labels at its first late update.
InputField::InputField(const InputField& other)
    : Cloneable(other),
      PointerDownHandler(other),
      TextInputHandler(other),
      text_path(other.text_path),
      placeholder_path(other.placeholder_path),
      composition_color(other.composition_color),
      text_(other.text_),
      character_limit_(other.character_limit_),
      multi_line_(other.multi_line_) {}

int InputField::character_count() const {
    return static_cast<int>(decode_utf8(text_).size());
}

int InputField::room() const {
    // A text already over the limit gives 0, not a negative number, because a negative room means
    // no limit to accepted().
    return character_limit_ > 0 ? std::max(0, character_limit_ - character_count()) : -1;
}

// A negative `room` never equals the count, so the loop runs to the end of the text; 0 stops it
// before the first character. Dropped characters use no room: "a\r\nb" with room 2 gives "a" and a
// line break in a multi-line field, but "ab" in a single-line one.
std::string InputField::accepted(std::string_view text, int room) const {
    std::string out;
    int count = 0;
    for (std::size_t pos = 0; pos < text.size() && count != room;) {
        char32_t c = next_utf8(text, pos);
        if (c == U'\r') {
            // "\r\n" and a lone "\r" are one line break.
            if (pos < text.size() && text[pos] == '\n')
                ++pos;
            c = U'\n';
        }
        // Tabs fall under the control characters and are dropped in both line modes.
        if (c == U'\n' ? !multi_line_ : (c < 0x20 || c == 0x7F))
            continue;
        append_utf8(out, c);
        ++count;
    }
    return out;
}

void InputField::SetText(std::string text) {
    // A limit of 0 means none, but a room of 0 would accept nothing, so it is passed on as -1.
    std::string kept = accepted(text, character_limit_ > 0 ? character_limit_ : -1);
    if (kept == text_)
        return;
    text_ = std::move(kept);
    changed();
}

void InputField::set_character_limit(int limit) {
    character_limit_ = std::max(0, limit);
    // Running the present text through SetText() applies the new limit and tells the listeners
    // only when something was cut.
    SetText(text_);
}

void InputField::set_multi_line(bool on) {
    multi_line_ = on;
    // Needed even when the text stays the same: show() also passes the line mode to the label as
    // its wrapping.
    dirty_ = true;
    SetText(text_);
}

void InputField::focus() {
    if (focused_ || !Input::has_current() || !is_active_and_enabled())
        return;
    Input& input = Input::current();
    input.begin_text_input(*this, screen_rect().value_or(Rect{}));
    // Input has the last word on who receives text, so the flag is read back from it instead of
    // being assumed.
    focused_ = input.text_receiver() == this;
    dirty_ = true;
}

void InputField::unfocus() {
    if (!focused_)
        return;
    if (Input::has_current())
        Input::current().end_text_input(*this);
    // Without an input (it went first at shutdown) nobody else will say so.
    if (focused_)
        on_text_focus_lost();
}

void InputField::on_pointer_down(const PointerEvent&) {
    focus();
}

// Committed text replaces the composition, which is cleared even when nothing is accepted. With a
// limit of 5 and "abc" held, typing "xyz" leaves "abcxy".
void InputField::on_text_input(std::string_view text) {
    composition_.clear();
    dirty_ = true;
    std::string added = accepted(text, room());
    if (added.empty())
        return;
    text_ += added;
    changed();
}

void InputField::on_text_editing(std::string_view composition) {
    // Kept at full length here; show() cuts it to the room left.
    composition_ = accepted(composition, -1);
    dirty_ = true;
}

void InputField::on_text_key(TextKey key) {
    if (key == TextKey::Enter) {
        unfocus();
        return;
    }
    // While composing, the input method edits its own text.
    if (!composition_.empty() || text_.empty())
        return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte. For "aé",
    // bytes 61 C3 A9, `last` goes from 2 to 1 and the erase leaves "a".
    std::size_t last = text_.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text_[last]) & 0xC0) == 0x80)
        --last;
    text_.erase(last);
    changed();
}

void InputField::on_text_focus_lost() {
    // unfocus() and Input can both lead here; this check keeps the end-edit listeners to one call
    // per focus.
    if (!focused_)
        return;
    focused_ = false;
    composition_.clear();
    dirty_ = true;
    raise(true);
}

void InputField::on_disable() {
    // A field being destroyed gives the focus back without telling its listeners, whose
    // owners may be going with it (the whole scene, at shutdown).
    if (is_destroyed() || object().is_destroyed())
        listeners_.clear();
    unfocus();
}

void InputField::changed() {
    dirty_ = true;
    raise(false);
}

ListenerId InputField::add_value_changed_listener(
    std::function<void(const std::string&)> listener) {
    listeners_.push_back({next_listener_, false, std::move(listener)});
    return next_listener_++;
}

ListenerId InputField::add_end_edit_listener(std::function<void(const std::string&)> listener) {
    listeners_.push_back({next_listener_, true, std::move(listener)});
    return next_listener_++;
}

void InputField::remove_listener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void InputField::raise(bool end_edit) {
    // Listeners are looked up again by id before each call, since one may add or remove others and
    // move the vector's elements. One removed meanwhile is skipped; one added waits for the next
    // raise.
    std::vector<ListenerId> ids;
    for (const Listener& l : listeners_) {
        if (l.end_edit == end_edit)
            ids.push_back(l.id);
    }
    // A copy of the text: a listener may change it for the next one.
    const std::string text = text_;
    for (const ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Listener& l) { return l.id == id; });
        if (it == listeners_.end() || !it->call)
            continue;
        // The copy keeps the function alive if the listener removes itself while running.
        const std::function<void(const std::string&)> call = it->call;
        try {
            call(text);
        } catch (const std::exception& e) {
            log_error(std::string("InputField: ") + (end_edit ? "end edit" : "value changed") +
                      " listener failed: " + e.what());
        }
    }
}

// A filled slot is returned without looking at the path again. An empty one is searched for on
// each call, so a label that appears later is still found.
Label* InputField::resolve(const std::string& path, Handle<Label>& slot) const {
    if (!slot && !path.empty()) {
        const Object* found = object().find(path);
        slot = Handle<Label>(found ? found->get_component<Label>() : nullptr);
    }
    return slot.get();
}

Label* InputField::text_label() const {
    return resolve(text_path, text_label_);
}

Label* InputField::placeholder_label() const {
    return resolve(placeholder_path, placeholder_);
}

std::optional<Rect> InputField::screen_rect() const {
    return Input::screen_rect_of(object());
}

void InputField::show() {
    dirty_ = false;
    const int left = room();
    const std::string composed = left < 0 ? composition_ : accepted(composition_, left);
    shown_ = text_ + composed;
    if (Label* label = text_label()) {
        label->set_rich_text(false);
        label->set_wrap(multi_line_);
        label->set_text(shown_);
        // The mark is a byte range covering just the composition; with none, both ends are equal
        // and nothing is marked.
        label->set_marked_range(text_.size(), shown_.size(), composition_color.to_color32());
    }
    if (Label* placeholder = placeholder_label())
        placeholder->set_enabled(shown_.empty());
}

void InputField::late_update() {
    if (focused_ && Input::has_current()) {
        // Sent on each late update while focused, so the text input area follows a field that
        // moves.
        if (const std::optional<Rect> rect = screen_rect())
            Input::current().set_text_input_rect(*this, *rect);
    }
    const Label* label = text_label();
    if (dirty_ || (label && label->text() != shown_))
        show();
}

void add_input_field_fields(TypeBuilder<InputField>& b) {
    // The text last, so a saved field reads it back under its own limit and line mode.
    b.field("text_label", &InputField::text_path)
        .field("placeholder", &InputField::placeholder_path)
        .field("character_limit", &InputField::character_limit, &InputField::set_character_limit)
        .field("multi_line", &InputField::multi_line, &InputField::set_multi_line)
        .field("composition_color", &InputField::composition_color)
        .field("text", &InputField::GetText, &InputField::SetText);
}

}  // namespace engine
