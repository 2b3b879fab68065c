#pragma once
// A UI rectangle whose width follows its content (typically a label) up to a
// bound: short texts get a narrow box, long ones stop at the bound. Only the
// horizontal size is driven; the height is left alone.

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/rect_transform.h"

namespace game {

class HSizeFitterWithLimitBound : public engine::Component {
public:
    float LimitHBound = 400;

    void SetLayoutHorizontal();
    void SetLayoutVertical() {}
    // True while this component drives the rectangle's width.
    bool DrivesWidth() const { return drivesWidth; }
    // The width the content asks for: the unwrapped width of the label on the object.
    float PreferredWidth() const;

    std::unique_ptr<engine::Component> clone() const override;

protected:
    void on_enable() override { SetLayoutHorizontal(); }
    void on_disable() override { drivesWidth = false; }
    // Stands in for a layout rebuild: a changed text or font size fits again.
    void late_update() override;

private:
    engine::RectTransform* Rect();

    engine::RectTransform* rect = nullptr;
    bool drivesWidth = false;
    std::string fittedText;
    float fittedFontSize = 0;
};

}  // namespace game
