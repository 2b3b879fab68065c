#pragma once
// Shaders and materials. A shader is a fragment program plus the named parameters it
// reads (floats and 4-vectors, each with a default); a material is a shader with values
// for those parameters and a blend mode. Renderers share materials; draws of one texture
// and one material batch together.
//
// A shader's source is the body of a GLSL ES 3.00 fragment shader; the engine declares
// for it: the inputs v_uv (texture coordinates), v_color (vertex colour, the renderer's
// tint), v_local (0..1 across the drawn shape), v_extra (a per-vertex channel, zero unless
// a mesh writes it), the sampler u_texture, u_texel (1 / texture size), a uniform per
// parameter under the parameter's own name, and the output o_color.

#include "engine/math2d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BlendMode {
    // Straight alpha over what is there.
    Alpha,
    Additive,
    // Replaces what is there (copies between render targets).
    Opaque
};

struct ShaderParam {
    std::string name;
    bool is_vector = false;
    Vec4 default_value;
};

class Shader {
    struct Key {};

public:
    static std::shared_ptr<const Shader> create(std::string name, std::string fragment_body,
                                                std::vector<ShaderParam> params);
    Shader(Key, std::string name, std::string fragment_body, std::vector<ShaderParam> params);

    const std::string& name() const { return name_; }
    const std::string& fragment_body() const { return body_; }
    const std::vector<ShaderParam>& params() const { return params_; }
    // Index into params(), or -1.
    int param_index(std::string_view name) const;
    std::uint64_t serial() const { return serial_; }

    // Texture times vertex colour.
    static const std::shared_ptr<const Shader>& sprite();
    // Moves the colour towards _TintColor by _TintAmount (a flash or a silhouette).
    static const std::shared_ptr<const Shader>& tint();
    // Greys by the larger of _GreyAmount and the vertex's extra channel (x).
    static const std::shared_ptr<const Shader>& grey();
    // Adds _GlowColor near the drawn shape's edges: bands _Width and _Height wide (as
    // fractions of the shape), strength _Alpha.
    static const std::shared_ptr<const Shader>& glow();
    // One direction of a separable Gaussian blur: 9 taps _BlurSize texels apart along
    // _Direction (x, y); run it across and then down.
    static const std::shared_ptr<const Shader>& blur();
    // Writes masks into the stencil: discards texels whose alpha is at most _Cutoff.
    static const std::shared_ptr<const Shader>& mask();
    // A built-in by name ("sprite", "tint", "grey", "glow", "blur"), or nullptr.
    static std::shared_ptr<const Shader> builtin(std::string_view name);

private:
    std::string name_;
    std::string body_;
    std::vector<ShaderParam> params_;
    std::uint64_t serial_;
};

class Material {
public:
    explicit Material(std::shared_ptr<const Shader> shader = Shader::sprite());
    // A copy is a new material (its own serial) with the same values.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    // Values of parameters the new shader also has are kept.
    void set_shader(std::shared_ptr<const Shader> shader);
    BlendMode blend() const { return blend_; }
    void set_blend(BlendMode blend);

    bool has_param(std::string_view name) const { return shader_->param_index(name) >= 0; }
    // False (logged) when the shader has no such parameter or it has the other type.
    bool set_float(std::string_view name, float value);
    bool set_vector(std::string_view name, Vec4 value);
    bool set_color(std::string_view name, Color color) {
        return set_vector(name, {color.r, color.g, color.b, color.a});
    }
    // The value, or 0 for an unknown parameter.
    float get_float(std::string_view name) const;
    Vec4 get_vector(std::string_view name) const;
    // Values in the shader's parameter order (floats in x).
    const std::vector<Vec4>& values() const { return values_; }

    std::uint64_t serial() const { return serial_; }
    // Changes with every value, blend or shader change.
    std::uint64_t revision() const { return revision_; }

    // The material renderers draw with when they have none.
    static const std::shared_ptr<const Material>& default_material();

private:
    bool set_value(std::string_view name, Vec4 value, bool vector);

    std::shared_ptr<const Shader> shader_;
    std::vector<Vec4> values_;
    BlendMode blend_ = BlendMode::Alpha;
    std::uint64_t serial_;
    std::uint64_t revision_ = 1;
};

}  // namespace engine
