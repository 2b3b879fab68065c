// The text input field: typing, compositions, the character limit, Backspace, the focus
// rules and a field made from a template, all through queued input events as the window
// system would send them.

#include "engine/input_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "engine/window_events.h"
#include "support/captured_log.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"

namespace {

using engine::InputField;
using engine::Object;
using engine::TextKey;
using engine::Vec2;
using Texts = std::vector<std::string>;

// Without a camera a root canvas is the 540 x 960 screen, centred.
Vec2 at(float x, float y) {
    // Canvas points count from the middle and screen points from the bottom left, with y upwards
    // in both: at(0, 200) is pixel (270, 680).
    return {270 + x, 480 + y};
}

// Holds one engine, its input and a root canvas, and records what the fields report. All fields of
// a test share the two lists of reports, so tests clear a list before the part they want to check.
class InputFieldTest : public ::testing::Test {
protected:
    void TearDown() override { engine::reset_screen(); }

    // A 300 x 80 field centred at canvas point `centre`, with its two labels.
    InputField& field(const char* name, Vec2 centre = {}) {
        Object& o = root_.create_child(name);
        auto& rt = o.add_component<engine::RectTransform>();
        rt.set_anchored_position(centre);
        rt.set_size_delta({300, 80});
        o.add_component<engine::Image>();
        // The field finds these two by name when no paths are set, so renaming them would leave it
        // without labels.
        for (const char* child : {"Text", "Placeholder"}) {
            Object& c = o.create_child(child);
            c.add_component<engine::RectTransform>();
            c.add_component<engine::Label>();
        }
        o.find("Placeholder")->get_component<engine::Label>()->set_text("Say something");
        InputField& f = o.add_component<InputField>();
        // Captures the fixture, which outlives the fields: they live in the scene of its engine_
        // member.
        f.add_value_changed_listener([this](const std::string& t) { changes_.push_back(t); });
        f.add_end_edit_listener([this](const std::string& t) { ends_.push_back(t); });
        return f;
    }
    // Something else to press on.
    Object& button(Vec2 centre) {
        Object& o = root_.create_child("Button");
        auto& rt = o.add_component<engine::RectTransform>();
        rt.set_anchored_position(centre);
        rt.set_size_delta({100, 100});
        // The image gives the object something a press can hit.
        o.add_component<engine::Image>();
        return o;
    }
    // Taps, keys and typed text wait in a queue until a frame runs, so their effects are checked
    // only after this.
    void frame() { engine_.advance_frames(1); }
    // What the label draws. It differs from GetText while a composition is open.
    static std::string shown(const InputField& f) { return f.text_label()->text(); }

    engine::Engine engine_;
    engine::Input input_{engine_};
    // Members are built in the order they are declared. The initialiser runs at once and uses
    // engine_, so it has to stay below it.
    Object& root_ = [this]() -> Object& {
        Object& o = engine_.scene().create("Canvas");
        o.add_component<engine::Canvas>();
        return o;
    }();
    Texts changes_;
    Texts ends_;
};

TEST_F(InputFieldTest, TypedTextIsAddedAtTheEndAndHidesThePlaceholder) {
    InputField& f = field("Field");
    frame();
    EXPECT_TRUE(f.placeholder_label()->enabled());
    // The tap and both texts are handled in one frame, in the order queued, so the focus is there
    // before the first text arrives.
    input_.tap(at(0, 0));
    input_.type_text("Hi");
    input_.type_text(" é");
    frame();
    EXPECT_TRUE(f.focused());
    EXPECT_EQ(f.GetText(), "Hi é");
    // Counts characters, not bytes: é takes two bytes in UTF-8 but counts as one.
    EXPECT_EQ(f.character_count(), 4);
    EXPECT_EQ(shown(f), "Hi é");
    // With rich text on, the label would swallow the colour tag typed below instead of showing it.
    EXPECT_FALSE(f.text_label()->rich_text());
    EXPECT_FALSE(f.placeholder_label()->enabled());
    EXPECT_EQ(changes_, (Texts{"Hi", "Hi é"}));

    // Tags typed stay text; text before the focus or with no field focused is dropped.
    input_.type_text("<color=#ff0000>x");
    frame();
    EXPECT_EQ(shown(f), "Hi é<color=#ff0000>x");
    f.unfocus();
    // Still queued after the focus has gone, so no field takes it.
    input_.type_text("lost");
    frame();
    EXPECT_EQ(f.GetText(), "Hi é<color=#ff0000>x");
}

TEST_F(InputFieldTest, ACompositionIsShownMarkedAndReplacedByItsCommit) {
    InputField& f = field("Field");
    input_.tap(at(0, 0));
    input_.type_text("A");
    frame();
    changes_.clear();
    // Each compose replaces the one before it, so only the last of the three is left after the
    // frame.
    input_.compose_text("n");
    input_.compose_text("に");
    input_.compose_text("にほ");
    frame();
    EXPECT_EQ(f.GetText(), "A");
    EXPECT_EQ(f.composition(), "にほ");
    EXPECT_EQ(shown(f), "Aにほ");
    // The marks are byte offsets into the shown text. "A" is one byte and each kana three, so the
    // marked part runs from 1 to 7.
    EXPECT_EQ(f.text_label()->marked_begin(), 1u);
    EXPECT_EQ(f.text_label()->marked_end(), std::string("Aにほ").size());
    EXPECT_FALSE(f.placeholder_label()->enabled());
    // Backspace while composing belongs to the input method.
    input_.press_key(TextKey::Backspace);
    frame();
    EXPECT_EQ(f.GetText(), "A");
    EXPECT_TRUE(changes_.empty());

    input_.type_text("日本");
    frame();
    EXPECT_EQ(f.GetText(), "A日本");
    EXPECT_EQ(f.composition(), "");
    EXPECT_EQ(shown(f), "A日本");
    // Equal marks mean that nothing is marked.
    EXPECT_EQ(f.text_label()->marked_begin(), f.text_label()->marked_end());
    // One report for the commit and none for the composing steps, as the text itself did not
    // change until then.
    EXPECT_EQ(changes_, (Texts{"A日本"}));

    // A composition dropped without a commit leaves the text as it was.
    input_.compose_text("ka");
    // An empty composition is how the input method takes back what it was composing.
    input_.compose_text("");
    frame();
    EXPECT_EQ(shown(f), "A日本");
    EXPECT_EQ(changes_.size(), 1u);
    // Losing the focus drops a composition too.
    input_.compose_text("ka");
    frame();
    f.unfocus();
    frame();
    EXPECT_EQ(shown(f), "A日本");
}

TEST_F(InputFieldTest, TheLimitCountsCharactersAndLinesFollowTheMode) {
    struct Case {
        const char* name;
        int limit;
        bool multi_line;
        Texts typed;
        std::string expected;
    };
    // A line break of \r\n counts as one. The byte \xff is not valid UTF-8 and turns into U+FFFD,
    // which is one character: a, U+FFFD and b fill the limit of 3 and c is cut. That expected
    // literal is split before its last b, because a hex escape would otherwise take the b as
    // another digit.
    const Case cases[] = {
        {"three-byte characters", 3, false, {"日本語です"}, "日本語"},
        {"four-byte characters", 3, false, {"😀😀😀😀"}, "😀😀😀"},
        {"mixed, over two commits", 3, false, {"ab", "çé"}, "abç"},
        {"full: nothing more", 2, false, {"ab", "c", "日"}, "ab"},
        {"no limit", 0, false, {"日本語です"}, "日本語です"},
        {"single line drops breaks", 0, false, {"a\nb\r\nc"}, "abc"},
        {"multi-line keeps one break each", 0, true, {"a\nb\r\nc\rd"}, "a\nb\nc\nd"},
        {"a break counts as a character", 3, true, {"a\nbc"}, "a\nb"},
        {"bad bytes become one character",
         3,
         false,
         {"a\xff", "bc"},
         "a\xEF\xBF\xBD"
         "b"},
        {"control characters dropped", 0, false, {"a\tb\x7f"}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputField& f = field(c.name);
        // Both settings go in before any typing, as they decide what is let in.
        f.set_character_limit(c.limit);
        f.set_multi_line(c.multi_line);
        f.focus();
        for (const std::string& t : c.typed)
            input_.type_text(t);
        frame();
        EXPECT_EQ(f.GetText(), c.expected);
        f.unfocus();
        // Each case builds its own field at the same spot. The frame after this finishes the
        // destruction, so no old field lies under the next.
        f.object().destroy();
        frame();
    }
}

TEST_F(InputFieldTest, AtTheLimitOnlyRealChangesAreReportedAndSetTextIsCutToo) {
    InputField& f = field("Field");
    f.set_character_limit(4);
    // Five characters of three bytes each: the cut falls after the fourth character, not inside
    // one.
    f.SetText("ありがとう");
    EXPECT_EQ(f.GetText(), "ありがと");
    f.focus();
    changes_.clear();
    input_.type_text("!");
    input_.press_key(TextKey::Backspace);
    input_.type_text("😀😀");
    frame();
    // The "!" finds no room and is not reported. Backspace then frees one place, and of the two
    // emoji only the first fits.
    EXPECT_EQ(changes_, (Texts{"ありが", "ありが😀"}));
    // A composition beyond the room is shown only as far as a commit could go.
    input_.press_key(TextKey::Backspace);
    input_.press_key(TextKey::Backspace);
    input_.compose_text("かなも");
    frame();
    EXPECT_EQ(shown(f), "ありかな");
    // A smaller limit cuts the text held.
    f.set_character_limit(1);
    EXPECT_EQ(f.GetText(), "あ");
}

TEST_F(InputFieldTest, BackspaceRemovesOneWholeCharacter) {
    InputField& f = field("Field");
    f.SetText("aé日😀");
    f.focus();
    changes_.clear();
    // The presses remove 4, 3, 2 and 1 bytes in turn, each time one whole character.
    for (int i = 0; i < 5; ++i)
        input_.press_key(TextKey::Backspace);
    frame();
    // Nothing is left to remove on the fifth press: no change is reported.
    EXPECT_EQ(changes_, (Texts{"aé日", "aé", "a", ""}));
    // The placeholder depends on the text being empty, not on the focus, which the field still
    // has.
    EXPECT_TRUE(f.placeholder_label()->enabled());
}

TEST_F(InputFieldTest, TheFocusComesWithAPressAndGoesWithAPressElsewhereEnterOrBack) {
    // The fields cover y from 160 to 240 and from -240 to -160, and the button from 350 to 450. No
    // two overlap, and a tap at (-250, 0) hits none of them.
    InputField& a = field("A", {0, 200});
    InputField& b = field("B", {0, -200});
    button({0, 400});
    int backs = 0;
    input_.add_back_listener([&] { ++backs; });

    // A press on the field's own label keeps the focus it took.
    input_.tap(at(0, 200));
    // 100 left of the middle is still inside the field, which is 300 wide.
    input_.tap(at(-100, 200));
    frame();
    EXPECT_TRUE(a.focused());
    EXPECT_EQ(input_.text_receiver(), &a);
    EXPECT_TRUE(input_.text_input_active());
    // The rectangle of the focused field in screen pixels, from its lower left corner: 270 - 150 =
    // 120 and 680 - 40 = 640.
    const engine::Rect rect = input_.text_input_rect();
    EXPECT_FLOAT_EQ(rect.x, 270 - 150);
    EXPECT_FLOAT_EQ(rect.y, 480 + 200 - 40);
    EXPECT_FLOAT_EQ(rect.width, 300);
    EXPECT_FLOAT_EQ(rect.height, 80);

    struct Leave {
        const char* how;
        std::function<void()> act;
    };
    const Leave leaves[] = {
        {"a press on something else", [&] { input_.tap(at(0, 400)); }},
        {"a press on nothing", [&] { input_.tap(at(-250, 0)); }},
        {"Enter", [&] { input_.press_key(TextKey::Enter); }},
        {"the back key", [&] { input_.press_back(); }},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.how);
        ends_.clear();
        a.focus();
        // Typed text stays from one way of leaving to the next, so the field holds "xxxx" after
        // the four rounds.
        input_.type_text("x");
        leave.act();
        frame();
        EXPECT_FALSE(a.focused());
        EXPECT_FALSE(input_.text_input_active());
        // Exactly one end edit each time, with the text as it was when the focus went.
        EXPECT_EQ(ends_, (Texts{a.GetText()}));
    }
    // The back key that closed the keyboard did nothing else; the next one does.
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(input_.back_pressed());
    input_.press_back();
    frame();
    EXPECT_EQ(backs, 1);

    // A press on another field moves the focus there.
    ends_.clear();
    a.focus();
    input_.tap(at(0, -200));
    input_.type_text("b");
    frame();
    EXPECT_FALSE(a.focused());
    EXPECT_TRUE(b.focused());
    // The x's belong to a and the b typed after the tap to b, so the focus moved before the text
    // was handed out.
    EXPECT_EQ(ends_, (Texts{"xxxx"}));
    EXPECT_EQ(b.GetText(), "b");

    // A field that goes away while focused gives the focus back.
    b.object().set_active(false);
    frame();
    EXPECT_FALSE(b.focused());
    EXPECT_FALSE(input_.text_input_active());
    // Being switched off while focused still reports an end edit, unlike being destroyed.
    EXPECT_EQ(ends_, (Texts{"xxxx", "b"}));
}

// Covers both ways for a focused field to die: by itself and along with its parent. Either way the
// input must not keep it as the receiver of text.
TEST_F(InputFieldTest, AFocusedFieldThatIsDestroyedFreesTheFocusWithoutAnEndEdit) {
    for (bool whole_tree : {false, true}) {
        SCOPED_TRACE(whole_tree ? "its parent destroyed" : "its object destroyed");
        Object& holder = root_.create_child("Holder");
        holder.add_component<engine::RectTransform>();
        InputField& f = field("Field");
        f.object().set_parent(&holder);
        f.focus();
        // Without the focus in place the checks below would pass for no reason.
        ASSERT_TRUE(input_.text_input_active());
        ends_.clear();
        (whole_tree ? holder : f.object()).destroy();
        frame();
        EXPECT_FALSE(input_.text_input_active());
        // Nobody is told of an edit by a field that is going away.
        EXPECT_TRUE(ends_.empty());
        // In the first round only the field was destroyed, so its holder has to be cleared before
        // the next one.
        if (!whole_tree) {
            holder.destroy();
            frame();
        }
    }
}

TEST_F(InputFieldTest, TheFieldPutsItsTextBackWhenSomethingElseRewritesItsLabel) {
    InputField& f = field("Field");
    f.SetText("typed");
    frame();
    f.text_label()->set_text("a translation");
    // The label is put right by the next frame, not at the moment it was changed, since the field
    // owns what it shows.
    frame();
    EXPECT_EQ(shown(f), "typed");
}

TEST_F(InputFieldTest, ATemplateMakesAWorkingField) {
    // The labels have other names here and one is nested, so the field must find them by the paths
    // given. Its text is longer than the limit on purpose.
    const char* kTemplate = R"({
        "name": "Form", "components": [{"type": "Canvas"}],
        "children": [{
            "name": "Input",
            "components": [
                {"type": "RectTransform", "size_delta": [400, 120]},
                {"type": "Image"},
                {"type": "InputField", "text_label": "Area/Typed", "placeholder": "Hint",
                 "character_limit": 5, "multi_line": true, "text": "ab\ncdefg"}],
            "children": [
                {"name": "Area", "components": [{"type": "RectTransform"}],
                 "children": [{"name": "Typed", "components": [
                     {"type": "RectTransform"}, {"type": "Label"}]}]},
                {"name": "Hint", "components": [
                    {"type": "RectTransform"}, {"type": "Label", "text": "Your words"}]}]
        }]})";
    Object* form = engine::instantiate_template_text(engine_.scene(), kTemplate);
    ASSERT_NE(form, nullptr);
    InputField* f = form->find("Input")->get_component<InputField>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->character_limit(), 5);
    EXPECT_TRUE(f->multi_line());
    // The break counts: a, b, break, c and d make 5, so the limit and the line mode also hold for
    // text from the template.
    EXPECT_EQ(f->GetText(), "ab\ncd");
    frame();
    EXPECT_EQ(f->text_label(), form->find("Input/Area/Typed")->get_component<engine::Label>());
    EXPECT_EQ(shown(*f), "ab\ncd");
    // The template says nothing of wrapping; the label wraps because the field has many lines.
    EXPECT_TRUE(f->text_label()->wrap());
    EXPECT_FALSE(f->placeholder_label()->enabled());

    input_.tap(at(0, 0));
    input_.press_key(TextKey::Backspace);
    input_.type_text("xyz");
    frame();
    // Backspace leaves four characters, so only the x of "xyz" fits.
    EXPECT_EQ(f->GetText(), "ab\ncx");

    // Saved and made again, the field keeps its settings.
    const engine::Json saved = engine::save_template(*form);
    Object* again = engine::instantiate_template(engine_.scene(), saved);
    ASSERT_NE(again, nullptr);
    const InputField* copy = again->find("Input")->get_component<InputField>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), "ab\ncx");
    EXPECT_EQ(copy->character_limit(), 5);
    // The labels are saved as paths, which lead to the new form's own labels when it is made
    // again.
    EXPECT_EQ(copy->text_path, "Area/Typed");
    EXPECT_EQ(copy->placeholder_path, "Hint");
}

TEST(WindowTextInput, FollowsTheFocusedField) {
    // The run's window: closing one would unload the window system's driver.
    if (!testing_support::Offscreen::get(540, 960))
        GAME_SKIP_WITHOUT_SCREEN("no GL here");
    engine::Engine engine;
    engine::Input input(engine);
    Object& root = engine.scene().create("Canvas");
    root.add_component<engine::Canvas>();
    Object& o = root.create_child("Field");
    o.add_component<engine::RectTransform>().set_size_delta({100, 40});
    // This field has neither labels nor an image; taking the focus needs none of them.
    InputField& f = o.add_component<InputField>();
    engine::poll_window_events(input);
    EXPECT_FALSE(engine::window_text_input_active());
    f.focus();
    // The window follows the focus only when its events are polled, so each change of focus needs
    // a poll before the check.
    engine::poll_window_events(input);
    EXPECT_TRUE(engine::window_text_input_active());
    f.unfocus();
    engine::poll_window_events(input);
    EXPECT_FALSE(engine::window_text_input_active());
}

TEST(WindowTextInput, ScreenRectanglesBecomeWindowRectanglesFromTheTopLeft) {
    struct Case {
        engine::Rect screen;
        Vec2 window_size, drawable;
        engine::Rect expected;
    };
    // Screen rectangles start at the bottom left, window ones at the top left, so y becomes height
    // - y - rectangle height: 960 - 640 - 80 = 240. In the second case 1920 - 1280 - 160 = 480
    // drawable pixels, halved to 240 window units.
    const Case cases[] = {
        {{120, 640, 300, 80}, {540, 960}, {540, 960}, {120, 240, 300, 80}},
        // High dpi: two drawable pixels a window unit.
        {{240, 1280, 600, 160}, {540, 960}, {1080, 1920}, {120, 240, 300, 80}},
    };
    for (const Case& c : cases) {
        const engine::Rect got = engine::screen_rect_to_window(c.screen, c.window_size, c.drawable);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
        EXPECT_FLOAT_EQ(got.width, c.expected.width);
        EXPECT_FLOAT_EQ(got.height, c.expected.height);
    }
}

}  // namespace
