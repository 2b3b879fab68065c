/*
 * Credits a reward to the player's counters and presents it in a pop-up that releases the
 * counters' display caches once per opening. SetRewardData has to come before the showing, because
 * the animation, the box and the item row are all chosen from it. OnBeforeShow resets the flags
 * and collects the views; both buttons then end in Claim, the video one by way of OnVideoReward,
 * which grants the extra first. claimed_ and videoGranted_ prevent a second payout, opening_ turns
 * away callbacks from an earlier opening, and OnAfterHide completes a video reward that was cut
 * short.
 */
#include "meta/reward_grant.h"

#include <algorithm>
#include <string>

#include "bundles/address_local.h"
#include "engine/component_tweens.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/time_manager.h"
#include "meta/ad_manager.h"
#include "meta/audio_manager.h"
#include "meta/color_config.h"
#include "meta/module_registry.h"
#include "meta/user_property_module.h"
#include "play/reward_views.h"
#include "play/water_hooks.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

// Gives null for a null root, an unknown path or a missing component, so lookups can be chained
// without tests in between.
template <typename T>
T* PartAt(engine::Object* root, const std::string& path) {
    engine::Object* found = root ? root->find(path) : nullptr;
    return found ? found->get_component<T>() : nullptr;
}

void SetShown(engine::Object* object, bool shown) {
    if (object && object->active_self() != shown)
        object->set_active(shown);
}

ParticleSystemAlphaHelper* AlphaHelperAt(engine::Object* root, const std::string& path) {
    engine::Object* found = root ? root->find(path) : nullptr;
    if (!found)
        return nullptr;
    // A template without the helper gets one on the first lookup. Init runs on every lookup, and
    // so again at each opening.
    auto* helper = found->get_component<ParticleSystemAlphaHelper>();
    if (!helper)
        helper = &found->add_component<ParticleSystemAlphaHelper>();
    helper->Init();
    return helper;
}

// Coin shares the final return with any value outside the enumeration, since a reference has to
// come back in every case.
SingleUserData& CounterOf(RewardType type) {
    UserPropertyModule& property = ModuleRegistry::userProperty();
    switch (type) {
        case RewardType::ItemUndo:
            return property.undoData;
        case RewardType::ItemAdd:
            return property.addBottleData;
        case RewardType::Coin:
            break;
    }
    return property.coinData;
}

// Zero counts are skipped, and only the coin counter is told the `way`. The returned data is in
// the form that SetRewardData takes.
RewardData Grant(const RewardConfigData& config, const char* way) {
    RewardData data = RewardData::Create(config);
    UserPropertyModule& property = ModuleRegistry::userProperty();
    if (const int n = data.CountOf(RewardType::ItemAdd))
        property.addBottleData.Add(n);
    if (const int n = data.CountOf(RewardType::ItemUndo))
        property.undoData.Add(n);
    if (const int n = data.CountOf(RewardType::Coin))
        property.coinData.Add(n, way);
    return data;
}

}  // namespace

void CtrPopCommonReward::awake() {
    box_eff.clear();
    // The order of the children becomes the index that Refresh compares with the colour, so
    // reordering them in the template changes which effect a box shows.
    if (engine::Object* effects = object().find("PopRoot/popup/GiftArea/BoxParent/box_eff"))
        for (std::size_t i = 0; i < effects->child_count(); ++i)
            box_eff.emplace_back(effects->child(i));
}

RewardData PopCommonReward::GrantLevelReward(const RewardConfigData& config) {
    return Grant(config, "level_reward");
}

RewardData PopCommonReward::GrantAdReward(const RewardConfigData& config) {
    return Grant(config, "level_reward_ad");
}

void PopCommonReward::SetRewardData(const RewardData& data) {
    rewardData = data;
    AudioManager::PlaySound(data.colorType == ColorType::Settlement
                                ? GameSounds::OpenLevelChestRewards()
                                : GameSounds::OpenGiftboxRewards());
}

void PopCommonReward::SetCloseAction(std::function<void()> action) {
    closeAction = std::move(action);
}

void PopCommonReward::ReleaseRewards(int m) {
    if (m <= 0) {
        // A negative amount would grow the caches instead of showing them.
        DebugTool::LogError(DebugTag::Reward, "ReleaseRewards multiple:" + std::to_string(m));
        return;
    }
    // The amounts have to match what was granted. For 20 coins and a multiple of 3, the level
    // grant adds 20 and the video grant 40, and a release with m = 3 takes out 60; without the
    // video, m = 1 takes out 20.
    for (RewardType type : {RewardType::Coin, RewardType::ItemAdd, RewardType::ItemUndo})
        if (const int n = rewardData.CountOf(type))
            CounterOf(type).ConsumeCache(m * n);
}

const AssetAddress& PopCommonReward::GetAddress() {
    return AddressLocal::PopCommonReward;
}

std::string PopCommonReward::ShowAnimName() {
    return rewardData.colorType == ColorType::Settlement ? "Common_Pop_Boxopen"
                                                         : "Common_Pop_Giftopen";
}

// A reward without an offer may carry a multiple below 1. It counts as 1 here, because
// ReleaseRewards refuses zero and less.
int PopCommonReward::EffectiveMultiple() const {
    return std::max(rewardData.multiple, 1);
}

void PopCommonReward::InitComponents() {
    PopUI::InitComponents();
    ctr = ViewObject ? ViewObject->get_component<CtrPopCommonReward>() : nullptr;
    engine::Object* popup = PopupRect ? &PopupRect->object() : nullptr;
    giftArea = popup ? popup->find("GiftArea") : nullptr;
    boxArea = popup ? popup->find("BoxArea") : nullptr;
    adArea = popup ? popup->find("AD") : nullptr;
    btnClaim = adArea ? adArea->find("BtnClaim") : nullptr;
    btnADClaim = adArea ? adArea->find("BtnADClaim") : nullptr;
    adBreath = std::make_unique<AdBreathCtr>(btnADClaim);
    btnClaimGroup = btnClaim ? btnClaim->get_component<engine::CanvasGroup>() : nullptr;
    btnADClaimGroup = btnADClaim ? btnADClaim->get_component<engine::CanvasGroup>() : nullptr;
    hasAD = btnADClaim ? btnADClaim->find("Ani/hasAD") : nullptr;
    noAD = btnADClaim ? btnADClaim->find("Ani/NoAD") : nullptr;
    hasADText = PartAt<engine::Label>(hasAD, "node/Text");
    noADText = PartAt<engine::Label>(noAD, "node/Text");
    // A missing part is logged but does not stop the pop-up: the pointers stay null and the later
    // steps test them before use.
    if (!ctr || !giftArea || !boxArea || !btnClaim || !btnADClaim)
        DebugTool::LogError(DebugTag::Reward, "PopCommonReward: the template is incomplete");
    if (btnClaim)
        InputManger::AddClick(*btnClaim, [this](engine::Object&) { Claim(1); });
    if (btnADClaim)
        InputManger::AddClick(*btnADClaim, [this](engine::Object&) { VideoClaim(); });
}

void PopCommonReward::OnBeforeShow() {
    PopUI::OnBeforeShow();
    // A new number makes callbacks still pending from an earlier opening stale, and the flags
    // start over because the same object can be shown again.
    ++opening_;
    claimed_ = false;
    videoGranted_ = false;
    // Has to run before Refresh, which fills the rows, icons and labels collected here.
    FindRewardViews();
    Refresh();
    LocaliseVideoButton();
    // The button keeps still during the opening animation; OnShowComplete starts it again.
    if (adBreath)
        adBreath->Stop();
}

void PopCommonReward::FindRewardViews() {
    const bool chest = rewardData.colorType == ColorType::Settlement;
    SetShown(boxArea, chest);
    SetShown(giftArea, !chest);
    // All later lookups go through this area, so the chest and the gift box must use the same
    // child names.
    engine::Object* area = chest ? boxArea : giftArea;
    // Set back to null for a gift box, so the fades do not touch the chest's effect from an
    // earlier opening.
    boxEffAlpha = chest ? AlphaHelperAt(boxArea, "BoxEffParent") : nullptr;
    boxParentGroup = PartAt<engine::CanvasGroup>(area, "BoxParent");
    box = area ? area->find("BoxParent/box") : nullptr;
    boxImg = PartAt<engine::Image>(box, "Img");
    boxImg1 = PartAt<engine::Image>(box, "Img1");
    rewardItemsAlpha = AlphaHelperAt(area, "RewardItems");
    // The items start transparent because PlayShowAnim fades them in from 0.
    if (rewardItemsAlpha)
        rewardItemsAlpha->SetAlpha(0);
    rewardRows.clear();
    rewardIcons.clear();
    rewardNumbers.clear();
    // The template has one row per number of reward kinds: Reward3 holds Item1 to Item3. A missing
    // item is stored as null, so that item i stays at index i - 1.
    for (int n = 1; n <= 4; ++n) {
        engine::Object* row = area ? area->find("RewardItems/Reward" + std::to_string(n)) : nullptr;
        rewardRows[n] = row;
        auto& icons = rewardIcons[n];
        auto& numbers = rewardNumbers[n];
        for (int i = 1; i <= n; ++i) {
            engine::Object* item = row ? row->find("Item" + std::to_string(i)) : nullptr;
            icons.push_back(item ? item->get_component<engine::Image>() : nullptr);
            numbers.push_back(PartAt<engine::Label>(item, "num"));
        }
    }
}

void PopCommonReward::Refresh() {
    const int multiple = rewardData.multiple;
    // With a multiple of 1 or less there is nothing to gain from a video, and only the plain
    // button is shown.
    SetShown(btnADClaim, multiple > 1);
    SetShown(btnClaim, true);
    if (multiple > 1) {
        // Both faces of the button get the text, since the ad state can switch between them later
        // without another Refresh. A multiple of 3 fills the placeholder with "x3".
        const std::vector<std::string> args{"x" + std::to_string(multiple)};
        EnhanceTextMeshPro::SetLocalizedText(hasADText, kClaimKey, args);
        EnhanceTextMeshPro::SetLocalizedText(noADText, kClaimKey, args);
    }
    if (boxParentGroup)
        boxParentGroup->set_alpha(1);
    // PlayHideAnim fades this to 0, so an object shown again needs it back at full.
    if (boxEffAlpha)
        boxEffAlpha->SetAlpha(1);
    const auto color = static_cast<std::size_t>(rewardData.colorType);
    // The colour serves as an index into the gift-box sprites, and the chest is not one of those.
    // A colour beyond the end of a list leaves the current sprite in place.
    if (rewardData.colorType != ColorType::Settlement && ctr) {
        if (boxImg && color < ctr->boxSprites.size())
            boxImg->set_sprite(ctr->boxSprites[color]);
        if (boxImg1 && color < ctr->boxFSprites.size())
            boxImg1->set_sprite(ctr->boxFSprites[color]);
        for (std::size_t i = 0; i < ctr->box_eff.size(); ++i)
            SetShown(ctr->box_eff[i].get(), i == color);
    }
    const int k = static_cast<int>(rewardData.rewardTypes.size());
    // Only the row with exactly k items is shown. With no rewards or more than four, every row is
    // hidden and nothing is filled in.
    for (auto& [n, row] : rewardRows)
        SetShown(row, n == k);
    if (k < 1 || k > 4)
        return;
    for (int i = 0; i < k; ++i) {
        const RewardType type = rewardData.rewardTypes[static_cast<std::size_t>(i)];
        if (engine::Image* icon = rewardIcons[k][static_cast<std::size_t>(i)])
            icon->set_sprite(RewardResManager::GetRewardIcon(type));
        if (engine::Label* number = rewardNumbers[k][static_cast<std::size_t>(i)]) {
            EnhanceTextMeshPro::SetRawText(*number, std::to_string(rewardData.CountOf(type)));
            // A colour that cannot be parsed leaves the label as it was.
            if (auto c = ParseHtmlColor(numberColors[static_cast<std::size_t>(type)]))
                number->set_color(*c);
        }
    }
}

void PopCommonReward::LocaliseVideoButton() {
    if (btnADClaim)
        LocalizationUtil::ApplyToTree(btnADClaim);
}

void PopCommonReward::SetHasADState() {
    if (adBreath)
        adBreath->Refresh();
    // The faces matter only while a multiple offers the button; the breathing and the translation
    // are refreshed in either case.
    if (rewardData.multiple > 1) {
        SetShown(hasAD, true);
        SetShown(noAD, false);
    }
    LocaliseVideoButton();
}

void PopCommonReward::SetNoADState() {
    if (adBreath)
        adBreath->Refresh();
    if (rewardData.multiple > 1) {
        SetShown(hasAD, false);
        SetShown(noAD, true);
    }
    LocaliseVideoButton();
}

void PopCommonReward::OnShowComplete() {
    PopUI::OnShowComplete();
    // A claim or a video reward can come before the opening animation ends, and the button must
    // not start breathing again after it.
    if (adBreath && !claimed_ && !videoGranted_)
        adBreath->Resume();
}

void PopCommonReward::ApplyLanguage(int language) {
    PopUI::ApplyLanguage(language);
    LocaliseVideoButton();
}

float PopCommonReward::PlayShowAnim(Callback onEnd) {
    // The base class returns the length of its animation, and the fades take the same time so that
    // the items arrive together with the box.
    const float d = PopUI::PlayShowAnim(std::move(onEnd));
    if (rewardItemsAlpha)
        rewardItemsAlpha->DOFade(0, 1, d);
    if (boxEffAlpha)
        boxEffAlpha->DOFade(0, 1, d);
    return d;
}

float PopCommonReward::PlayHideAnim(Callback onEnd) {
    const float d = PopUI::PlayHideAnim(std::move(onEnd));
    // Half the length of the hiding, so the items are gone before the box is: a hide of 0.4 s
    // fades them in 0.2 s.
    if (rewardItemsAlpha)
        rewardItemsAlpha->DOFade(1, 0, d * 0.5);
    if (boxEffAlpha)
        boxEffAlpha->DOFade(1, 0, d * 0.5);
    return d;
}

void PopCommonReward::Claim(int m) {
    // The rewards are shown once per opening, whichever button got there first.
    if (claimed_)
        return;
    // Set before any other step, so a second call while the pop-up is still hiding returns at
    // once.
    claimed_ = true;
    SetShown(btnADClaim, false);
    SetShown(btnClaim, false);
    ReleaseRewards(m);
    if (adBreath)
        adBreath->Stop();
    AudioManager::PlaySound(GameSounds::RewardFadeOut());
    // The hide ends later, and the pop-up may be gone by then. A weak pointer does not keep it
    // alive, and without it the close action is dropped.
    std::weak_ptr<UIBase> weak = weak_from_this();
    UIManager::HidePop(this, [weak] {
        auto self = std::static_pointer_cast<PopCommonReward>(weak.lock());
        if (!self)
            return;
        // Taken out and cleared before it runs, so an action that sets a new close action on this
        // pop-up does not have it wiped afterwards.
        auto action = std::move(self->closeAction);
        self->closeAction = nullptr;
        if (action)
            action();
    });
}

// No flag is set here: the plain claim stays possible until the video answers, and OnVideoReward
// decides whether the answer still counts. The current opening number travels with the request for
// that test.
void PopCommonReward::VideoClaim() {
    if (claimed_ || videoGranted_)
        return;
    std::weak_ptr<UIBase> weak = weak_from_this();
    const unsigned opening = opening_;
    ADManager::ShowRewardVideo(kVideoPlacement, [weak, opening] {
        if (auto self = std::static_pointer_cast<PopCommonReward>(weak.lock()))
            self->OnVideoReward(opening);
    });
}

void PopCommonReward::OnVideoReward(unsigned opening) {
    if (opening != opening_ || claimed_ || videoGranted_) {
        DebugTool::LogWarning(DebugTag::Reward,
                              "a video reward after the first or after the claim is not granted");
        return;
    }
    // Set before the delayed claim, so another answer during the wait grants nothing and
    // OnAfterHide can tell that the extra is already in the caches.
    videoGranted_ = true;
    if (adBreath)
        adBreath->Stop();
    SetShown(btnADClaim, false);
    // The plain reward has been granted already, so the video adds only the remaining shares: a
    // multiple of 3 adds twice the configured counts. The data returned by the grant is dropped,
    // so the colour passed with it selects no box.
    const int extra = std::max(rewardData.multiple - 1, 0);
    const RewardConfigData& c = rewardData.config;
    GrantAdReward(RewardConfigData(c.coinCount * extra, c.undoCount * extra,
                                   c.addBottleCount * extra, 0, ColorType::Green));
    // Keeps the plain button from being pressed during the wait. Claim(1) at this point would
    // release a single share and leave the video's extra in the caches.
    SetInputBlocked(true);
    const int k = static_cast<int>(rewardData.rewardTypes.size());
    const int multiple = EffectiveMultiple();
    if (k >= 1 && k <= 4) {
        for (int i = 0; i < k; ++i) {
            engine::Label* number = rewardNumbers[k][static_cast<std::size_t>(i)];
            if (!number)
                continue;
            const int count =
                rewardData.CountOf(rewardData.rewardTypes[static_cast<std::size_t>(i)]);
            // The tween checks a handle at each step because the label may be destroyed while the
            // number is still rolling, say from 20 to 60.
            engine::Handle<engine::Label> label(*number);
            engine::Tweens::current()
                .from_to<int>(count, count * multiple, kRollSeconds,
                              [label](int value) {
                                  if (engine::Label* l = label.get())
                                      EnhanceTextMeshPro::SetRawText(*l, std::to_string(value));
                              })
                .set_link(*number);
        }
    }
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The wait of 1.0 s is longer than the roll of 0.5 s, so the final numbers stand for a moment
    // before the pop-up closes.
    TimeManager::DelaySeconds(kClaimDelaySeconds, [weak, opening] {
        auto self = std::static_pointer_cast<PopCommonReward>(weak.lock());
        // If the pop-up was hidden and opened again, the number differs and the new opening is
        // left alone. If it was only hidden, the number still matches, but OnAfterHide has set
        // claimed_ and Claim returns at once.
        if (!self || self->opening_ != opening)
            return;
        self->SetInputBlocked(false);
        self->Claim(self->EffectiveMultiple());
    });
}

void PopCommonReward::SetInputBlocked(bool on) {
    // Repeated requests for the same state stop here, so blocks and releases stay paired and
    // OnAfterHide can lift the block without asking whether one is on.
    if (inputBlocked_ == on)
        return;
    inputBlocked_ = on;
    InputManger::SetBlock(*this, on, "");
}

void PopCommonReward::OnAfterHide() {
    PopUI::OnAfterHide();
    // Taken away during the video's second: the input comes back and the watched reward
    // is still shown.
    SetInputBlocked(false);
    if (videoGranted_ && !claimed_) {
        // Marks the payout as done, so the delayed claim cannot release the same amounts again.
        claimed_ = true;
        ReleaseRewards(EffectiveMultiple());
    }
}

}  // namespace game
