/*
 * Holds the palette and the audio object that the water views reach through WaterHooks, and lists
 * the sound addresses. Two function-local slots own these objects and start with defaults, so
 * Colors and Audio can dereference them without a check. The setters replace what a slot owns and
 * turn null into the default again, which keeps the slots filled. GameSounds stands apart from
 * both: it only returns references to static addresses for the caller to play.
 */
#include "play/water_hooks.h"

#include <algorithm>
#include <array>

namespace game {
namespace {

// A clear palette the views use before the meta game's colours are registered.
class FallbackColors : public IWaterColors {
public:
    engine::Color GetColor(int colorId) override { return Pick(colorId, false); }
    engine::Color GetLightColor(int colorId) override { return Pick(colorId, true); }

private:
    // Colour ids may have any value: negative ones count as 0 and large ones wrap around the eight
    // entries, so id 9 gives entry 1, the same as id 1.
    static engine::Color Pick(int colorId, bool light) {
        static constexpr std::array<std::array<int, 3>, 8> kBase{{{229, 57, 53},
                                                                  {30, 136, 229},
                                                                  {67, 160, 71},
                                                                  {253, 216, 53},
                                                                  {142, 36, 170},
                                                                  {251, 140, 0},
                                                                  {0, 172, 193},
                                                                  {216, 27, 96}}};
        const auto& c = kBase[static_cast<std::size_t>(std::max(colorId, 0)) % kBase.size()];
        // Moves a channel two fifths of the way to 255 in whole numbers: 30 becomes 30 + 225 * 2 /
        // 5 = 120, so entry 1 turns from (30, 136, 229) into (120, 183, 239). The multiplication
        // must stay before the division, as 2 / 5 alone is 0.
        auto lift = [light](int v) { return light ? v + (255 - v) * 2 / 5 : v; };
        return engine::Color::from_bytes(lift(c[0]), lift(c[1]), lift(c[2]));
    }
};

}  // namespace

// The grey of hidden units before a palette is registered; its surface lifted towards white.
engine::Color IWaterColors::GetGrayColor() {
    // A palette that does not override the grey tones keeps these values even after it is
    // registered.
    return {0.42f, 0.44f, 0.48f, 1};
}

engine::Color IWaterColors::GetGrayLightColor() {
    // Each channel of the body grey moved 35% towards 1: 0.42 + 0.58 * 0.35 = 0.623. Change both
    // tones together to keep that step.
    return {0.623f, 0.636f, 0.662f, 1};
}

namespace {

// Only the two pure virtual methods need a body here. The interface's own defaults cover the rest,
// so GetAudioSource gives null and callers must be ready for that.
class SilentAudio : public IGameAudio {
public:
    void PlaySound(const AudioAddress&) override {}
    void Vibrate(VibrateStrength) override {}
};

// Being a local static, the slot is created on the first call, so it is ready even if another file
// asks for a colour during its own static initialisation. It is returned by reference so that
// SetColors can replace the content.
std::unique_ptr<IWaterColors>& ColorsSlot() {
    static std::unique_ptr<IWaterColors> slot = std::make_unique<FallbackColors>();
    return slot;
}

// Works like ColorsSlot: filled on first use, and never left empty by SetAudio.
std::unique_ptr<IGameAudio>& AudioSlot() {
    static std::unique_ptr<IGameAudio> slot = std::make_unique<SilentAudio>();
    return slot;
}

}  // namespace

// The reference is good only until the next SetColors, which destroys the old palette. Ask again
// for each use instead of storing it.
IWaterColors& WaterHooks::Colors() {
    return *ColorsSlot();
}
// The same limit holds here: SetAudio destroys the object this reference points to.
IGameAudio& WaterHooks::Audio() {
    return *AudioSlot();
}

// Takes effect with the next call of Colors. Colours that a view has already read and stored do
// not change by themselves.
void WaterHooks::SetColors(std::unique_ptr<IWaterColors> colors) {
    ColorsSlot() = colors ? std::move(colors) : std::make_unique<FallbackColors>();
}

void WaterHooks::SetAudio(std::unique_ptr<IGameAudio> audio) {
    AudioSlot() = audio ? std::move(audio) : std::make_unique<SilentAudio>();
}

// The number in the file name is index / 2 + 1 and the letter is a for even and b for odd indices,
// so index 3 gives 2b. The order of the array carries this rule.
const AudioAddress& GameSounds::PourShort(int index) {
    static const std::array<AudioAddress, 6> kPours{
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_1a.ogg"},
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_1b.ogg"},
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_2a.ogg"},
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_2b.ogg"},
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_3a.ogg"},
        AudioAddress{
            "local/sound_pour_water_shorttube",
            "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_3b.ogg"}};
    // Out-of-range indices are clamped and not wrapped: -1 plays 1a and 7 plays 3b. The upper
    // bound 5 must follow the array size.
    return kPours[static_cast<std::size_t>(std::clamp(index, 0, 5))];
}

// As in the functions below, the address is built once, on the first call, and the reference stays
// valid afterwards, so callers may keep it.
const AudioAddress& GameSounds::ClickTubeUp() {
    static const AudioAddress kAddress{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_click_tube_up.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::ClickTubeDown() {
    static const AudioAddress kAddress{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_click_tube_down.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::CapAppear() {
    static const AudioAddress kAddress{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_cap_appear_down.ogg"};
    return kAddress;
}

// Comes from the common level bundle, unlike the click and cap sounds, so that bundle has to be
// available as well.
const AudioAddress& GameSounds::TubeComplete() {
    static const AudioAddress kAddress{
        "local/sound_common_level",
        "Assets/AssetBundles/Local/sound/common_level/tube_complete_effect.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::GameOpen() {
    static const AudioAddress kAddress{
        "local/sound_common_level",
        "Assets/AssetBundles/Local/sound/common_level/game_open_ani.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::UIClick() {
    static const AudioAddress kAddress{"local/sound_ui",
                                       "Assets/AssetBundles/Local/sound/UI/UI_click.wav"};
    return kAddress;
}

const AudioAddress& GameSounds::Win() {
    static const AudioAddress kAddress{"local/sound_ui",
                                       "Assets/AssetBundles/Local/sound/UI/result.wav"};
    return kAddress;
}

// The music shares its bundle with the click, win and reward sounds, so replacing that bundle
// affects them together.
const AudioAddress& GameSounds::BGM() {
    static const AudioAddress kAddress{"local/sound_ui",
                                       "Assets/AssetBundles/Local/sound/UI/BGM.ogg"};
    return kAddress;
}

// The two cover sounds each have a bundle of their own, named after the sound file, where the
// other groups share one bundle.
const AudioAddress& GameSounds::UncoverChecked() {
    static const AudioAddress kAddress{
        "local/sound_deliver_uncover_checked_ogg",
        "Assets/AssetBundles/Local/sound/deliver/uncover_checked.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::UncoverSound() {
    static const AudioAddress kAddress{"local/sound_deliver_uncover_sound_ogg",
                                       "Assets/AssetBundles/Local/sound/deliver/uncover_sound.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::RewardFadeOut() {
    static const AudioAddress kAddress{"local/sound_ui",
                                       "Assets/AssetBundles/Local/sound/UI/reward_fade_out.wav"};
    return kAddress;
}

const AudioAddress& GameSounds::OpenGiftboxRewards() {
    static const AudioAddress kAddress{
        "local/sound_ui", "Assets/AssetBundles/Local/sound/UI/open_giftbox_rewards.ogg"};
    return kAddress;
}

const AudioAddress& GameSounds::OpenLevelChestRewards() {
    static const AudioAddress kAddress{
        "local/sound_ui", "Assets/AssetBundles/Local/sound/UI/open_level_chest_rewards.ogg"};
    return kAddress;
}

}  // namespace game
