/*
 * Provides the built-in fragment shaders and the parameter values that materials supply to them. A
 * Shader does not change once created; a Material keeps its values in a vector parallel to the
 * shader's params(), so one index from param_index() serves both. Serials tell objects apart,
 * while a material's revision rises when its shader, blend mode or a value changes.
 */
#include "engine/material.h"

#include "engine/log.h"

#include <atomic>

namespace engine {
namespace {

// Shaders and materials draw from the same counter, so a serial is unique across both types. It
// starts at 1, and the atomic keeps it unique when objects are created on several threads.
std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The number sits in x and the other components stay 0, the same layout set_float() writes, so
// whole Vec4 values can be compared for floats too.
ShaderParam number(std::string name, float value) {
    return {std::move(name), false, {value}};
}
ShaderParam vector(std::string name, Vec4 value) {
    return {std::move(name), true, value};
}

}  // namespace

// make_shared needs a public constructor; the private Key type keeps outside code from naming its
// first argument, which steers creation through here.
std::shared_ptr<const Shader> Shader::create(std::string name, std::string fragment_body,
                                             std::vector<ShaderParam> params) {
    return std::make_shared<const Shader>(Key{}, std::move(name), std::move(fragment_body),
                                          std::move(params));
}

Shader::Shader(Key, std::string name, std::string fragment_body, std::vector<ShaderParam> params)
    : name_(std::move(name)),
      body_(std::move(fragment_body)),
      params_(std::move(params)),
      serial_(next_serial()) {}

// Names must match exactly, and the first match wins if a name occurs twice.
int Shader::param_index(std::string_view name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Built on the first call and kept for the program's life, so every call returns the same object
// and serial. Material falls back to this shader when given none.
const std::shared_ptr<const Shader>& Shader::sprite() {
    static const auto shader = create("sprite", R"(
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
})",
                                      {});
    return shader;
}

// The mix comes before the vertex colour, so v_color still tints the result. With _TintAmount
// 0.25, a red of 0 and a tint red of 1 give 0.25. The tint's alpha multiplies in full whatever the
// amount; the defaults give a white silhouette.
const std::shared_ptr<const Shader>& Shader::tint() {
    static const auto shader =
        create("tint", R"(
void main() {
    vec4 c = texture(u_texture, v_uv);
    c.rgb = mix(c.rgb, _TintColor.rgb, clamp(_TintAmount, 0.0, 1.0));
    c.a *= _TintColor.a;
    o_color = c * v_color;
})",
               {vector("_TintColor", {1, 1, 1, 1}), number("_TintAmount", 1)});
    return shader;
}

// The amount defaults to 1, so greying single vertices through v_extra.x needs _GreyAmount lowered
// first, because the larger one wins. The luma weights add up to 1, which keeps white white.
const std::shared_ptr<const Shader>& Shader::grey() {
    static const auto shader = create("grey", R"(
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    float amount = clamp(max(_GreyAmount, v_extra.x), 0.0, 1.0);
    float luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(luma), amount);
    o_color = c;
})",
                                      {number("_GreyAmount", 1)});
    return shader;
}

// Each band fades linearly inwards: with _Width 0.1, a point 0.05 from the side gets 1 - 0.5 =
// 0.5, and from 0.1 on it gets 0. A width or height of 0 switches that band off and avoids
// dividing by it. Taking the max keeps corners from adding both bands, and alpha is left as it
// was.
const std::shared_ptr<const Shader>& Shader::glow() {
    static const auto shader = create("glow", R"(
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    vec2 edge = min(v_local, vec2(1.0) - v_local);
    float gx = _Width > 0.0 ? 1.0 - clamp(edge.x / _Width, 0.0, 1.0) : 0.0;
    float gy = _Height > 0.0 ? 1.0 - clamp(edge.y / _Height, 0.0, 1.0) : 0.0;
    float g = max(gx, gy) * clamp(_Alpha, 0.0, 1.0) * _GlowColor.a;
    c.rgb = min(c.rgb + _GlowColor.rgb * g, vec3(1.0));
    o_color = c;
})",
                                      {number("_Width", 0.1f), number("_Height", 0.1f),
                                       number("_Alpha", 1), vector("_GlowColor", {1, 1, 1, 1})});
    return shader;
}

// The centre weight plus twice the other four comes to about 1, so brightness is kept. The default
// _Direction covers only the horizontal pass; the vertical one needs (0, 1).
const std::shared_ptr<const Shader>& Shader::blur() {
    static const auto shader = create("blur", R"(
void main() {
    vec2 step = u_texel * _Direction.xy * _BlurSize;
    vec4 c = texture(u_texture, v_uv) * 0.2270270;
    c += (texture(u_texture, v_uv + step) + texture(u_texture, v_uv - step)) * 0.1945946;
    c += (texture(u_texture, v_uv + 2.0 * step) + texture(u_texture, v_uv - 2.0 * step)) * 0.1216216;
    c += (texture(u_texture, v_uv + 3.0 * step) + texture(u_texture, v_uv - 3.0 * step)) * 0.0540540;
    c += (texture(u_texture, v_uv + 4.0 * step) + texture(u_texture, v_uv - 4.0 * step)) * 0.0162162;
    o_color = c * v_color;
})",
                                      {number("_BlurSize", 1), vector("_Direction", {1, 0, 0, 0})});
    return shader;
}

// Only the discard matters for a stencil; the white output is a placeholder colour. At the default
// cutoff, a texture alpha of 0.5 with vertex alpha 0.3 gives 0.15 and is dropped, while vertex
// alpha 0.6 gives 0.3 and is kept.
const std::shared_ptr<const Shader>& Shader::mask() {
    static const auto shader = create("mask", R"(
void main() {
    if (texture(u_texture, v_uv).a * v_color.a <= _Cutoff) discard;
    o_color = vec4(1.0);
})",
                                      {number("_Cutoff", 0.2f)});
    return shader;
}

// mask() is not reachable by name: "mask" returns nullptr like any unknown name.
std::shared_ptr<const Shader> Shader::builtin(std::string_view name) {
    for (const auto* shader : {&sprite(), &tint(), &grey(), &glow(), &blur()}) {
        if ((*shader)->name() == name)
            return *shader;
    }
    return nullptr;
}

Material::Material(std::shared_ptr<const Shader> shader)
    : shader_(shader ? std::move(shader) : Shader::sprite()), serial_(next_serial()) {
    // Reads shader_, not the parameter, which has been moved from by now.
    for (const ShaderParam& p : shader_->params())
        values_.push_back(p.default_value);
}

// revision_ is not copied and starts again at 1; the new serial keeps the copy distinct from its
// source.
Material::Material(const Material& other)
    : shader_(other.shader_),
      values_(other.values_),
      blend_(other.blend_),
      serial_(next_serial()) {}

void Material::set_shader(std::shared_ptr<const Shader> shader) {
    if (!shader)
        shader = Shader::sprite();
    // The new list is built before shader_ is replaced, because the old indices are only valid
    // with the old shader. Going from parameters (A, B) to (B, C) takes B from old slot 1 and C
    // from its default; a B that changed between float and vector also gets its default.
    std::vector<Vec4> values;
    for (const ShaderParam& p : shader->params()) {
        const int old = shader_->param_index(p.name);
        const bool keep = old >= 0 && shader_->params()[old].is_vector == p.is_vector;
        values.push_back(keep ? values_[old] : p.default_value);
    }
    shader_ = std::move(shader);
    values_ = std::move(values);
    ++revision_;
}

void Material::set_blend(BlendMode blend) {
    if (blend_ == blend)
        return;
    blend_ = blend;
    ++revision_;
}

// Setting the value already held succeeds but leaves the revision alone, so it does not look like
// a change.
bool Material::set_value(std::string_view name, Vec4 value, bool vector) {
    const int i = shader_->param_index(name);
    if (i < 0 || shader_->params()[i].is_vector != vector) {
        log_warning("Material: shader '" + shader_->name() + "' has no " +
                    (vector ? "vector" : "float") + " parameter '" + std::string(name) + "'");
        return false;
    }
    if (values_[i] != value) {
        values_[i] = value;
        ++revision_;
    }
    return true;
}

bool Material::set_float(std::string_view name, float value) {
    return set_value(name, {value}, false);
}

bool Material::set_vector(std::string_view name, Vec4 value) {
    return set_value(name, value, true);
}

// The type is not checked and nothing is logged: asking for a vector parameter returns its x.
float Material::get_float(std::string_view name) const {
    const int i = shader_->param_index(name);
    return i < 0 ? 0.0f : values_[i].x;
}

Vec4 Material::get_vector(std::string_view name) const {
    const int i = shader_->param_index(name);
    return i < 0 ? Vec4{} : values_[i];
}

// Shared by all who ask for it, and const so that no user can alter it for the others.
const std::shared_ptr<const Material>& Material::default_material() {
    static const std::shared_ptr<const Material> material = std::make_shared<const Material>();
    return material;
}

}  // namespace engine
