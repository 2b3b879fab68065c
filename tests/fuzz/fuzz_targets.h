#pragma once
// The parsers that read outside input (server answers, downloaded files, saves),
// each as one fuzz entry point with the libFuzzer signature; the corpus test
// replays and mutates their seeds.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// fuzz_targets.cpp
void json_text(const std::uint8_t* data, std::size_t size);
void base64_text(const std::uint8_t* data, std::size_t size);
void bundle_container(const std::uint8_t* data, std::size_t size);
void sprite_atlas(const std::uint8_t* data, std::size_t size);
void bundle_dependencies(const std::uint8_t* data, std::size_t size);
void manifest_text(const std::uint8_t* data, std::size_t size);
void water_game_save(const std::uint8_t* data, std::size_t size);

// file_targets.cpp: files of the data folder, written to a temp folder and opened.
void settings_store(const std::uint8_t* data, std::size_t size);
void game_config(const std::uint8_t* data, std::size_t size);

// asset_targets.cpp: bundle assets the engine decodes.
void scene_template(const std::uint8_t* data, std::size_t size);
void animation_clip(const std::uint8_t* data, std::size_t size);
void skeletal_rig(const std::uint8_t* data, std::size_t size);
void png_texture(const std::uint8_t* data, std::size_t size);
void audio_clip(const std::uint8_t* data, std::size_t size);

// game_targets.cpp: texts the game reads from bundles, resources and servers.
void level_texts(const std::uint8_t* data, std::size_t size);
void text_table(const std::uint8_t* data, std::size_t size);
void bundle_settings(const std::uint8_t* data, std::size_t size);
void network_time_answer(const std::uint8_t* data, std::size_t size);
void manifest_protocol_answer(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
