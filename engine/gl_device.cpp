/*
 * Draws render passes with OpenGL ES 3.0. create() checks the context and sets up one vertex array
 * with its buffers; submit() then binds the target, clears, uploads the pass's vertices and
 * indices, and draws its batches in order. Programs and textures are made on first use and kept in
 * State under the serials of their shader and texture, with revisions deciding when data is sent
 * again. Texture entries hold their owner weakly, so collect_garbage() is what frees the GL
 * objects of textures that are gone. GL calls need the device's context to be current.
 */
#include "engine/gl_device.h"

#include "engine/log.h"
#include "engine/material.h"
#include "engine/screen.h"
#include "engine/texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// The version directive has to be the very first text of the source, hence no newline after the
// opening bracket. The attribute locations match those create() sets up; u_view holds the scale in
// xy and the offset in zw.
constexpr const char* kVertexSource = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_extra;
uniform vec4 u_view;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_extra;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_extra = a_extra;
    gl_Position = vec4(a_position * u_view.xy + u_view.zw, 0.0, 1.0);
}
)";

// Wraps a shader's body in the declarations it relies on: the vertex shader's outputs, the
// texture, its texel size and one uniform per parameter. A parameter becomes a vec4 or a float,
// which submit() must match when it sets the value.
std::string fragment_source(const Shader& shader) {
    std::string source =
        "#version 300 es\n"
        "precision highp float;\n"
        "in vec2 v_uv;\nin vec4 v_color;\nin vec2 v_local;\nin vec4 v_extra;\n"
        "uniform sampler2D u_texture;\nuniform vec2 u_texel;\nout vec4 o_color;\n";
    for (const ShaderParam& p : shader.params()) {
        source += (p.is_vector ? "uniform vec4 " : "uniform float ") + p.name + ";\n";
    }
    // Restarts the line count, so line numbers in compile errors refer to the shader's own body
    // and not to the generated header.
    source += "#line 1\n";
    source += shader.fragment_body();
    source += "\n";
    return source;
}

// True for the modes that draw a mask into the stencil buffer; the others only test it or ignore
// it.
bool writes(StencilMode m) {
    return m == StencilMode::Increment || m == StencilMode::Decrement;
}

// Returns 0 on failure, which GL never uses as a shader name. On success the caller owns the
// shader and has to delete it.
GLuint compile(GLenum kind, const std::string& source, const std::string& name) {
    const GLuint id = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(id, sizeof info - 1, nullptr, info);
        log_error("GL: shader '" + name + "' does not compile: " + info);
        glDeleteShader(id);
        return 0;
    }
    return id;
}

// A linked program with its uniform locations and a record of what was last sent to them. Uniforms
// keep their values in the program, so submit() compares pass, material, revision and cutoff to
// skip repeated calls. An id of 0 marks a shader that failed to build.
struct Program {
    GLuint id = 0;
    GLint view = -1;
    GLint texel = -1;
    GLint sampler = -1;
    // In the order of the shader's params(); -1 for one the compiled program does not use.
    std::vector<GLint> params;
    std::uint64_t pass = 0;
    std::uint64_t material = 0;
    std::uint64_t revision = 0;
    float cutoff = -1;
};

// The GL side of one texture. Width and height are those of the GL store, which may differ from
// the texture's own until the next upload. The framebuffer and its depth-stencil buffer exist only
// once the texture has been drawn to.
struct TextureEntry {
    std::weak_ptr<const Texture> owner;
    GLuint id = 0;
    std::uint64_t revision = 0;
    int width = 0;
    int height = 0;
    GLuint fbo = 0;
    GLuint depth_stencil = 0;
};

// Re-specifying a buffer every pass makes the driver allocate a fresh store each time; one
// store grows to the largest pass and is written in place.
void upload(GLenum kind, GLsizeiptr& capacity, const void* data, GLsizeiptr size,
            DeviceCounters& counters) {
    // Growth is by at least half: with a capacity of 1000, a pass of 1100 bytes allocates 1500 and
    // one of 1600 allocates 1600. The buffer must be bound to kind before the call.
    if (size > capacity) {
        capacity = std::max(size, capacity + capacity / 2);
        glBufferData(kind, capacity, nullptr, GL_DYNAMIC_DRAW);
        ++counters.buffer_stores;
    }
    glBufferSubData(kind, 0, size, data);
}

}  // namespace

// What the device keeps between passes. Both maps are unordered_maps, whose elements do not move
// when others are added, so a Program pointer or TextureEntry reference stays good while more are
// created.
struct GlDevice::State {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizeiptr vbo_capacity = 0;
    GLsizeiptr ibo_capacity = 0;
    GLuint vertex_shader = 0;
    std::unordered_map<std::uint64_t, Program> programs;
    std::unordered_map<std::uint64_t, TextureEntry> textures;
    DeviceCounters counters;
    std::uint64_t pass_serial = 0;
    Vec2 screen_size;

    Program* program(const Shader& shader);
    Program* link(const Shader& shader);
    TextureEntry& texture(const Texture& texture);
    bool bind_target(const RenderTarget* target);
    void release(TextureEntry& entry);
};

// Builds a program from the shared vertex shader and the shader's own fragment part, and stores it
// under the shader's serial. Returns nullptr, with nothing stored, when either step fails;
// program() then records the failure.
Program* GlDevice::State::link(const Shader& shader) {
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_source(shader), shader.name());
    if (!fragment)
        return nullptr;
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertex_shader);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // The shader is still attached, so GL only marks it here and frees it together with the
    // program.
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(id, sizeof info - 1, nullptr, info);
        log_error("GL: shader '" + shader.name() + "' does not link: " + info);
        glDeleteProgram(id);
        return nullptr;
    }
    Program p;
    p.id = id;
    p.view = glGetUniformLocation(id, "u_view");
    p.texel = glGetUniformLocation(id, "u_texel");
    p.sampler = glGetUniformLocation(id, "u_texture");
    for (const ShaderParam& param : shader.params()) {
        p.params.push_back(glGetUniformLocation(id, param.name.c_str()));
    }
    // glUniform1i acts on the program in use. The sampler is set to unit 0 once, because the value
    // stays with the program and submit() binds textures to that unit.
    glUseProgram(id);
    if (p.sampler >= 0)
        glUniform1i(p.sampler, 0);
    return &(programs[shader.serial()] = std::move(p));
}

Program* GlDevice::State::program(const Shader& shader) {
    const auto found = programs.find(shader.serial());
    if (found != programs.end())
        return found->second.id ? &found->second : nullptr;
    Program* linked = link(shader);
    // Remember the failure so it is reported once.
    if (!linked)
        programs[shader.serial()] = Program{};
    return linked;
}

// Finds or makes the GL texture, leaves it bound to the active unit and uploads its contents if
// the revision has moved on. Callers depend on the binding as much as on the returned entry.
TextureEntry& GlDevice::State::texture(const Texture& texture) {
    TextureEntry& entry = textures[texture.serial()];
    if (!entry.id) {
        // weak_from_this() gives an empty pointer for a texture no shared_ptr owns, and
        // collect_garbage() would drop such an entry on its next run.
        entry.owner = texture.weak_from_this();
        glGenTextures(1, &entry.id);
    }
    glBindTexture(GL_TEXTURE_2D, entry.id);
    if (entry.revision == texture.revision())
        return entry;
    const bool linear = texture.filter() == TextureFilter::Linear;
    // There are no mipmaps, so the minifying filter has to be a plain one; GL's default expects
    // mipmaps and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (texture.is_render_target()) {
        // A target's store is allocated without data, and only when the size differs, so a change
        // of revision alone keeps what was drawn into it.
        if (entry.width != texture.width() || entry.height != texture.height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
    } else {
        // An empty bitmap is uploaded as a single transparent pixel, since a texture needs some
        // store before it can be sampled.
        const Bitmap& pixels = texture.pixels();
        static const std::uint8_t kClear[4] = {0, 0, 0, 0};
        const int w = pixels.empty() ? 1 : pixels.width();
        const int h = pixels.empty() ? 1 : pixels.height();
        const void* data = pixels.empty() ? kClear : pixels.data();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // With an unchanged size the pixels are replaced in the existing store, which saves a new
        // allocation.
        if (entry.width == w && entry.height == h) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        }
        ++counters.texture_uploads;
    }
    // Records the size really allocated: an empty picture counts as 1 by 1, so a later 1 by 1
    // picture can reuse that store.
    entry.width = texture.is_render_target() || !texture.pixels().empty() ? texture.width() : 1;
    entry.height = texture.is_render_target() || !texture.pixels().empty() ? texture.height() : 1;
    entry.revision = texture.revision();
    return entry;
}

// Makes the target, or the screen for nullptr, the framebuffer in use. False means it cannot be
// drawn to, and submit() and read_pixels() then give up.
bool GlDevice::State::bind_target(const RenderTarget* target) {
    if (!target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    // This has to come before the framebuffer is built: it allocates the colour store, without
    // which the attachment would be incomplete.
    TextureEntry& entry = texture(*target->texture());
    if (!entry.fbo) {
        glGenFramebuffers(1, &entry.fbo);
        glGenRenderbuffers(1, &entry.depth_stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, entry.depth_stencil);
        // Masks need the stencil bits; the depth half comes with the packed format and is not
        // used, as the depth test is off.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target->width(),
                              target->height());
        glBindFramebuffer(GL_FRAMEBUFFER, entry.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.id, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  entry.depth_stencil);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_error("GL: render target " + std::to_string(target->width()) + "x" +
                      std::to_string(target->height()) + " is incomplete");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, entry.fbo);
    return true;
}

// Resetting the entry turns its ids back to 0, so releasing it again deletes nothing.
void GlDevice::State::release(TextureEntry& entry) {
    if (entry.fbo)
        glDeleteFramebuffers(1, &entry.fbo);
    if (entry.depth_stencil)
        glDeleteRenderbuffers(1, &entry.depth_stencil);
    if (entry.id)
        glDeleteTextures(1, &entry.id);
    entry = {};
}

// Returns nullptr after logging when there is no context, when it is desktop GL or older than ES
// 3.0, or when the vertex shader fails. The context test comes first because the version query
// needs a current one.
std::unique_ptr<GlDevice> GlDevice::create() {
    if (!SDL_GL_GetCurrentContext()) {
        log_error("GL: no current context for the device");
        return nullptr;
    }
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        log_error("GL: OpenGL ES 3.0 is needed, the context has version " +
                  std::to_string(epoxy_gl_version()));
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->vertex_shader = compile(GL_VERTEX_SHADER, kVertexSource, "vertex");
    if (!state->vertex_shader)
        return nullptr;
    glGenVertexArrays(1, &state->vao);
    glGenBuffers(1, &state->vbo);
    glGenBuffers(1, &state->ibo);
    // The vertex array records the attribute layout together with the buffers bound here. upload()
    // later resizes those buffers under the same names, so this setup is needed only once.
    glBindVertexArray(state->vao);
    glBindBuffer(GL_ARRAY_BUFFER, state->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->ibo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes reach the shader as 0 to 1, so 255 becomes 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    // Reads two 16-bit values in a row starting at local_u, so the second has to follow it
    // directly in Vertex; 65535 becomes 1.0.
    glVertexAttribPointer(3, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, at(offsetof(Vertex, local_u)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, extra)));
    // Unbound so that an index buffer bound elsewhere does not replace the one recorded in this
    // vertex array.
    glBindVertexArray(0);
    // Without a depth test, later batches cover earlier ones. Culling stays off because drawing to
    // a target flips y, which reverses the winding of its triangles.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    return std::unique_ptr<GlDevice>(new GlDevice(std::move(state)));
}

GlDevice::GlDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}

GlDevice::~GlDevice() {
    // GL must not be called without a current context, so nothing is deleted then.
    if (!SDL_GL_GetCurrentContext())
        return;
    for (auto& [serial, entry] : state_->textures)
        state_->release(entry);
    for (auto& [serial, program] : state_->programs) {
        if (program.id)
            glDeleteProgram(program.id);
    }
    if (state_->vertex_shader)
        glDeleteShader(state_->vertex_shader);
    glDeleteBuffers(1, &state_->vbo);
    glDeleteBuffers(1, &state_->ibo);
    glDeleteVertexArrays(1, &state_->vao);
}

// Links the shader if it has not been tried yet, so the first call can be slow, can log an error
// and changes the program in use.
bool GlDevice::supports(const Shader& shader) {
    return state_->program(shader) != nullptr;
}

DeviceCounters GlDevice::counters() const {
    return state_->counters;
}

// Destroying a Texture does not free its GL objects by itself; they remain until this finds the
// owner expired.
void GlDevice::collect_garbage() {
    for (auto it = state_->textures.begin(); it != state_->textures.end();) {
        if (it->second.owner.expired()) {
            state_->release(it->second);
            it = state_->textures.erase(it);
        } else {
            ++it;
        }
    }
}

void GlDevice::submit(const RenderPass& pass) {
    State& s = *state_;
    if (!s.bind_target(pass.target))
        return;
    ++s.counters.passes;
    // Counting up first makes the first serial 1, so a new program, whose pass is 0, never looks
    // already set up.
    ++s.pass_serial;
    const int width = static_cast<int>(pass.view.pixels.x);
    const int height = static_cast<int>(pass.view.pixels.y);
    // Remembered for read_pixels(), which has no view to take the screen's size from.
    if (!pass.target)
        s.screen_size = pass.view.pixels;
    glViewport(0, 0, width, height);
    // glClear obeys the write masks, and a batch testing the stencil leaves its mask at 0, so both
    // are opened before clearing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    // The stencil is cleared on each pass, even when the colour is kept, so mask counts start at 0
    // and do not carry over.
    GLbitfield clear = GL_STENCIL_BUFFER_BIT;
    if (pass.clear) {
        glClearColor(pass.clear_color.r, pass.clear_color.g, pass.clear_color.b,
                     pass.clear_color.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear);
    // A pass without batches still had its effect: the target is cleared.
    if (pass.batches.empty())
        return;

    // Targets are drawn upside down so their rows run top to bottom like pictures.
    const float half_w = pass.view.pixels.x * 0.5f * pass.view.units_per_pixel();
    const float half_h = pass.view.half_height;
    const float flip = pass.target ? -1.0f : 1.0f;
    // Maps the view to GL's -1 to 1 range. With a centre y of 2 and a half height of 5, sy is 0.2
    // and oy is -0.4 on the screen, so y 7 lands on 1, the top. For a target both signs turn and y
    // 7 lands on -1, its first row.
    const float sx = 1 / half_w, sy = flip / half_h;
    const float ox = -pass.view.center.x * sx, oy = -pass.view.center.y * sy;

    // Bound first because the index buffer binding belongs to the vertex array. The vertex buffer
    // binding does not, so it is made again for the upload.
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    upload(GL_ARRAY_BUFFER, s.vbo_capacity, pass.vertices.data(),
           static_cast<GLsizeiptr>(pass.vertices.size_bytes()), s.counters);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    upload(GL_ELEMENT_ARRAY_BUFFER, s.ibo_capacity, pass.indices.data(),
           static_cast<GLsizeiptr>(pass.indices.size_bytes()), s.counters);
    glActiveTexture(GL_TEXTURE0);

    const Material& fallback = *Material::default_material();
    // Matches no usable program, so the first batch drawn calls glUseProgram whatever was in use
    // before.
    GLuint bound_program = 0;
    for (const DrawBatch& batch : pass.batches) {
        const bool mask = writes(batch.state.stencil);
        const Material* material = batch.state.material ? batch.state.material : &fallback;
        // Mask batches use the mask shader whatever their material says.
        Program* program = s.program(mask ? *Shader::mask() : *material->shader());
        // A material whose shader failed is drawn with the default material and the sprite shader.
        // A mask has no such substitute, and its batch is skipped.
        if (!program && !mask) {
            material = &fallback;
            program = s.program(*Shader::sprite());
        }
        if (!program)
            continue;
        if (program->id != bound_program) {
            glUseProgram(program->id);
            bound_program = program->id;
        }
        // The view is the same for the whole pass, so each program gets it once. Its material and
        // cutoff records are reset along with it.
        if (program->pass != s.pass_serial) {
            glUniform4f(program->view, sx, sy, ox, oy);
            program->pass = s.pass_serial;
            program->material = 0;
            program->cutoff = -1;
        }
        const Texture* texture = batch.state.texture;
        if (texture) {
            s.texture(*texture);
            // Sent for every textured batch, as the texture may change while the program stays.
            // For a picture 256 wide, x is 1/256, one pixel's step in uv; the max avoids dividing
            // by zero.
            if (program->texel >= 0) {
                glUniform2f(program->texel, 1.0f / std::max(1, texture->width()),
                            1.0f / std::max(1, texture->height()));
            }
        }
        if (mask) {
            // The mask shader's first parameter takes the cutoff, which comes from the batch and
            // not from a material.
            if (program->cutoff != batch.state.cutoff && !program->params.empty()) {
                glUniform1f(program->params[0], batch.state.cutoff);
                program->cutoff = batch.state.cutoff;
            }
        } else if (program->material != material->serial() ||
                   program->revision != material->revision()) {
            const auto& params = material->shader()->params();
            for (std::size_t i = 0; i < params.size() && i < program->params.size(); ++i) {
                if (program->params[i] < 0)
                    continue;
                const Vec4 v = material->values()[i];
                if (params[i].is_vector) {
                    glUniform4f(program->params[i], v.x, v.y, v.z, v.w);
                } else {
                    glUniform1f(program->params[i], v.x);
                }
            }
            program->material = material->serial();
            program->revision = material->revision();
        }
        // Blending and colour writes.
        if (mask) {
            // A mask changes only the stencil counts and leaves the picture as it was.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDisable(GL_BLEND);
        } else {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // A pass with blending off overwrites what is there, whatever blend mode its materials
            // ask for.
            const BlendMode blend = pass.blend ? material->blend() : BlendMode::Opaque;
            if (blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                if (blend == BlendMode::Additive) {
                    // Adds light to the colour and leaves the target's alpha unchanged.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                } else {
                    // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5
                    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give only 0.5.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                }
            }
        }
        switch (batch.state.stencil) {
            case StencilMode::None:
                glDisable(GL_STENCIL_TEST);
                break;
            case StencilMode::Inside:
            case StencilMode::Outside:
                glEnable(GL_STENCIL_TEST);
                // Content that tests the mask must not alter it, so stencil writes are shut off.
                glStencilMask(0);
                // Inside draws where the count is not 0, so a pixel covered by any one of several
                // overlapping masks passes; Outside draws where it is 0.
                glStencilFunc(batch.state.stencil == StencilMode::Inside ? GL_NOTEQUAL : GL_EQUAL,
                              0, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                break;
            case StencilMode::Increment:
            case StencilMode::Decrement:
                glEnable(GL_STENCIL_TEST);
                glStencilMask(0xFF);
                glStencilFunc(GL_ALWAYS, 0, 0xFF);
                // The third operation applies, since a disabled depth test counts as passed.
                // Wrapping lets increments and decrements cancel in either order: 0 goes to 255
                // and back to 0, where clamping would end at 1.
                glStencilOp(
                    GL_KEEP, GL_KEEP,
                    batch.state.stencil == StencilMode::Increment ? GL_INCR_WRAP : GL_DECR_WRAP);
                break;
        }
        // The offset is in bytes and an index takes 4, so a first_index of 6 starts at byte 24.
        // Indices count from the start of the pass's vertices.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t{batch.first_index} * 4));
        ++s.counters.draw_calls;
    }
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
}

// Copies the target, or the screen for nullptr, into a bitmap with its top row first. The result
// is empty when the target cannot be bound.
Bitmap GlDevice::read_pixels(const RenderTarget* target) {
    State& s = *state_;
    if (!s.bind_target(target))
        return {};
    // Before any screen pass has been submitted the remembered size is 0, and the size comes from
    // screen() instead.
    const Vec2 size =
        target ? Vec2{static_cast<float>(target->width()), static_cast<float>(target->height())}
               : (s.screen_size.x > 0 ? s.screen_size : screen().size());
    Bitmap pixels(static_cast<int>(size.x), static_cast<int>(size.y));
    // RGBA rows are a multiple of 4 bytes long, so GL adds no padding and the rows fit the
    // bitmap's packed layout.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The screen's rows come bottom first; targets were drawn upside down already.
    return target ? pixels : pixels.flipped_vertically();
}

}  // namespace engine
