/*
 * Hands raw bytes to the text, container and save parsers. Refused input is a normal outcome and
 * simply returns; most targets go on to use what parsed, so the code behind the parser meets odd
 * values too. A result that breaks a promise, such as base64 that encodes back differently, ends
 * the process with std::terminate, which a fuzzer reports as a crash.
 */
#include "fuzz/fuzz_targets.h"

#include <exception>
#include <memory>
#include <string_view>

#include "bundles/manifest_types.h"
#include "engine/atlas_asset.h"
#include "engine/base64.h"
#include "engine/bundle_file.h"
#include "engine/json.h"
#include "engine/log.h"
#include "framework/json_util.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_save.h"

namespace fuzz {
namespace {

std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    // A view on the caller's bytes, not a copy, and with no closing zero added: readers must go by
    // its size.
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

void json_text(const std::uint8_t* data, std::size_t size) {
    if (auto value = engine::parse_json(text_of(data, size)))
        (void)engine::dump_json(*value);
}

void base64_text(const std::uint8_t* data, std::size_t size) {
    if (auto bytes = engine::base64_decode(text_of(data, size))) {
        // What decodes must encode back to the same text.
        if (engine::base64_encode(*bytes) != text_of(data, size))
            std::terminate();
    }
}

void bundle_container(const std::uint8_t* data, std::size_t size) {
    auto bundle = engine::Bundle::load_from_memory(engine::Bytes(data, data + size));
    if (!bundle)
        return;
    for (const auto& entry : bundle->entries())
        (void)bundle->load_asset(entry.name, entry.type);
}

void sprite_atlas(const std::uint8_t* data, std::size_t size) {
    auto atlas = engine::decode_atlas_asset(engine::ByteView(data, size));
    if (!atlas)
        return;
    // What decodes holds only sprites inside its texture.
    for (const engine::Sprite& s : atlas->sprites()) {
        // A rect may touch the edge: x 2 with width 2 fits a texture 4 wide.
        if (s.rect.x + s.rect.width > atlas->texture()->width() ||
            s.rect.y + s.rect.height > atlas->texture()->height())
            std::terminate();
    }
}

void bundle_dependencies(const std::uint8_t* data, std::size_t size) {
    (void)engine::BundleDependencies::parse(text_of(data, size));
}

void manifest_text(const std::uint8_t* data, std::size_t size) {
    // Only the parse error is an answer; another exception escapes and counts as a failure.
    try {
        (void)game::ParseManifestText(text_of(data, size));
    } catch (const game::JsonParseError&) {
        // The documented answer to text that is not a manifest.
    }
}

void water_game_save(const std::uint8_t* data, std::size_t size) {
    auto json = engine::parse_json(text_of(data, size));
    if (!json)
        return;
    game::WaterGameSave save;
    try {
        from_json(*json, save);
    } catch (const std::exception&) {
        return;
    }
    // Loading runs outside the try: a save that read without error must load and store without
    // throwing.
    game::WaterGame game;
    game.LoadFromSave(save);
    (void)game.ToSaveJson();
}

}  // namespace fuzz
