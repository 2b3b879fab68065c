#pragma once
// The parsers that read outside input (server answers, downloaded files, saves),
// each as one fuzz entry point with the libFuzzer signature; the corpus test
// replays and mutates their seeds.

#include <cstddef>
#include <cstdint>

namespace fuzz {

void json_text(const std::uint8_t* data, std::size_t size);
void base64_text(const std::uint8_t* data, std::size_t size);
void bundle_container(const std::uint8_t* data, std::size_t size);
void sprite_atlas(const std::uint8_t* data, std::size_t size);
void bundle_dependencies(const std::uint8_t* data, std::size_t size);
void manifest_text(const std::uint8_t* data, std::size_t size);
void water_game_save(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
