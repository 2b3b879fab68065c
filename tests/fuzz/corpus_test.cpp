// Replays each target's seed corpus, then a fixed series of mutations of it, so
// the parsers meet broken input on every test run and not only under a fuzzer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "fuzz/fuzz_targets.h"

namespace {

using Target = void (*)(const std::uint8_t*, std::size_t);
using Input = std::vector<std::uint8_t>;

std::vector<Input> seeds(const std::string& name) {
    std::vector<Input> out;
    const auto dir = std::filesystem::path(FUZZ_CORPUS_DIR) / name;
    // A missing folder throws here and fails the test; an empty one gives no seeds, which the
    // caller refuses.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Flips, inserts, deletes and truncates, the way a fuzzer's first rounds do.
Input mutate(Input input, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        // Drawn again for each edit because the size changes. It indexes an existing byte, or is 0
        // for an empty input, where only the insertion has an effect.
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 5) {
            case 0:
                if (!input.empty())
                    input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 1:
                input.insert(input.begin() + at, static_cast<std::uint8_t>(random()));
                break;
            case 2:
                if (!input.empty())
                    input.erase(input.begin() + at);
                break;
            case 3:
                input.resize(at);
                break;
            default:
                // Twelve characters with a role in JSON, which break structure more often than
                // random bytes would; the modulus keeps the string's closing zero out.
                if (!input.empty())
                    input[at] = "{}[]\",:0-9e\\"[random() % 12];
                break;
        }
    }
    return input;
}

// FUZZ_ROUNDS raises the mutations per seed for a longer local search; FUZZ_LOG shows
// what the parsers log.
int mutation_rounds() {
    const char* rounds = std::getenv("FUZZ_ROUNDS");
    // Text that is no number reads as 0 and, like a negative count, falls back to 400.
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 400;
}

struct Case {
    const char* corpus;
    Target target;
};

class Corpus : public ::testing::TestWithParam<Case> {};

// There is nothing to assert on the results: a target that finds a broken promise calls
// std::terminate, which ends the whole test program.
TEST_P(Corpus, SeedsAndTheirMutationsNeverCrash) {
    engine::set_log_echo(std::getenv("FUZZ_LOG") != nullptr);
    const auto inputs = seeds(GetParam().corpus);
    // Without seeds the loops would run zero times and the test would pass unnoticed.
    ASSERT_FALSE(inputs.empty());
    // The fixed start value repeats the same mutations for the same inputs in the same order, so a
    // crash can be reproduced.
    std::mt19937 random(20261230);
    const int rounds = mutation_rounds();
    for (const auto& seed : inputs) {
        GetParam().target(seed.data(), seed.size());
        for (int round = 0; round < rounds; ++round) {
            // mutate takes its input by copy, so each round starts from the untouched seed and
            // carries at most four edits.
            const Input input = mutate(seed, random);
            GetParam().target(input.data(), input.size());
        }
    }
    engine::set_log_echo(true);
}

// The corpus name serves twice, as seed folder and as test name, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Parsers, Corpus,
    ::testing::Values(Case{"json", fuzz::json_text}, Case{"base64", fuzz::base64_text},
                      Case{"bundle", fuzz::bundle_container}, Case{"atlas", fuzz::sprite_atlas},
                      Case{"dependencies", fuzz::bundle_dependencies},
                      Case{"manifest", fuzz::manifest_text}, Case{"save", fuzz::water_game_save},
                      Case{"settings", fuzz::settings_store},
                      Case{"game_config", fuzz::game_config},
                      Case{"template", fuzz::scene_template}, Case{"clip", fuzz::animation_clip},
                      Case{"rig", fuzz::skeletal_rig}, Case{"png", fuzz::png_texture},
                      Case{"audio", fuzz::audio_clip}, Case{"level_texts", fuzz::level_texts},
                      Case{"text_table", fuzz::text_table},
                      Case{"bundle_settings", fuzz::bundle_settings},
                      Case{"network_time", fuzz::network_time_answer},
                      Case{"manifest_protocol", fuzz::manifest_protocol_answer}),
    [](const auto& info) { return std::string(info.param.corpus); });

}  // namespace
