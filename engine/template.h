#pragma once
// Templates: JSON trees of scene objects and their components, instantiated under a parent.
//   {"name": "Button", "active": true,
//    "components": [{"type": "RectTransform", "size_delta": [200, 80]},
//                   {"type": "Image", "color": [1, 0, 0, 1], "enabled": true}],
//    "children": [ ...objects like this one... ]}
// Only "name" is required. Component types and their fields are those of
// component_registry(); an unknown type, field or key, or a value that does not fit, makes
// the whole template bad: the error is logged with where it is, and nothing is built.
// Component hooks run once the whole tree is built, with every field set.
// An Animation takes one clip by name ("clip": "ui/fade", found by the registry's clip
// source) or several ("clips": ["ui/fade", {...a clip written out in place...}], the first
// the default).

#include "engine/bundle_file.h"
#include "engine/json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Object;
class Scene;

// The tree as the last child of `parent` (nullptr: a new root); nullptr when bad (logged,
// `source` names the template in the message).
Object* instantiate_template(Scene& scene, const Json& tree, Object* parent = nullptr,
                             std::string_view source = "template");
// From JSON text.
Object* instantiate_template_text(Scene& scene, std::string_view text, Object* parent = nullptr,
                                  std::string_view source = "template");
// From a file.
Object* instantiate_template_file(Scene& scene, const std::filesystem::path& file,
                                  Object* parent = nullptr);
// From a bundle asset of the Template type.
Object* instantiate_template(Scene& scene, const AssetHandle& asset, Object* parent = nullptr);

// The template of a live object tree: registered components with every field that has a
// value; others are left out (logged). Destroyed objects and components are left out.
Json save_template(const Object& root);

}  // namespace engine
