/*
 * Turns the screen's safe area into top and bottom insets and moves or resizes UI rectangles by
 * them. The insets and the pixel-to-UI scale are measured on first access and kept in one shared
 * instance until it is reset, so a screen change in between is not noticed. The shared instance
 * holds screen pixels; the conversion to UI units happens when an inset is asked for.
 */
#include "ui/save_area.h"

#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"

namespace game {

namespace {

std::unique_ptr<SaveAreaConst>& Slot() {
    static std::unique_ptr<SaveAreaConst> instance;
    return instance;
}

}  // namespace

SaveAreaConst& SaveAreaConst::GetInstance() {
    if (!Slot())
        Slot() = std::make_unique<SaveAreaConst>();
    return *Slot();
}

void SaveAreaConst::Reset() {
    Slot().reset();
}

SaveAreaConst::SaveAreaConst() {
    const engine::Screen& screen = engine::screen();
    const engine::Rect safe = screen.safe_area();
    const int w = screen.width();
    const int h = screen.height();
    // The safe rectangle is measured from the bottom edge: with a screen height of 2400, y 60 and
    // a safe height of 2220, the top inset is 2400 - 2280 = 120 and the bottom one 60.
    topInset = static_cast<float>(h) - (safe.height + safe.y);
    bottomInset = safe.y;
    // Narrower than 9:16 fits the width, otherwise the height.
    if (static_cast<long long>(h) * 1080 > static_cast<long long>(w) * 1920)
        PixelToUI = w > 0 ? 1080.0f / static_cast<float>(w) : 1.0f;
    else
        PixelToUI = h > 0 ? 1920.0f / static_cast<float>(h) : 1.0f;
}

int SaveArea::GetTopInset() {
    const SaveAreaConst& c = SaveAreaConst::GetInstance();
    // Scaled first, then cut to a whole number: 125 pixels on a 1440 x 3200 screen scale by 0.75
    // to 93.75 and give 93.
    return static_cast<int>(c.TopInset() * SaveAreaConst::GetPixelToUIScale());
}

int SaveArea::GetBottomInset() {
    const SaveAreaConst& c = SaveAreaConst::GetInstance();
    return static_cast<int>(c.BottomInset() * SaveAreaConst::GetPixelToUIScale());
}

// The insets are added to the rectangle's present values, so a second call shifts it again.
void SaveArea::Apply() {
    auto* rect = object().get_component<engine::RectTransform>();
    if (!rect)
        return;
    const float top = static_cast<float>(GetTopInset());
    const float bottom = static_cast<float>(GetBottomInset());
    const engine::Vec2 size = rect->size_delta();
    const engine::Vec2 pos = rect->anchored_position();
    switch (type) {
        case SaveAreaType::Panel:
            // The horizontal offset is set to 0, so the panel modes drop any side margin.
            rect->set_offset_max({0, rect->offset_max().y - top});
            rect->set_offset_min({0, rect->offset_min().y + bottom});
            break;
        case SaveAreaType::Top:
            rect->set_size_delta({size.x, size.y + top});
            break;
        case SaveAreaType::Bottom:
            rect->set_size_delta({size.x, size.y + bottom});
            break;
        case SaveAreaType::MoveDown:
            rect->set_anchored_position({pos.x, pos.y - top});
            break;
        case SaveAreaType::MoveUp:
            rect->set_anchored_position({pos.x, pos.y + bottom});
            break;
        case SaveAreaType::PanelTop:
            rect->set_offset_max({0, rect->offset_max().y - top});
            break;
        case SaveAreaType::PanelBottom:
            rect->set_offset_min({0, rect->offset_min().y + bottom});
            break;
    }
}

}  // namespace game
