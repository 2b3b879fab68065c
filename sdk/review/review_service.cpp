/*
 * Simulates a store review flow with polled operations and a sheet built from engine objects. A
 * caller creates a manager, requests an info, polls the operation, then launches with that info;
 * the configured behaviour picks where this fails or hangs. ShowSheet and EndSheet are a pair: the
 * first hands touches to the sheet and queues a focus loss, the second undoes both. Settings, open
 * sheet and chosen stars live in one static state shared by the free functions, the manager and
 * the button callbacks.
 */
#include "sdk/review/review_service.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace sdk::review {
namespace {

// Above the game's input blocker and every layer of its UI.
constexpr int kSheetSortingOrder = 40000;
// The star positions in ShowSheet are centred for five, so a change here needs a new offset there.
constexpr int kStarCount = 5;
constexpr engine::Color kStarOff{0.78f, 0.8f, 0.84f, 1};
constexpr engine::Color kStarOn{0.98f, 0.74f, 0.12f, 1};

// stars is the selection on the current sheet, cleared whenever a new one is shown. lastSubmitted
// outlives the sheet and changes on submission or Reset.
struct State {
    ServiceSettings settings;
    engine::Handle<engine::Object> sheet;
    int stars = 0;
    int lastSubmitted = 0;
    int nextToken = 1;
};

State& S() {
    static State state;
    return state;
}

// Without an engine the clock reads 0, so an operation with a positive delay stays pending.
double Now() {
    return engine::Engine::has_current() ? engine::Engine::current().time().unscaled_time() : 0;
}

// A tap target of the sheet.
class SheetButton : public engine::Cloneable<SheetButton>, public engine::PointerClickHandler {
public:
    std::function<void()> onClick;
    void on_pointer_click(const engine::PointerEvent&) override {
        if (onClick)
            onClick();
    }
};

// Adds the transform itself, so it is for a fresh object that does not have one yet.
engine::RectTransform& Rect(engine::Object& object, engine::Vec2 size, engine::Vec2 position) {
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_size_delta(size);
    rect.set_anchored_position(position);
    return rect;
}

engine::Label& Text(engine::Object& parent, const std::string& name, const std::string& text,
                    float size, engine::Color color) {
    engine::Object& object = parent.scene().create(name, &parent);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    auto& label = object.add_component<engine::Label>();
    label.set_text(text);
    label.set_font_size(size);
    label.set_color(color);
    label.set_alignment(engine::TextAlignX::Center, engine::TextAlignY::Middle);
    // The label lies over its button; as a raycast target it could take the tap meant for the
    // button.
    label.set_raycast_target(false);
    return label;
}

// Repaints from the selection: with 3 chosen, stars 1 to 3 are lit and 4 and 5 are not. The lookup
// path must match the object names ShowSheet gives; a star that is not found is skipped.
void PaintStars(engine::Object& sheet) {
    for (int i = 1; i <= kStarCount; ++i) {
        engine::Object* star = sheet.find("panel/stars/star" + std::to_string(i));
        if (auto* image = star ? star->get_component<engine::Image>() : nullptr)
            image->set_color(i <= S().stars ? kStarOn : kStarOff);
    }
}

// The common end for "Submit", "Not now", CloseSheet and Reset. With no sheet open it does
// nothing, so no unmatched FocusGained is queued.
void EndSheet(bool submitted) {
    engine::Object* sheet = S().sheet.get();
    if (!sheet)
        return;
    if (submitted)
        S().lastSubmitted = S().stars;
    // The handle is dropped before the object is destroyed, so OpenSheet already answers null from
    // here on.
    S().sheet.reset();
    sheet->destroy();
    if (engine::Input::has_current()) {
        engine::Input& input = engine::Input::current();
        // Gives touches back to the game and balances the FocusLost queued by ShowSheet.
        input.set_system_sheet(nullptr);
        input.push({engine::InputEventKind::FocusGained, {}});
    }
    engine::log_info(submitted ? "[Review] sheet submitted" : "[Review] sheet dismissed");
}

engine::Object& Button(engine::Object& parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Color colour, std::function<void()> onClick) {
    engine::Object& button = parent.scene().create(name, &parent);
    Rect(button, {300, 110}, position);
    button.add_component<engine::Image>().set_color(colour);
    button.add_component<SheetButton>().onClick = std::move(onClick);
    Text(button, "text", text, 44, {1, 1, 1, 1});
    return button;
}

// A second call while a sheet is up returns early, which keeps to one sheet and one FocusLost.
void ShowSheet() {
    if (!engine::Engine::has_current() || S().sheet.get())
        return;
    engine::Scene& scene = engine::Engine::current().scene();
    engine::Object& root = scene.create(ReviewManager::kSheetName);
    root.add_component<engine::RectTransform>();
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.set_reference_resolution({1080, 1920}, 1);
    canvas.set_sorting_order(kSheetSortingOrder);
    // The sheet has to outlive a scene change, since the game stays paused until EndSheet runs.
    root.dont_destroy_on_load();

    engine::Object& shade = scene.create("shade", &root);
    auto& shadeRect = shade.add_component<engine::RectTransform>();
    shadeRect.set_anchors({0, 0}, {1, 1});
    shadeRect.set_size_delta({0, 0});
    shade.add_component<engine::Image>().set_color({0, 0, 0, 0.45f});

    engine::Object& panel = scene.create("panel", &root);
    auto& panelRect = panel.add_component<engine::RectTransform>();
    panelRect.set_anchors({0, 0}, {1, 0});
    panelRect.set_pivot({0.5f, 0});
    panelRect.set_size_delta({0, 640});
    panel.add_component<engine::Image>().set_color({1, 1, 1, 1});
    engine::Object& title = scene.create("title", &panel);
    Rect(title, {900, 100}, {0, 230});
    Text(title, "text", "Rate this app", 52, {0.13f, 0.13f, 0.15f, 1});

    engine::Object& stars = scene.create("stars", &panel);
    Rect(stars, {900, 140}, {0, 80});
    for (int i = 1; i <= kStarCount; ++i) {
        engine::Object& star = scene.create("star" + std::to_string(i), &stars);
        // Star 3 sits in the middle: star 1 lands at -320, star 3 at 0 and star 5 at 320. Turned
        // by 45 degrees, a 96 wide square spans about 136, which still fits the spacing of 160.
        Rect(star, {96, 96}, {(i - 3) * 160.0f, 0}).set_local_rotation(45);
        star.add_component<engine::Image>().set_color(kStarOff);
        // The number is captured by value, because the loop variable is gone when the tap comes.
        star.add_component<SheetButton>().onClick = [i] {
            S().stars = i;
            if (engine::Object* open = S().sheet.get())
                PaintStars(*open);
        };
    }
    Button(panel, "notNow", "Not now", {-190, -170}, {0.55f, 0.57f, 0.62f, 1},
           [] { EndSheet(false); });
    // Without a chosen star the tap is ignored and the sheet stays up.
    Button(panel, "submit", "Submit", {190, -170}, {0.1f, 0.55f, 0.35f, 1}, [] {
        if (S().stars > 0)
            EndSheet(true);
    });

    S().stars = 0;
    // The sheet counts as open once this handle is set, which is after all its parts exist.
    S().sheet = engine::Handle<engine::Object>(root);
    if (engine::Input::has_current()) {
        engine::Input& input = engine::Input::current();
        input.set_system_sheet(&root);
        input.push({engine::InputEventKind::FocusLost, {}});
    }
    engine::log_info("[Review] sheet shown");
}

}  // namespace

void SetSettings(ServiceSettings settings) {
    S().settings = settings;
}

ServiceSettings Settings() {
    return S().settings;
}

void Reset() {
    // The sheet is closed while the state still holds its handle; clearing the state first would
    // leave it on the screen with nothing to close it.
    EndSheet(false);
    S() = State();
}

// Completion is worked out from the clock on each call. Error and Result are filled when the
// operation is created, so callers must wait for this to be true before reading them.
bool ReviewOperation::IsDone() const {
    return Now() >= readyAt_;
}

std::unique_ptr<ReviewManager> ReviewManager::Create() {
    switch (S().settings.behaviour) {
        case Behaviour::CreateThrows:
            throw std::runtime_error("review service unavailable");
        case Behaviour::NoManager:
            return nullptr;
        default:
            return std::make_unique<ReviewManager>();
    }
}

std::shared_ptr<ReviewOperation> ReviewManager::RequestReviewFlow() {
    const Behaviour b = S().settings.behaviour;
    // A hanging request gets a ready time the clock does not reach in practice.
    const double readyAt =
        b == Behaviour::RequestHangs ? 1e300 : Now() + S().settings.requestSeconds;
    auto op = std::make_shared<ReviewOperation>(readyAt);
    // An error leaves the result empty with kErrorCode; NoInfo leaves it empty with error 0, so a
    // caller has to check both. The launch behaviours still get a token here, which lets a test
    // reach the launch.
    if (b == Behaviour::RequestError)
        op->error_ = kErrorCode;
    else if (b != Behaviour::NoInfo)
        op->result_ = ReviewInfo{S().nextToken++};
    return op;
}

// The info is not examined. The sheet opens inside this call, while the operation finishes
// launchSeconds later whether or not the player has answered. NoSheet completes with error 0 as
// well, so success does not tell that a sheet was shown.
std::shared_ptr<ReviewOperation> ReviewManager::LaunchReviewFlow(const ReviewInfo&) {
    const Behaviour b = S().settings.behaviour;
    const double readyAt = b == Behaviour::LaunchHangs ? 1e300 : Now() + S().settings.launchSeconds;
    auto op = std::make_shared<ReviewOperation>(readyAt);
    if (b == Behaviour::LaunchError)
        op->error_ = kErrorCode;
    else if (b != Behaviour::NoSheet && b != Behaviour::LaunchHangs)
        ShowSheet();
    return op;
}

engine::Object* OpenSheet() {
    return S().sheet.get();
}

// A positive number replaces whatever was tapped on the sheet before it is submitted.
void CloseSheet(int stars) {
    if (stars > 0)
        S().stars = stars;
    EndSheet(stars > 0);
}

int LastSubmittedStars() {
    return S().lastSubmitted;
}

}  // namespace sdk::review
