/*
 * Enters the play view components in the engine's component registry under fixed names, together
 * with the fields that can be set by name. It only fills the registry and creates no component, so
 * it has to run before anything that looks these names up. Each name is a plain string that
 * happens to equal the class name: renaming a class does not change it, and changing the string
 * breaks data that uses the old one. WaterGamePlay is not entered here; the board page adds it in
 * code.
 */
#include "play/play_components.h"

#include "engine/component_registry.h"
#include "play/btn_click_anim.h"
#include "play/ctr_arrow_guide.h"
#include "play/ctr_cover_mask.h"
#include "play/ctr_default_coin_target.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_gou_cha.h"
#include "play/ctr_guide_panel.h"
#include "play/ctr_hand.h"
#include "play/ctr_pop_notif.h"
#include "play/ctr_setting_btn.h"
#include "play/ctr_switch_with_img.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_ad.h"
#include "play/ctr_water_qus_mark.h"
#include "play/ctr_water_single_complete_effect.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/fly_coin.h"
#include "play/fly_reward.h"
#include "play/moveable_tex.h"
#include "play/rate_widgets.h"
#include "play/reward_views.h"

namespace game {

void RegisterPlayComponents() {
    auto& registry = engine::component_registry();
    registry.add<CtrWaterQusMark>("CtrWaterQusMark");
    registry.add<CtrWaterBottleAD>("CtrWaterBottleAD");
    // This field goes through the image's getter and setter rather than a data member, so a loaded
    // value takes the same path as a call to set_raycast_target.
    registry.add<WaterBottleClickArea>("WaterBottleClickArea")
        .field("raycast_target", &engine::Image::raycast_target,
               &engine::Image::set_raycast_target);
    registry.add<CtrWaterSingleCompleteEffect>("CtrWaterSingleCompleteEffect");
    registry.add<CtrGravityModify>("CtrGravityModify");
    // The colour is bound straight to the member, bypassing SetColor. It reaches the particle
    // systems at the next ApplyColor after Init, for example when the component is enabled.
    registry.add<ParticleSystemColorHelper>("ParticleSystemColorHelper")
        .field("color", &ParticleSystemColorHelper::color);
    registry.add<CtrDeliverBag>("CtrDeliverBag")
        .field("frontRig", &CtrDeliverBag::frontRig)
        .field("backRig", &CtrDeliverBag::backRig);
    registry.add<DeliverBottleCollectAnim>("DeliverBottleCollectAnim");
    registry.add<ParticlePreset>("ParticlePreset").field("settings", &ParticlePreset::settings);
    registry.add<SkeletonRig>("SkeletonRig").field("rig", &SkeletonRig::rig);
    registry.add<CtrCoverMask>("CtrCoverMask")
        .field("bagCover", &CtrCoverMask::bagCover)
        .field("clothCover", &CtrCoverMask::clothCover)
        .field("bagLogo", &CtrCoverMask::bagLogo)
        .field("clothLogo", &CtrCoverMask::clothLogo)
        .field("fudaiNumberSprites", &CtrCoverMask::fudaiNumberSprites)
        .field("mabuNumberSprites", &CtrCoverMask::mabuNumberSprites);
    // As with the colour, writing the field applies nothing by itself. A negative value stays in
    // it until ApplyAlpha runs after Init and raises it to 0.
    registry.add<ParticleSystemAlphaHelper>("ParticleSystemAlphaHelper")
        .field("alpha", &ParticleSystemAlphaHelper::alpha);
    registry.add<CtrGuidePanel>("CtrGuidePanel");
    registry.add<CtrHand>("CtrHand");
    registry.add<CtrArrowGuide>("CtrArrowGuide");
    registry.add<CtrGouCha>("CtrGouCha");
    registry.add<CtrDefaultCoinTarget>("CtrDefaultCoinTarget");
    registry.add<FlyCoin>("FlyCoin").field("defaultCoinSprite", &FlyCoin::defaultCoinSprite);
    // The three button animations expose the same two field names, but each binds the members of
    // its own class, so a field added to one is not available on the others.
    registry.add<BtnClickAnim_ScaleBig>("BtnClickAnim_ScaleBig")
        .field<std::string>("pointerDown", &BtnClickAnim_ScaleBig::pointerDown)
        .field<std::string>("pointerUp", &BtnClickAnim_ScaleBig::pointerUp);
    registry.add<BtnClickAnim_ScaleSmall>("BtnClickAnim_ScaleSmall")
        .field<std::string>("pointerDown", &BtnClickAnim_ScaleSmall::pointerDown)
        .field<std::string>("pointerUp", &BtnClickAnim_ScaleSmall::pointerUp);
    registry.add<BtnClickAnim_Bg>("BtnClickAnim_Bg")
        .field<std::string>("pointerDown", &BtnClickAnim_Bg::pointerDown)
        .field<std::string>("pointerUp", &BtnClickAnim_Bg::pointerUp);
    registry.add<CtrStar>("CtrStar");
    registry.add<BtnLikeCtr>("BtnLikeCtr");
    // This class does its own registration, so its name and fields are to be changed there and not
    // in this list.
    CtrSwitchWithImg::Register();
    registry.add<CtrSettingBtn>("CtrSettingBtn");
    registry.add<CtrPopNotif>("CtrPopNotif");
    registry.add<SingleRewardViewCtr>("SingleRewardViewCtr");
    registry.add<RewardGroupsViewCtr>("RewardGroupsViewCtr");
    registry.add<CtrDailyRewardItem>("CtrDailyRewardItem");
    registry.add<FlyReward>("FlyReward");
    registry.add<MoveableTex>("MoveableTex")
        .field("speedAdd", &MoveableTex::speedAdd)
        .field("textureSize", &MoveableTex::textureSize);
}

}  // namespace game
