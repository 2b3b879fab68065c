#include "ui/ui_components.h"

#include <array>

#include "engine/component_registry.h"
#include "ui/ctr_page_black_mask.h"
#include "ui/save_area.h"
#include "ui/toast.h"

namespace engine {

template <>
struct EnumNames<game::SaveAreaType> {
    static constexpr std::array<const char*, 7> names{
        "Panel", "Top", "Bottom", "MoveDown", "MoveUp", "PanelTop", "PanelBottom"};
};

}  // namespace engine

namespace game {

void RegisterUIComponents() {
    auto& registry = engine::component_registry();
    // The mask's eases are kept in code: nothing in the framework animates it. "type" names
    // the component in a template, so the area's type is "areaType" there.
    registry.add<CtrPageBlackMask>("CtrPageBlackMask");
    registry.add<SaveArea>("SaveArea").field("areaType", &SaveArea::type);
    registry.add<ToastIcon>("ToastIcon")
        .field("Normal", &ToastIcon::Normal)
        .field("NoAD", &ToastIcon::NoAD)
        .field("Offline", &ToastIcon::Offline);
}

}  // namespace game
