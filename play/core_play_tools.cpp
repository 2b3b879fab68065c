/*
 * Runs the visible parts of the play page: the two tool buttons, the level caption and the
 * background. A tool button finds its parts in Init, listens to its counter and redraws its badge
 * when a game is set, while presses are passed to the tools group, which can quiet both buttons.
 * The caption follows the game's mode. The background keeps one saved geometry and works out its
 * deliver placement from that each time, so repeated refreshes do not add up.
 */
#include "play/core_play_tools.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/component_registry.h"
#include "engine/screen.h"
#include "framework/debug_tool.h"
#include "framework/localization_manager.h"
#include "framework/localized_text.h"
#include "play/core_play_services.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_module.h"

namespace game {
namespace {

// Accepts null, so callers need not check parts a template leaves out, and skips objects already
// in the wanted state.
void SetActive(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

}  // namespace

// --- Tool buttons

void CtrToolBtn::InitParts() {
    engine::Object& root = object();
    number = root.find("number");
    ad = root.find("ad");
    countText = root.find_component<engine::Label>("number/countText");
    ad_bg = root.find_component<engine::Image>("ad/ad_bg");
    eff_layer = root.find_component<engine::RectTransform>("eff_layer");
    eff_anim = root.find_component<engine::Animation>("eff_layer");
    click_anim = root.get_component<engine::Animation>();
    Lighting = root.find("eff_layer/Lighting");
    StarShine = root.find("eff_layer/StarShine");
    tex_new_light = root.find("tex_new_light");
    // Remembers the template's picture so ShowHasVideoLook can put it back.
    if (ad_bg)
        adBgSprite_ = ad_bg->sprite();
    if (StarShine) {
        auto* helper = StarShine->get_component<ParticleSystemAlphaHelper>();
        if (!helper)
            helper = &StarShine->add_component<ParticleSystemAlphaHelper>();
        helper->Init();
        starAlpha_ = *helper;
    }
    // Drops the listener of an earlier call first; otherwise a second Init would have each change
    // handled twice.
    if (counterListener_)
        Counter().RemoveChangedListener(counterListener_);
    counterListener_ = Delegate<>([this] { OnCounterChanged(); });
    Counter().AddChangedListener(counterListener_);
}

// The listener captures this button, so it has to be removed before the button goes away. Clearing
// it makes a second call harmless.
void CtrToolBtn::Dispose() {
    if (counterListener_)
        Counter().RemoveChangedListener(counterListener_);
    counterListener_ = {};
}

void CtrToolBtn::UpdateCount() {
    if (CorePlayServices::Ads().HasRewardVideo())
        ShowHasVideoLook();
    else
        ShowNoVideoLook();
    // Shows the count without gains still waiting for their effect: Count 5 with Cache 3 reads 2.
    if (countText)
        EnhanceTextMeshPro::SetRawText(*countText, std::to_string(Counter().GetShownCount()));
}

void CtrToolBtn::ShowHasVideoLook() {
    // Exactly one of the two badges is on: the number while a tool is shown as held, the advert
    // badge at zero.
    const bool held = Counter().GetShownCount() > 0;
    SetActive(number, held);
    SetActive(ad, !held);
    if (!held && ad_bg)
        ad_bg->set_sprite(adBgSprite_);
}

void CtrToolBtn::ShowNoVideoLook() {
    const bool held = Counter().GetShownCount() > 0;
    SetActive(number, held);
    SetActive(ad, !held);
}

// Clears the rotation by hand, since a clip stopped midway would leave the button or its effect
// layer tilted. Callers stop the clip first so that it cannot write the rotation again.
void CtrToolBtn::ResetHighlight() {
    SetActive(StarShine, false);
    if (auto* own = object().get_component<engine::Transform>())
        own->set_local_rotation(0);
    if (eff_layer)
        eff_layer->set_local_rotation(0);
    SetActive(Lighting, false);
}

void CtrToolBtn::PlayDeadStateAni() {
    deadState_ = true;
    SetActive(tex_new_light, true);
    if (starAlpha_)
        starAlpha_->SetAlpha(1);
    if (eff_anim && eff_anim->is_playing())
        eff_anim->stop();
    // The reset hides the shine and the lighting, so it must come before they are switched on, and
    // the clip starts last from a level position.
    ResetHighlight();
    SetActive(StarShine, true);
    SetActive(Lighting, true);
    if (eff_anim && eff_anim->clip(kLightClip))
        eff_anim->play(kLightClip);
}

void CtrToolBtn::StopDeadStateAni() {
    deadState_ = false;
    SetActive(tex_new_light, false);
    if (eff_anim && eff_anim->is_playing())
        eff_anim->stop();
    ResetHighlight();
    if (starAlpha_)
        starAlpha_->SetAlpha(0);
    SetActive(Lighting, false);
}

void CtrToolBtn::PlayClickClip(const char* clip) {
    // A template without this clip simply shows no press animation.
    if (click_anim && click_anim->clip(clip))
        click_anim->play(clip);
}

void CtrToolBtn::StopClickClip() {
    if (click_anim)
        click_anim->stop();
}

// The button does not act on its own: the group decides, as a press also concerns the other
// button. Without a group, touches are ignored.
void CtrToolBtn::on_pointer_down(const engine::PointerEvent&) {
    if (!toolGroup)
        return;
    if (IsUndo())
        toolGroup->OnClickDownUndoBtn();
    else
        toolGroup->OnClickDownAddBtn();
}

void CtrToolBtn::on_pointer_up(const engine::PointerEvent&) {
    if (!toolGroup)
        return;
    if (IsUndo())
        toolGroup->OnClickUpUndoBtn();
    else
        toolGroup->OnClickUpAddBtn();
}

void CtrUndoBtn::Init() {
    InitParts();
}

// Call after Init: UpdateCount skips parts not found yet, so the count would stay undrawn. The
// game is kept by address and must outlive its use here.
void CtrUndoBtn::StartGame(WaterGame& game_) {
    game = &game_;
    UpdateCount();
}

SingleUserData& CtrUndoBtn::Counter() const {
    return CorePlayServices::UserProperties().Undo();
}

void CtrAddBottleBtn::Init(PageCorePlay& page) {
    page_ = &page;
    InitParts();
}

void CtrAddBottleBtn::SetGame(WaterGame& game_) {
    game = &game_;
    UpdateCount();
}

SingleUserData& CtrAddBottleBtn::Counter() const {
    return CorePlayServices::UserProperties().AddBottle();
}

// Quiets both buttons before starting one clip, so two highlights never run together. A null
// `pressed` only quiets them.
void CtrToolsGroup::Press(CtrToolBtn* pressed, const char* clip) {
    for (CtrToolBtn* b :
         {static_cast<CtrToolBtn*>(ctrUndoBtn), static_cast<CtrToolBtn*>(ctrAddBtn)})
        if (b) {
            b->StopClickClip();
            b->ResetHighlight();
        }
    if (pressed)
        pressed->PlayClickClip(clip);
}

// --- Level caption

void CtrLevelTxt::Init() {}

void CtrLevelTxt::UpdateLevelTxt(const WaterGame& game) {
    // Looked up at first use and kept, so Init has nothing to prepare.
    if (!levelTxt)
        levelTxt = object().find_component<engine::Label>("levelTxt");
    if (!levelTxt)
        return;
    const ModeExtraInfo& info = game.ExtraInfo;
    switch (game.Mode) {
        case GameMode::MainLevel:
            EnhanceTextMeshPro::SetLocalizedText(
                levelTxt, "Level {0}", std::vector<std::string>{std::to_string(info.main_level)});
            return;
        case GameMode::Special:
            EnhanceTextMeshPro::SetLocalizedText(
                levelTxt, "Special {0}",
                std::vector<std::string>{std::to_string(info.special_level)});
            return;
        case GameMode::DailyChallenge_1:
        case GameMode::DailyChallenge_2: {
            static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            const std::chrono::year_month_day date{
                std::chrono::year{info.year}, std::chrono::month{static_cast<unsigned>(info.month)},
                std::chrono::day{static_cast<unsigned>(info.day)}};
            // A bad date is logged but still shown: month 2, day 30 reads as "Feb" and 30, and
            // month 13 falls back to "Jan" so the table is not read past its end.
            if (!date.ok())
                DebugTool::LogErrorFormat(DebugTag::GamePlay,
                                          "Error in UpdateLevelTxt date:{0}-{1}-{2}", info.year,
                                          info.month, info.day);
            const int m = info.month >= 1 && info.month <= 12 ? info.month : 1;
            char day[8];
            // Pads to two digits: month 3, day 5 gives the translated "Mar" followed by "05".
            std::snprintf(day, sizeof day, "%02d", info.day);
            EnhanceTextMeshPro::SetRawText(
                *levelTxt, LocalizationManager::Translate(kMonths[m - 1]) + " " + day);
            return;
        }
    }
    // Reached only by a mode no case handles; the caption keeps its old text.
    DebugTool::LogError(DebugTag::GamePlay,
                        "Error in UpdateLevelTxt type:" + GameModeName(game.Mode));
}

// --- Background

float CtrBg::CoverScale(float aspect, float w, float h) {
    // `aspect` is height over width. Up to 16:9 the picture grows as the screen gets wider: aspect
    // 1.5 gives about 1.19. On taller screens it stays at 1 until the screen is taller than the
    // picture's own shape: for a 100 by 200 picture, aspect 1.9 gives 1 and 2.2 gives 1.1.
    constexpr float kWide = 1.7777778f;
    if (aspect <= kWide)
        return kWide / aspect;
    const float base = w > 0 ? h / w : kWide;
    return aspect <= base ? 1.0f : aspect / base;
}

void CtrBg::Init() {
    if (!bg)
        bg = object().find_component<engine::Image>("bg");
    if (!bgUnder_go)
        bgUnder_go = object().find("bgUnder");
    if (!bg)
        return;
    auto* rect = bg->object().get_component<engine::RectTransform>();
    if (!rect)
        return;
    baseWidth = rect->rect().width;
    baseHeight = rect->rect().height;
    const engine::Vec2 screen = engine::screen().size();
    // Guards the division below; without a screen width the scale is left as it is.
    if (screen.x <= 0)
        return;
    const float s = CoverScale(screen.y / screen.x, baseWidth, baseHeight);
    rect->set_local_scale({s, s, s});
}

void CtrBg::Save() {
    auto* rect = bg ? bg->object().get_component<engine::RectTransform>() : nullptr;
    if (!rect)
        return;
    savedPos = rect->anchored_position();
    savedSize = rect->size_delta();
    savedScale = rect->local_scale();
    hasSaved = true;
}

// Does nothing until a geometry has been saved.
void CtrBg::Restore() {
    auto* rect = bg ? bg->object().get_component<engine::RectTransform>() : nullptr;
    if (!rect || !hasSaved)
        return;
    rect->set_anchored_position(savedPos);
    rect->set_size_delta(savedSize);
    rect->set_local_scale(savedScale);
}

void CtrBg::RefreshBg() {
    WaterGame* game = PuzzleModules::WaterGame().Game();
    if (!game || !bg)
        return;
    if (game->IsPlayModeGroupA()) {
        SetActive(bgUnder_go, true);
        // Placement moves and may stretch the picture, so it must begin from the same geometry
        // each time: saved on the first pass, restored on later ones.
        if (hasSaved)
            Restore();
        else
            Save();
        // Set before placing, because PlaceBelowTop may switch the type back to Simple.
        bg->set_type(engine::ImageType::Sliced);
        bg->set_sprite(deliverModeBg);
        float inset = 0;
        const engine::Screen& screen = engine::screen();
        auto* root = object().get_component<engine::RectTransform>();
        if (screen.size().y > 0 && root) {
            const engine::Rect safe = screen.safe_area();
            // The strip above the safe area, turned from pixels into canvas units. On a screen
            // 2400 high with a safe area from 0 to 2300, 100 pixels remain; with a root 1920 high
            // that is 80 units.
            const float pixels = screen.size().y - (safe.y + safe.height);
            if (safe.height > 0 && pixels > 0)
                inset = pixels * root->rect().height / screen.size().y;
        }
        PlaceBelowTop(kPivotFraction, kTopMargin + std::trunc(inset));
        placedForDeliver_ = true;
        return;
    }
    // Back to the saved geometry before the normal picture goes in; clearing the flag lets
    // SetLayer save again.
    SetActive(bgUnder_go, false);
    Restore();
    placedForDeliver_ = false;
    bg->set_type(engine::ImageType::Simple);
    bg->set_sprite(defaultBg);
}

void CtrBg::PlaceBelowTop(float f, float m) {
    auto* rect = bg ? bg->object().get_component<engine::RectTransform>() : nullptr;
    auto* root = object().get_component<engine::RectTransform>();
    if (!rect || !root)
        return;
    const float h = rect->rect().height;
    const float sy = rect->local_scale().y;
    const float py = rect->pivot().y;
    const float H = root->rect().height;
    const float pY = root->pivot().y;
    // The height at which the line at fraction f of the picture lies m below the root's top,
    // measured from the root's pivot. With H 1920, h 1000, both pivots 0.5, scale 1, f 0.9 and m
    // 100, d is 960 - 100 - 400 = 460.
    const float d = H * (1 - pY) - m - h * sy * (f - py);
    engine::Vec2 pos = rect->anchored_position();
    if (d >= 0) {
        pos.y = d;
        rect->set_anchored_position(pos);
        return;
    }
    bg->set_type(engine::ImageType::Simple);
    // The picture is too tall to be moved up into place, so it is stretched downwards with its top
    // held still. With h 2400 in the same example d is -100, so e is 1000 and y is -500: the top
    // stays 1200 above the centre and the line drops from 960 to 860, which is 100 below the
    // root's top. This needs f below 1.
    const float e = -d / (1 - f);
    pos.y = -0.5f * e;
    rect->set_anchored_position(pos);
    engine::Vec2 size = rect->size_delta();
    size.y += e;
    rect->set_size_delta(size);
}

void CtrBg::SetLayer(int) {
    // The deliver placement is made from the saved geometry at every refresh; saved over it,
    // it would grow the picture at each refresh and carry it into normal levels.
    if (!placedForDeliver_)
        Save();
}

// Registers the components under their class names; the two pictures RefreshBg switches between
// are exposed as fields.
void RegisterCorePlayComponents() {
    auto& r = engine::component_registry();
    r.add<CtrUndoBtn>("CtrUndoBtn");
    r.add<CtrAddBottleBtn>("CtrAddBottleBtn");
    r.add<CtrToolsGroup>("CtrToolsGroup");
    r.add<CtrLevelTxt>("CtrLevelTxt");
    r.add<CtrBg>("CtrBg")
        .field("deliverModeBg", &CtrBg::deliverModeBg)
        .field("defaultBg", &CtrBg::defaultBg);
}

}  // namespace game
