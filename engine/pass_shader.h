#pragma once
// Shaders that image effects run as numbered passes, one after another, each a copy from
// one texture to a render target (the two directions of a separable blur). A pass is the
// effect's shader with some parameters fixed; the effect's material holds the rest.

#include "engine/material.h"
#include "engine/math2d.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Graphics;
class RenderTarget;
class Texture;

class PassShader {
public:
    struct Pass {
        // Parameter values the pass sets before it draws.
        std::vector<std::pair<std::string, Vec4>> fixed;
    };

    PassShader(std::string path, std::shared_ptr<const Shader> shader, std::vector<Pass> passes);

    const std::string& path() const { return path_; }
    // What a material for this effect is made of.
    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    int pass_count() const { return static_cast<int>(passes_.size()); }

    // Copies `source` over `target` through pass `pass` with `material` (a material of
    // shader()); false (logged), drawing nothing, for a pass it does not have.
    bool blit(Graphics& graphics, const Texture& source, RenderTarget& target, Material& material,
              int pass) const;

    // The built-in one at a resource path ("shader/GaussianBlur"), or nullptr.
    static std::shared_ptr<const PassShader> load(std::string_view path);
    // Pass 0 blurs across, pass 1 down; "_BlurSize" texels between the taps.
    static const std::shared_ptr<const PassShader>& gaussian_blur();

private:
    std::string path_;
    std::shared_ptr<const Shader> shader_;
    std::vector<Pass> passes_;
};

}  // namespace engine
