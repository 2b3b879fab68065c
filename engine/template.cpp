/*
 * Builds object trees in a scene from JSON templates and writes trees back to the same form. Text,
 * file and asset sources all end in the one function that takes parsed JSON. It first reads the
 * whole tree into a plan, where errors can still stop everything, and then creates objects from
 * that plan under an inactive root. Saving walks live objects and leaves out values that match the
 * reader's defaults.
 */
#include "engine/template.h"

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace engine {
namespace {

// What one object of the template becomes: its components are made and their fields set
// before anything enters the scene, so a bad template leaves nothing behind.
struct Plan {
    std::string name;
    bool active = true;
    // Owned here until build() moves them into an object; a plan dropped after an error destroys
    // them.
    std::vector<std::unique_ptr<Component>> components;
    std::vector<Plan> children;
};

// Checks the JSON and makes the plan in one pass. The first failure is logged where it is found
// and passed up through each level as an empty result.
class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    std::optional<Plan> object(const Json& json, const std::string& where) {
        if (!json.is_object())
            return fail(where, "an object must be a JSON object");
        Plan plan;
        // Unknown keys are errors, so a misspelt key is reported instead of being ignored.
        // Components and children wait until the name is known, because their messages include it.
        for (const auto& [key, value] : json.items()) {
            if (key == "name") {
                if (!value.is_string())
                    return fail(where, "\"name\" must be a string");
                plan.name = value.get<std::string>();
            } else if (key == "active") {
                if (!value.is_boolean())
                    return fail(where, "\"active\" must be true or false");
                plan.active = value.get<bool>();
            } else if (key != "components" && key != "children") {
                return fail(where, "unknown key \"" + key + "\"");
            }
        }
        if (!json.contains("name"))
            return fail(where, "an object needs a \"name\"");
        // Paths grow with the depth: the root gives "/Root", its child "/Root/Arm", and a
        // component's message "/Root component 0".
        const std::string here = where + "/" + plan.name;
        if (auto it = json.find("components"); it != json.end()) {
            if (!it->is_array())
                return fail(here, "\"components\" must be an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                // component() has already logged the reason, so nothing more is reported here.
                auto made = component((*it)[i], here + " component " + std::to_string(i));
                if (!made)
                    return std::nullopt;
                plan.components.push_back(std::move(made));
            }
        }
        if (auto it = json.find("children"); it != json.end()) {
            if (!it->is_array())
                return fail(here, "\"children\" must be an array");
            for (const Json& child : *it) {
                // Recursion checks every descendant before the root's plan is returned.
                auto made = object(child, here);
                if (!made)
                    return std::nullopt;
                plan.children.push_back(std::move(*made));
            }
        }
        return plan;
    }

private:
    std::unique_ptr<Component> component(const Json& json, const std::string& where) {
        // The order matters: the key is looked up only once the value is known to be an object
        // that contains it.
        if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
            fail(where, "a component must be an object with a \"type\" string");
            return nullptr;
        }
        const std::string type_name = json["type"].get<std::string>();
        const ComponentType* type = component_registry().find(type_name);
        if (!type) {
            fail(where, "unknown component type \"" + type_name + "\"");
            return nullptr;
        }
        std::unique_ptr<Component> made;
        // Making a component can throw; catching it here turns that into an ordinary template
        // error before the scene is touched.
        try {
            made = type->make();
        } catch (const std::exception& e) {
            fail(where, type_name + " cannot be made: " + e.what());
            return nullptr;
        }
        for (const auto& [key, value] : json.items()) {
            if (key == "type")
                continue;
            // Handled apart from the type's registered fields, so a registered field named
            // "enabled" or "type" would not be reached from a template.
            if (key == "enabled") {
                if (!value.is_boolean()) {
                    fail(where, "\"enabled\" must be true or false");
                    return nullptr;
                }
                made->set_enabled(value.get<bool>());
                continue;
            }
            const FieldInfo* field = type->field(key);
            if (!field) {
                fail(where, type_name + " has no field \"" + key + "\"");
                return nullptr;
            }
            bool ok = false;
            try {
                // A setter can refuse a value by returning false or by throwing; both drop the
                // half-filled component and the whole plan.
                ok = field->set(*made, value);
            } catch (const std::exception& e) {
                fail(where, type_name + "." + key + ": " + e.what());
                return nullptr;
            }
            if (!ok) {
                fail(where, type_name + "." + key + " cannot be " + dump_json(value));
                return nullptr;
            }
        }
        return made;
    }

    // Returning nullopt lets object() report and leave in one statement; component() ignores the
    // result and returns nullptr itself.
    std::nullopt_t fail(const std::string& where, const std::string& what) {
        log_error("Template " + std::string(source_) + ": " + (where.empty() ? "/" : where) + ": " +
                  what + "; nothing built");
        return std::nullopt;
    }

    // Does not own its text, so the name passed in must outlive the reader.
    std::string_view source_;
};

void build(Scene& scene, Plan& plan, Object& object) {
    // Moves the components out, so a plan can be built only once.
    for (auto& component : plan.components)
        object.add_component(std::move(component));
    for (Plan& child : plan.children) {
        // An object gets its components before its children exist, and each child is attached to
        // its parent on creation. The child's own active flag is set before its components are
        // added.
        Object& made = scene.create(child.name, &object);
        made.set_active(child.active);
        build(scene, child, made);
    }
}

Json save_object(const Object& object) {
    Json json = Json::object();
    json["name"] = object.name();
    // Written only when false, since a plan starts out active.
    if (!object.active_self())
        json["active"] = false;
    Json components = Json::array();
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const Component& c = object.component(i);
        // Destroyed components and children can still be listed on the object, so both loops pass
        // over them.
        if (c.is_destroyed())
            continue;
        const ComponentType* type = component_registry().find(c);
        // Without a registered type there is no name or field list to write, so the rest of the
        // object is saved without this component.
        if (!type) {
            log_warning("Template: a component of '" + object.name() +
                        "' is not registered; left out");
            continue;
        }
        Json entry = Json::object();
        entry["type"] = type->name;
        // When this key is absent, the reader leaves the component's enabled state as its maker
        // set it.
        if (!c.enabled())
            entry["enabled"] = false;
        for (const FieldInfo& field : type->fields) {
            // A field with nothing to say (null) is left out rather than written as null.
            Json value = field.get(c);
            if (!value.is_null())
                entry[field.name] = std::move(value);
        }
        components.push_back(std::move(entry));
    }
    if (!components.empty())
        json["components"] = std::move(components);
    Json children = Json::array();
    for (std::size_t i = 0; i < object.child_count(); ++i) {
        if (!object.child(i).is_destroyed())
            children.push_back(save_object(object.child(i)));
    }
    if (!children.empty())
        json["children"] = std::move(children);
    return json;
}

}  // namespace

Object* instantiate_template(Scene& scene, const Json& tree, Object* parent,
                             std::string_view source) {
    // Checked before the template is read, so no components are made for a parent that cannot take
    // them. A null parent is passed on to the scene as it is.
    if (parent && parent->is_destroyed()) {
        log_error("Template " + std::string(source) + ": the parent is destroyed; nothing built");
        return nullptr;
    }
    // The last step that can reject the template; the scene has not been changed yet.
    std::optional<Plan> plan = Reader(source).object(tree, "");
    if (!plan)
        return nullptr;
    Object& root = scene.create(plan->name, parent);
    // Hooks wait for the whole tree: nothing wakes under an inactive root.
    root.set_active(false);
    build(scene, *plan, root);
    // Comes after build() so that components can find the whole tree when they wake. A template
    // with "active" false keeps its root inactive.
    root.set_active(plan->active);
    return &root;
}

Object* instantiate_template_text(Scene& scene, std::string_view text, Object* parent,
                                  std::string_view source) {
    const std::optional<Json> tree = parse_json(text);
    if (!tree) {
        log_error("Template " + std::string(source) + ": not valid JSON; nothing built");
        return nullptr;
    }
    return instantiate_template(scene, *tree, parent, source);
}

Object* instantiate_template_file(Scene& scene, const std::filesystem::path& file, Object* parent) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading goes through the stream's buffer and leaves the stream's own state alone, so this
    // catches a file that did not open. An empty file goes on to the parser as empty text.
    if (!in && !in.eof()) {
        log_error("Template " + file.string() + ": cannot be read; nothing built");
        return nullptr;
    }
    // The temporary path string lives until the call returns, which is long enough for the source
    // view.
    return instantiate_template_text(scene, text, parent, file.string());
}

Object* instantiate_template(Scene& scene, const AssetHandle& asset, Object* parent) {
    // Must come first, as the checks below read the asset's type and name.
    if (!asset) {
        log_error("Template: the asset is not loaded; nothing built");
        return nullptr;
    }
    if (asset.type() != AssetType::Template) {
        log_error("Template " + asset.name() + ": the asset is a " +
                  std::string(asset_type_name(asset.type())) + "; nothing built");
        return nullptr;
    }
    return instantiate_template_text(scene, asset.text(), parent, asset.name());
}

Json save_template(const Object& root) {
    // The result can be given to instantiate_template() as long as the types it names are
    // registered there.
    return save_object(root);
}

}  // namespace engine
