#pragma once
// Lists of sprites as template fields: a JSON array of sprite names, each found through the
// registry's sprite source like a single sprite field. One name that is not found makes the
// value not fit (the template is then bad, as for a single sprite).

#include <optional>
#include <vector>

#include "engine/component_registry.h"

namespace engine {

template <>
struct FieldCodec<std::vector<Sprite>> {
    static std::optional<std::vector<Sprite>> read(const Json& j) {
        if (!j.is_array())
            return std::nullopt;
        std::vector<Sprite> sprites;
        sprites.reserve(j.size());
        for (const Json& name : j) {
            std::optional<Sprite> sprite = FieldCodec<Sprite>::read(name);
            if (!sprite)
                return std::nullopt;
            sprites.push_back(std::move(*sprite));
        }
        return sprites;
    }
    static Json write(const std::vector<Sprite>& sprites) {
        Json list = Json::array();
        for (const Sprite& s : sprites)
            list.push_back(FieldCodec<Sprite>::write(s));
        return list;
    }
};

}  // namespace engine
