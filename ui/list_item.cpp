/*
 * Builds the instance a list item lives on, from the template or else as an empty child of the
 * parent.
 */
#include "ui/list_item.h"

#include "engine/scene.h"

namespace game {

engine::Object& InstantiateItem(const engine::Json& prefab, engine::RectTransform& parent) {
    engine::Object& owner = parent.object();
    if (!prefab.is_null()) {
        if (engine::Object* made =
                engine::instantiate_template(owner.scene(), prefab, &owner, "list item"))
            return *made;
        DebugTool::LogError(DebugTag::UI, "list item template is bad; using an empty item");
    }
    engine::Object& made = owner.create_child("item");
    // Added only if create_child gave none, as lists place their items through it.
    if (!engine::RectTransform::of(made))
        made.add_component<engine::RectTransform>();
    return made;
}

}  // namespace game
