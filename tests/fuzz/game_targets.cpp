// Texts the game reads from bundles, built-in resources and server answers: level
// texts through the data-text cipher, text tables, the bundle settings, the network
// time answer and the manifest update answer. Each entry puts back the statics it set.

#include <climits>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bundles/bundle_platform.h"
#include "bundles/manifest_types.h"
#include "bundles/qbundle_settings.h"
#include "engine/base64.h"
#include "engine/crypto.h"
#include "engine/json.h"
#include "framework/json_util.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "framework/network_time_sync.h"
#include "framework/text_encrypt_util.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/scratch_folder.h"
#include "puzzle/deliver_level_creator.h"
#include "puzzle/level_config.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_play_adapt.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

std::string text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

engine::ByteView bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The data-text key and IV of these entries (not the package's), stored masked as the
// content build stores them.
constexpr std::string_view kKey = "fuzzfuzzfuzzfuzzfuzzfuzzfuzzfuzz";
constexpr std::string_view kIv = "ivivivivivivivIV";

std::string masked(std::string_view plain) {
    const std::string mask = game::TextEncryptUtil::GetMaskText();
    engine::Bytes bytes(plain.begin(), plain.end());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>(mask[i % mask.size()]);
    return engine::base64_encode(bytes);
}

struct CipherFixture {
    CipherFixture() {
        game::TextEncryptUtil::SetResourceReader(
            [](std::string_view path) -> std::optional<std::string> {
                if (path == game::TextEncryptUtil::kKeyResource)
                    return masked(kKey);
                if (path == game::TextEncryptUtil::kIvResource)
                    return masked(kIv);
                return std::nullopt;
            });
    }
    ~CipherFixture() { game::TextEncryptUtil::ResetResourceReader(); }

    static std::string encipher(std::string_view plain) {
        auto cipher = engine::aes_cbc_encrypt(bytes_of(kKey), bytes_of(kIv), bytes_of(plain));
        return cipher ? engine::base64_encode(*cipher) : std::string();
    }
};

// The record texts: a sequence or library file (and the lines of both kinds in it), a
// circle, a library index, a resource index and the deliver layouts. A seed can be all
// of them at once.
void read_level_records(const game::LevelTextSource& source, const std::string& plain) {
    if (auto levels = game::ReadLevelsConfig(source, "remote/pathlevel/specialshape", "1.txt")) {
        for (const std::string& line : levels->levels) {
            (void)game::ParseSequenceLine(line);
            (void)game::ParseLibraryLine(line);
        }
    }
    // The circle maps level numbers into the sequence files even when they fail to read.
    game::LevelSequence sequence(source,
                                 [] { return std::string("remote/pathlevel/specialshape"); });
    sequence.Renew();
    for (const int level : {1, 150, INT_MAX})
        (void)sequence.GetSequenceLine(level);
    if (auto info = game::ReadLibraryInfo(source, 481))
        (void)info->Count(game::LibraryKey(481, 80, 0));
    if (auto info = game::ReadResInfo(source, "remote/pathlevellibrary/mode_481")) {
        for (const int mode : info->modes)
            (void)info->GetPuzzleIds(mode);
    }
    (void)game::WaterGamePlayAdapt::ReadDeliverConfigs(plain);
}

// Deliver files are lines, built into levels with the shipped layout of eight places.
void read_deliver_levels(const game::LevelTextSource& source) {
    game::WaterGamePlayAdapt::SetDeliverConfigs(*game::WaterGamePlayAdapt::ReadDeliverConfigs(
        R"({"conf": [{"id": 1, "scale": 1, "bigBottleScale": 1, "layout": [
            {"x": -435, "y": 147.2}, {"x": -145, "y": 147.2}, {"x": 145, "y": 147.2},
            {"x": 435, "y": 147.2}, {"x": -435, "y": -147.2}, {"x": -145, "y": -147.2},
            {"x": 145, "y": -147.2}, {"x": 435, "y": -147.2}],
            "rearrangedBottleIndexList": [0, 1, 2, 3, 4, 5, 6, 7]}]})"));
    game::WaterDeliverDataCreator creator(source);
    for (const int level : {1, 63}) {
        if (auto made = creator.CreateLevel(level)) {
            game::WaterGame game;
            (void)game.SetupLevel(made->first, false);
        }
    }
    game::WaterGamePlayAdapt::ResetStatics();
}

}  // namespace

void level_texts(const std::uint8_t* data, std::size_t size) {
    const CipherFixture cipher;
    const std::string plain = text_of(data, size);
    // The bytes as a cipher text, damaged as a download may damage it.
    try {
        (void)game::TextEncryptUtil::DecryptText(plain);
    } catch (const game::TextCipherError&) {
    }
    // The bytes as a deciphered text, which reaches every reader through the cipher.
    const std::string enciphered = CipherFixture::encipher(plain);
    const game::LevelTextSource source = [&](const std::string&,
                                             const std::string&) -> std::optional<std::string> {
        return game::TextEncryptUtil::DecryptText(enciphered);
    };
    // Records are JSON objects and deliver files are lines; each reader meets the other
    // kind in its own failure path already, and every failure costs a logged stack.
    if (const auto json = engine::parse_json(plain); json && json->is_object())
        read_level_records(source, plain);
    else
        read_deliver_levels(source);
}

void text_table(const std::uint8_t* data, std::size_t size) {
    const std::string table = text_of(data, size);
    game::LocalizationManager::SetTableLoader(
        [&](const std::string&, const std::string&) -> std::optional<std::string> {
            return table;
        });
    game::LocalizationManager::Init();
    const std::vector<std::string> args{"7", "Ann"};
    for (const game::GameLanguage language :
         {game::GameLanguage::English, game::GameLanguage::Arabic}) {
        for (int index = 0; index < 64; ++index) {
            const std::string text = game::LocalizationManager::TranslateIndex(index, language);
            if (text.empty())
                break;
            (void)game::FormatText(text, args);
        }
    }
    (void)game::LocalizationManager::Translate("Play");
    game::LocalizationManager::Reset();
}

void bundle_settings(const std::uint8_t* data, std::size_t size) {
    const fs::path package = scratch_folder();
    const fs::path folder = package / "resources";
    fs::create_directories(folder);
    for (const char* name :
         {game::QBundleSettings::QBundleSettings_Name, game::QBundleSettings::ManifestInfoName}) {
        std::ofstream out(folder / (std::string(name) + ".json"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    game::BundlePlatform::SetFolders(package, package);
    game::QBundleSettings::Load();
    (void)game::QBundleSettings::Remote_Url_Prefix();
    game::QBundleSettings::Reset();
    game::BundlePlatform::Reset();
}

void network_time_answer(const std::uint8_t* data, std::size_t size) {
    game::NetworkTimeSync sync;
    sync.AddOnSyncSuccess([](game::DateTime) {});
    sync.OnTimeResponse(200, text_of(data, size));
    (void)sync.IsTimeValidIn1Hour();
}

void manifest_protocol_answer(const std::uint8_t* data, std::size_t size) {
    try {
        auto protocol = game::JsonUtil::FromJson<game::ManifestUpdateProtocol>(text_of(data, size));
        // What reads must store and read back as the same record (the game keeps it).
        if (protocol) {
            auto again = game::JsonUtil::FromJson<game::ManifestUpdateProtocol>(
                game::JsonUtil::ToJson(*protocol));
            if (!again || again->ver != protocol->ver || again->sver != protocol->sver ||
                again->url != protocol->url || again->crc != protocol->crc)
                std::terminate();
        }
    } catch (const game::JsonParseError&) {
        // The documented answer to text that is not a protocol.
    }
}

}  // namespace fuzz
