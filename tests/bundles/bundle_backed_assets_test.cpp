/*
 * Checks that language tables and sound clips stored in bundle files reach LocalizationManager and
 * AudioAssets. The tests share a package folder with one bundle of three language tables and one
 * sound bundle, then choose a device language through StartOn or ask for clips by address.
 * Localization, audio and device facts are reached through static calls, so SetUp prepares them
 * once the engine is up and TearDown resets them before it goes.
 */
#include "bundles/bundle_backed_assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "bundle_test_fixture.h"
#include "bundles/res_manager.h"
#include "engine/audio.h"
#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/localization_manager.h"

namespace {

using bundles_test::BundleFixture;
using game::GameLanguage;
using game::LocalizationManager;
using game::SystemLanguage;

// A fixed device language, so results do not depend on the machine running the tests; the other
// facts are inherited.
class LanguageFacts : public game::DesktopDeviceFacts {
public:
    explicit LanguageFacts(SystemLanguage language) : language_(language) {}
    SystemLanguage Language() override { return language_; }

private:
    SystemLanguage language_;
};

constexpr const char* kTables = "Assets/AssetBundles/Local/localization/";

// Mono 16-bit PCM at 22050 Hz.
engine::Bytes Wav(double seconds) {
    const int rate = 22050;
    // Truncates: 0.25 s gives 5512 frames, not 5512.5, which the length check's tolerance of 0.01
    // absorbs.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    engine::Bytes out;
    // Low byte first whatever the host's byte order, as RIFF needs: put(16, 4) appends 10 00 00
    // 00.
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Takes exactly four characters, so "fmt " needs its trailing space.
    auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size counts what follows this field: 36 header bytes plus two per frame, 11060 for
    // 5512 frames.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    // The cast goes through int16_t first because converting a negative double straight to an
    // unsigned type is undefined; -1 becomes FF FF.
    for (std::uint32_t i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))),
            2);
    return out;
}

class BundleBackedAssetsTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        LocalizationManager::Reset();
        // German is left out on purpose: AMissingTableShowsEnglishAndIsLogged relies on it.
        WritePackageBundle("local/localization",
                           {{std::string(kTables) + "en.json",
                             R"({"txts":["Play","Are you sure you want to quit the game?"]})"},
                            {std::string(kTables) + "fr.json",
                             R"({"txts":["Jouer","Voulez-vous vraiment quitter le jeu ?"]})"},
                            {std::string(kTables) + "ru.json",
                             R"({"txts":["Играть","Вы уверены, что хотите выйти из игры?"]})"}});
        // Built by hand because WritePackageBundle takes only text assets; notes.txt is an asset
        // that exists but is no clip.
        engine::BundleWriter sounds;
        sounds.add("Assets/AssetBundles/Local/sound/UI/click.wav", engine::AssetType::AudioClip,
                   Wav(0.25));
        sounds.add_text("Assets/AssetBundles/Local/sound/UI/notes.txt", "not a clip");
        bundles_test::WriteFile(BundlesDir() / "local/sound_ui.u3d", sounds.file_bytes());
        WriteDependencyManifest({});
        game::RegisterBundleBackedAssets();
    }
    void TearDown() override {
        LocalizationManager::Reset();
        game::AudioAssets::Register(nullptr);
        game::DeviceParamUtil::SetDeviceFacts(nullptr);
        BundleFixture::TearDown();
    }
    // The facts go in before Init, which takes the language from them when no choice is stored.
    void StartOn(SystemLanguage device) {
        game::DeviceParamUtil::SetDeviceFacts(std::make_unique<LanguageFacts>(device));
        LocalizationManager::Init();
    }
    // The next run of the game: settings saved and read again, tables loaded anew.
    void NextRun() {
        // Restart goes through Boot and not SetUp, so the package files stay and the assets must
        // be registered again here. The caller follows with StartOn.
        LocalizationManager::Reset();
        Restart();
        game::RegisterBundleBackedAssets();
    }
};

TEST_F(BundleBackedAssetsTest, TheDeviceLanguageChoosesFirstThenTheStoredChoice) {
    StartOn(SystemLanguage::French);
    EXPECT_EQ(LocalizationManager::CurLanguage(), GameLanguage::French);
    EXPECT_EQ(LocalizationManager::Translate("Are you sure you want to quit the game?"),
              "Voulez-vous vraiment quitter le jeu ?");
    LocalizationManager::SetLanguage(GameLanguage::Russian);

    NextRun();
    StartOn(SystemLanguage::Japanese);
    EXPECT_EQ(LocalizationManager::CurLanguage(), GameLanguage::Russian);
    EXPECT_EQ(LocalizationManager::Translate("Play"), "Играть");
    // The log belongs to the fixture and outlives the restart, so this covers both runs.
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "Tryload"));
}

TEST_F(BundleBackedAssetsTest, AMissingTableShowsEnglishAndIsLogged) {
    StartOn(SystemLanguage::German);
    EXPECT_EQ(LocalizationManager::CurLanguage(), GameLanguage::German);
    EXPECT_EQ(LocalizationManager::Translate("Play"), "Play");
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "GameLanguageData:de Tryload:"));
}

TEST_F(BundleBackedAssetsTest, ATableIsFoundByItsFullNameToo) {
    EXPECT_EQ(game::LoadBundleText("local/localization", std::string(kTables) + "fr.json"),
              game::LoadBundleText("local/localization", "fr.json"));
    // An absent asset and an absent bundle both give an empty result.
    EXPECT_FALSE(game::LoadBundleText("local/localization", "de.json"));
    EXPECT_FALSE(game::LoadBundleText("local/nothing", "fr.json"));
}

TEST_F(BundleBackedAssetsTest, ClipsComeFromTheirBundleDecodedOnce) {
    engine::Audio audio;
    const game::AudioAddress click{"local/sound_ui",
                                   "Assets/AssetBundles/Local/sound/UI/click.wav"};
    const game::AudioAddress notes{"local/sound_ui",
                                   "Assets/AssetBundles/Local/sound/UI/notes.txt"};
    const game::AudioAddress absent{"local/sound_ui", "Assets/AssetBundles/Local/sound/UI/x.wav"};
    auto clip = game::AudioAssets::Current().LoadClip(click);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.25, 0.01);
    EXPECT_EQ(game::AudioAssets::Current().LoadClip(click), clip);
    EXPECT_FALSE(game::AudioAssets::Current().LoadClip(notes));
    EXPECT_FALSE(game::AudioAssets::Current().LoadClip(absent));

    // The loader can still be found after the release but is unloaded, and the next load gives a
    // new clip object, so the remembered one was dropped too.
    game::AudioAssets::Current().ReleaseBundle("local/sound_ui");
    auto loader = game::ResManager::Local().FindLoader("local/sound_ui");
    ASSERT_TRUE(loader);
    EXPECT_FALSE(loader->IsLoaded());
    auto again = game::AudioAssets::Current().LoadClip(click);
    ASSERT_TRUE(again);
    EXPECT_NE(again, clip);
}

}  // namespace
