/*
 * Runs one numbered pass of an effect by writing the pass's fixed parameters into the caller's
 * material, then copying the source to the target with it. The one built-in effect is made on
 * first use and shared afterwards, and lookup by path compares against that single instance.
 */
#include "engine/pass_shader.h"

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

PassShader::PassShader(std::string path, std::shared_ptr<const Shader> shader,
                       std::vector<Pass> passes)
    : path_(std::move(path)), shader_(std::move(shader)), passes_(std::move(passes)) {}

bool PassShader::blit(Graphics& graphics, const Texture& source, RenderTarget& target,
                      Material& material, int pass) const {
    if (pass < 0 || pass >= pass_count()) {
        log_error("PassShader: '" + path_ + "' has no pass " + std::to_string(pass));
        return false;
    }
    // The values stay in the material after the call. Both blur passes fix the same name, so pass
    // 1 replaces the direction pass 0 left behind.
    for (const auto& [name, value] : passes_[static_cast<std::size_t>(pass)].fixed) {
        material.set_vector(name, value);
    }
    graphics.blit(source, target, &material);
    return true;
}

const std::shared_ptr<const PassShader>& PassShader::gaussian_blur() {
    static const auto shader = std::make_shared<const PassShader>(
        "shader/GaussianBlur", Shader::blur(),
        std::vector<Pass>{{{{"_Direction", {1, 0, 0, 0}}}}, {{{"_Direction", {0, 1, 0, 0}}}}});
    return shader;
}

std::shared_ptr<const PassShader> PassShader::load(std::string_view path) {
    if (path == gaussian_blur()->path())
        return gaussian_blur();
    return nullptr;
}

}  // namespace engine
