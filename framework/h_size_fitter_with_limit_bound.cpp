#include "framework/h_size_fitter_with_limit_bound.h"

#include "engine/label.h"
#include "engine/object.h"

namespace game {

std::unique_ptr<engine::Component> HSizeFitterWithLimitBound::clone() const {
    auto copy = std::make_unique<HSizeFitterWithLimitBound>();
    copy->LimitHBound = LimitHBound;
    return copy;
}

engine::RectTransform* HSizeFitterWithLimitBound::Rect() {
    if (!rect)
        rect = object().get_component<engine::RectTransform>();
    return rect;
}

float HSizeFitterWithLimitBound::PreferredWidth() const {
    const engine::Label* label = object().get_component<engine::Label>();
    return label ? label->text_size().x : 0;
}

void HSizeFitterWithLimitBound::SetLayoutHorizontal() {
    drivesWidth = false;
    engine::RectTransform* target = Rect();
    if (!target)
        return;
    drivesWidth = true;
    if (const engine::Label* label = object().get_component<engine::Label>()) {
        fittedText = label->text();
        fittedFontSize = label->font_size();
    }
    const float width = PreferredWidth();
    const float height = target->rect().height;
    target->set_size_with_current_anchors({width <= LimitHBound ? width : LimitHBound, height});
}

void HSizeFitterWithLimitBound::late_update() {
    const engine::Label* label = object().get_component<engine::Label>();
    if (label && (label->text() != fittedText || label->font_size() != fittedFontSize))
        SetLayoutHorizontal();
}

}  // namespace game
