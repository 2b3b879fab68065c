/*
 * Fixes, at compile time, which bundle and which asset path stand for each shipped asset, so
 * callers name a C++ constant instead of spelling strings. An entry pairs a lower-case bundle id
 * with the asset's full, case-preserving path. Many bundles hold a single asset, others a whole
 * folder, so the id alone doesn't identify an asset; the path tells bundle mates apart. Code
 * passes an entry on by reference or pointer, as All() does, or reads its bundleId, as the play
 * start-up does for its failure message.
 */
#pragma once
// The constant addresses of the assets shipped in the package's local bundles.
// Addresses compare by identity, so these are the only instances that key them.

#include <vector>

#include "bundles/asset_address.h"

namespace game {

// The members are inline, so however many source files include this header, the program holds one
// object per address, and a pointer taken in one file equals the pointer taken in another. A plain
// static const in a namespace would give each file its own copy and break that. A namespace-scope
// object defined after this include, in the same source file, may read these during its own
// initialisation.
class AddressLocal {
public:
    // The usual id is the path below Assets/AssetBundles/Local in lower case, with slashes and the
    // dot turned into underscores: config/BgConfig.json gives config_bgconfig_json, prefixed with
    // local/. It is a pattern, not something computed here, and some entries below depart from it,
    // so both strings have to be written out and kept in step by hand.
    static inline const AssetAddress BgConfig{"local/config_bgconfig_json",
                                              "Assets/AssetBundles/Local/config/BgConfig.json"};
    static inline const AssetAddress BottleConfig{
        "local/config_bottleconfig_json", "Assets/AssetBundles/Local/config/BottleConfig.json"};
    static inline const AssetAddress ColorConfig{
        "local/config_colorconfig_json", "Assets/AssetBundles/Local/config/ColorConfig.json"};
    static inline const AssetAddress DeliverLayoutConfig{
        "local/config_deliverlayoutconfig_json",
        "Assets/AssetBundles/Local/config/DeliverLayoutConfig.json"};
    // Nested folders are flattened as well: Font/Resource/TextSettings.asset becomes
    // font_resource_textsettings_asset, and the extension stays part of the id.
    static inline const AssetAddress TextSettings{
        "local/font_resource_textsettings_asset",
        "Assets/AssetBundles/Local/Font/Resource/TextSettings.asset"};
    // The fifteen language files share one bundle named after their folder, with no file name in
    // the id. Only the path separates them, so a wrong path here would still name a real bundle
    // but the wrong language or no asset.
    static inline const AssetAddress LangAr{"local/localization",
                                            "Assets/AssetBundles/Local/localization/ar.json"};
    static inline const AssetAddress LangDe{"local/localization",
                                            "Assets/AssetBundles/Local/localization/de.json"};
    static inline const AssetAddress LangEn{"local/localization",
                                            "Assets/AssetBundles/Local/localization/en.json"};
    static inline const AssetAddress LangEs{"local/localization",
                                            "Assets/AssetBundles/Local/localization/es.json"};
    static inline const AssetAddress LangFr{"local/localization",
                                            "Assets/AssetBundles/Local/localization/fr.json"};
    static inline const AssetAddress LangHu{"local/localization",
                                            "Assets/AssetBundles/Local/localization/hu.json"};
    // Here "id" is the language code for Indonesian, not short for identifier.
    static inline const AssetAddress LangId{"local/localization",
                                            "Assets/AssetBundles/Local/localization/id.json"};
    static inline const AssetAddress LangIt{"local/localization",
                                            "Assets/AssetBundles/Local/localization/it.json"};
    // The suffix is the language code, which differs from the country code: ja rather than jp, and
    // ko rather than kr for the next entry.
    static inline const AssetAddress LangJa{"local/localization",
                                            "Assets/AssetBundles/Local/localization/ja.json"};
    static inline const AssetAddress LangKo{"local/localization",
                                            "Assets/AssetBundles/Local/localization/ko.json"};
    static inline const AssetAddress LangPt{"local/localization",
                                            "Assets/AssetBundles/Local/localization/pt.json"};
    static inline const AssetAddress LangRo{"local/localization",
                                            "Assets/AssetBundles/Local/localization/ro.json"};
    static inline const AssetAddress LangRu{"local/localization",
                                            "Assets/AssetBundles/Local/localization/ru.json"};
    static inline const AssetAddress LangTh{"local/localization",
                                            "Assets/AssetBundles/Local/localization/th.json"};
    static inline const AssetAddress LangVi{"local/localization",
                                            "Assets/AssetBundles/Local/localization/vi.json"};
    // This id can't be worked out from the path: nothing in mat/waterplay/SpriteBottle.mat yields
    // matfiles_5. If the packaging changes, it must be taken from the built bundles, not from the
    // naming pattern.
    static inline const AssetAddress SpriteBottleMat{
        "local/matfiles_5", "Assets/AssetBundles/Local/mat/waterplay/SpriteBottle.mat"};
    static inline const AssetAddress ADLoading{
        "local/prefab_adsplash_adloading_prefab",
        "Assets/AssetBundles/Local/prefab/ADSplash/ADLoading.prefab"};
    // The repeated word in the id is right: the folder and the prefab have the same name, so
    // ADSplash/ADSplash.prefab gives adsplash_adsplash_prefab. The launch screen and several
    // pop-ups below repeat theirs for the same reason.
    static inline const AssetAddress ADSplash{
        "local/prefab_adsplash_adsplash_prefab",
        "Assets/AssetBundles/Local/prefab/ADSplash/ADSplash.prefab"};
    // The three prefabs of the FlyObjectsPanel folder each have a bundle of their own, so the
    // folder name in an id doesn't mean that the folder is packed together.
    static inline const AssetAddress CoinPanel{
        "local/prefab_flyobjectspanel_coinpanel_prefab",
        "Assets/AssetBundles/Local/prefab/FlyObjectsPanel/CoinPanel.prefab"};
    static inline const AssetAddress FlyObjectsPanel{
        "local/prefab_flyobjectspanel_flyobjectspanel_prefab",
        "Assets/AssetBundles/Local/prefab/FlyObjectsPanel/FlyObjectsPanel.prefab"};
    static inline const AssetAddress RewardPanel{
        "local/prefab_flyobjectspanel_rewardpanel_prefab",
        "Assets/AssetBundles/Local/prefab/FlyObjectsPanel/RewardPanel.prefab"};
    static inline const AssetAddress CoverMask{
        "local/prefab_gameplay_coreplay_covermask_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/CorePlay/CoverMask.prefab"};
    static inline const AssetAddress DeliverBag{
        "local/prefab_gameplay_coreplay_deliverbag_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/CorePlay/DeliverBag.prefab"};
    // This is the visual prefab; UncoverSound and UncoverChecked further down are audio clips from
    // another folder.
    static inline const AssetAddress UncoverEffect{
        "local/prefab_gameplay_coreplay_uncovereffect_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/CorePlay/UncoverEffect.prefab"};
    // The file name starts with a small g while the constant starts with a capital. The path keeps
    // the file's spelling, so don't derive one from the other.
    static inline const AssetAddress GouCha{
        "local/prefab_gameplay_guide_goucha_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/Guide/gouCha.prefab"};
    static inline const AssetAddress GuideArrow{
        "local/prefab_gameplay_guide_guidearrow_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/Guide/GuideArrow.prefab"};
    // The bundle is the core-play page's, although the prefab lies in the Guide folder beside
    // gouCha and GuideArrow, which have their own. Following the folder pattern would give an id
    // that isn't the one used here.
    static inline const AssetAddress Hand{
        "local/prefab_gameplay_pagecoreplay_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/Guide/Hand.prefab"};
    // The member shares its name with the page class game::PageCorePlay. Outside this class the
    // qualified names keep them apart, as in AddressLocal::PageCorePlay.bundleId; inside it, the
    // bare name means this address.
    static inline const AssetAddress PageCorePlay{
        "local/prefab_gameplay_pagecoreplay_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/PageCorePlay.prefab"};
    static inline const AssetAddress PopGetProp{
        "local/prefab_gameplay_popgetprop_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/PopGetProp.prefab"};
    // The four WaterBottleOn clips are packed by folder, so their shared id ends in anim with no
    // file name or extension.
    static inline const AssetAddress WaterBottleOn1{
        "local/prefab_gameplay_watercoreplay_anim",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/WaterBottleOn1.anim"};
    static inline const AssetAddress WaterBottleOn2{
        "local/prefab_gameplay_watercoreplay_anim",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/WaterBottleOn2.anim"};
    static inline const AssetAddress WaterBottleOn3{
        "local/prefab_gameplay_watercoreplay_anim",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/WaterBottleOn3.anim"};
    static inline const AssetAddress WaterBottleOn4{
        "local/prefab_gameplay_watercoreplay_anim",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/WaterBottleOn4.anim"};
    // Eleven prefabs, from here to WaterRisingEffectNarrowSmall, share the Effect folder's bundle.
    // An effect added to that bundle repeats this id and differs only in its path.
    static inline const AssetAddress BottleGlowNew{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/BottleGlowNew.prefab"};
    // The path is two adjacent literals that the compiler joins into one string. The slash ending
    // the first piece is the separator before the file name; without it the path would read
    // EffectWaterBottleCompleteBig.prefab.
    static inline const AssetAddress WaterBottleCompleteBig{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/"
        "WaterBottleCompleteBig.prefab"};
    static inline const AssetAddress WaterBottleCompleteLong{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/"
        "WaterBottleCompleteLong.prefab"};
    static inline const AssetAddress WaterBottleCompleteNew{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/"
        "WaterBottleCompleteNew.prefab"};
    static inline const AssetAddress WaterCap1{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/WaterCap1.prefab"};
    static inline const AssetAddress WaterCap2{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/WaterCap2.prefab"};
    static inline const AssetAddress WaterCap3{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/WaterCap3.prefab"};
    static inline const AssetAddress WaterCap4{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/WaterCap4.prefab"};
    static inline const AssetAddress WaterRisingEffect{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/waterRisingEffect.prefab"};
    // The constant drops the underscores that the file name has, and the file starts with a small
    // w: waterRisingEffect_Narrow_Big.prefab.
    static inline const AssetAddress WaterRisingEffectNarrowBig{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/"
        "waterRisingEffect_Narrow_Big.prefab"};
    static inline const AssetAddress WaterRisingEffectNarrowSmall{
        "local/prefab_gameplay_watercoreplay_effect",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/"
        "waterRisingEffect_Narrow_Small.prefab"};
    static inline const AssetAddress FlowingWater{
        "local/prefab_gameplay_watercoreplay_flowingwater_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/flowingWater.prefab"};
    static inline const AssetAddress Water{
        "local/prefab_gameplay_watercoreplay_water_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/water.prefab"};
    // The plain bottle and the AD bottle after it are separate prefabs in separate bundles, so one
    // can't stand in for the other's id.
    static inline const AssetAddress WaterBottle{
        "local/prefab_gameplay_watercoreplay_waterbottle_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/WaterBottle.prefab"};
    static inline const AssetAddress WaterBottleAD{
        "local/prefab_gameplay_watercoreplay_waterbottlead_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/WaterBottleAD.prefab"};
    // Packed in the bundle named after waterElipseGroup, not in one of its own, so both entries
    // carry the same id. The spelling "Elipse" is part of the paths and ids and has to stay as it
    // is.
    static inline const AssetAddress WaterElipse{
        "local/prefab_gameplay_watercoreplay_waterelipsegroup_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/waterElipse.prefab"};
    static inline const AssetAddress WaterElipseGroup{
        "local/prefab_gameplay_watercoreplay_waterelipsegroup_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/waterElipseGroup.prefab"};
    static inline const AssetAddress WaterQusMark{
        "local/prefab_gameplay_watercoreplay_waterqusmark_prefab",
        "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/waterQusMark.prefab"};
    static inline const AssetAddress LaunchScreen{
        "local/prefab_launchscreen_launchscreen_prefab",
        "Assets/AssetBundles/Local/prefab/LaunchScreen/LaunchScreen.prefab"};
    static inline const AssetAddress PopFeedback{
        "local/prefab_pageabout_popfeedback_prefab",
        "Assets/AssetBundles/Local/prefab/PageAbout/PopFeedback.prefab"};
    static inline const AssetAddress PopUserRight{
        "local/prefab_pageabout_popuserright_prefab",
        "Assets/AssetBundles/Local/prefab/PageAbout/PopUserRight.prefab"};
    // The list item and the PopLanguage prefab share a folder but not a bundle.
    static inline const AssetAddress CtrLangItem{
        "local/prefab_pagelanguage_ctrlangitem_prefab",
        "Assets/AssetBundles/Local/prefab/PageLanguage/CtrLangItem.prefab"};
    static inline const AssetAddress PopLanguage{
        "local/prefab_pagelanguage_poplanguage_prefab",
        "Assets/AssetBundles/Local/prefab/PageLanguage/PopLanguage.prefab"};
    static inline const AssetAddress PopExitGame{
        "local/prefab_popexitgame_popexitgame_prefab",
        "Assets/AssetBundles/Local/prefab/PopExitGame/PopExitGame.prefab"};
    static inline const AssetAddress PopCommonReward{
        "local/prefab_popcommonreward_popcommonreward_prefab",
        "Assets/AssetBundles/Local/prefab/PopCommonReward/PopCommonReward.prefab"};
    static inline const AssetAddress PopMenu{
        "local/prefab_popmenu_popmenu_prefab",
        "Assets/AssetBundles/Local/prefab/PopMenu/PopMenu.prefab"};
    static inline const AssetAddress PopNotif{
        "local/prefab_popnotif_popnotif_prefab",
        "Assets/AssetBundles/Local/prefab/PopNotif/PopNotif.prefab"};
    static inline const AssetAddress PopRate{
        "local/prefab_poprate_poprate_prefab",
        "Assets/AssetBundles/Local/prefab/PopRate/PopRate.prefab"};
    // The id begins with settlement because it follows the folder, not the Pop prefix of the
    // prefab's name.
    static inline const AssetAddress PopWinNext{
        "local/prefab_settlement_popwinnext_prefab",
        "Assets/AssetBundles/Local/prefab/Settlement/PopWinNext.prefab"};
    // Also the name of the class game::Toast, so qualify it where both are in view. The file
    // itself is spelled in lower case, toast.prefab.
    static inline const AssetAddress Toast{"local/prefab_uiroot_toast_prefab",
                                           "Assets/AssetBundles/Local/prefab/UIRoot/toast.prefab"};
    // Despite its name this is an Ogg sound, not an animation. It shares the common_level bundle
    // with the tube-complete sound.
    static inline const AssetAddress GameOpenAni{
        "local/sound_common_level",
        "Assets/AssetBundles/Local/sound/common_level/game_open_ani.ogg"};
    static inline const AssetAddress TubeCompleteEffect{
        "local/sound_common_level",
        "Assets/AssetBundles/Local/sound/common_level/tube_complete_effect.ogg"};
    // Unlike the common_level sounds, each clip in the deliver folder has its own bundle, and the
    // id therefore includes the file name and ogg.
    static inline const AssetAddress BagOpened{
        "local/sound_deliver_bag_opened_ogg",
        "Assets/AssetBundles/Local/sound/deliver/bag_opened.ogg"};
    static inline const AssetAddress BottlePacked{
        "local/sound_deliver_bottle_packed_ogg",
        "Assets/AssetBundles/Local/sound/deliver/bottle_packed.ogg"};
    static inline const AssetAddress UncoverChecked{
        "local/sound_deliver_uncover_checked_ogg",
        "Assets/AssetBundles/Local/sound/deliver/uncover_checked.ogg"};
    static inline const AssetAddress UncoverSound{
        "local/sound_deliver_uncover_sound_ogg",
        "Assets/AssetBundles/Local/sound/deliver/uncover_sound.ogg"};
    // Six pour clips, numbered 1 to 3 with an a and a b form, share one folder bundle. The
    // constant keeps only the end of the file name: au_coreplay_pour_1a.ogg becomes Pour1a.
    static inline const AssetAddress Pour1a{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_1a.ogg"};
    static inline const AssetAddress Pour1b{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_1b.ogg"};
    static inline const AssetAddress Pour2a{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_2a.ogg"};
    static inline const AssetAddress Pour2b{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_2b.ogg"};
    static inline const AssetAddress Pour3a{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_3a.ogg"};
    static inline const AssetAddress Pour3b{
        "local/sound_pour_water_shorttube",
        "Assets/AssetBundles/Local/sound/pour_water_shorttube/au_coreplay_pour_3b.ogg"};
    // Music and interface sounds share this bundle, seven entries in all. The folder is UI in the
    // path but ui in the id.
    static inline const AssetAddress BGM{"local/sound_ui",
                                         "Assets/AssetBundles/Local/sound/UI/BGM.ogg"};
    // The bundle mixes WAV and Ogg files, so the extension has to be checked per clip: this one is
    // .wav while BGM is .ogg.
    static inline const AssetAddress FlyCoin{"local/sound_ui",
                                             "Assets/AssetBundles/Local/sound/UI/fly_coin.wav"};
    static inline const AssetAddress OpenGiftboxRewards{
        "local/sound_ui", "Assets/AssetBundles/Local/sound/UI/open_giftbox_rewards.ogg"};
    static inline const AssetAddress OpenLevelChestRewards{
        "local/sound_ui", "Assets/AssetBundles/Local/sound/UI/open_level_chest_rewards.ogg"};
    static inline const AssetAddress Result{"local/sound_ui",
                                            "Assets/AssetBundles/Local/sound/UI/result.wav"};
    static inline const AssetAddress RewardFadeOut{
        "local/sound_ui", "Assets/AssetBundles/Local/sound/UI/reward_fade_out.wav"};
    static inline const AssetAddress UIClick{"local/sound_ui",
                                             "Assets/AssetBundles/Local/sound/UI/UI_click.wav"};
    // The three water_level sounds share a folder bundle; the caps and bottles they are named
    // after are prefabs under other ids.
    static inline const AssetAddress WaterCapAppearDown{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_cap_appear_down.ogg"};
    static inline const AssetAddress WaterClickTubeDown{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_click_tube_down.ogg"};
    static inline const AssetAddress WaterClickTubeUp{
        "local/sound_water_level",
        "Assets/AssetBundles/Local/sound/water_level/water_click_tube_up.ogg"};
    // Another id that doesn't follow from the path: the sprite lies in sprite/Common, yet its
    // bundle is abcluster_1_1.
    static inline const AssetAddress Pixel4{"local/abcluster_1_1",
                                            "Assets/AssetBundles/Local/sprite/Common/pixel4.png"};
    // Both coin sprites come from the FlyCoins folder's bundle, while the CoinPanel prefab has a
    // bundle of its own.
    static inline const AssetAddress Coin001{
        "local/sprite_flycoins", "Assets/AssetBundles/Local/sprite/FlyCoins/Coin001.png"};
    static inline const AssetAddress Coin002{
        "local/sprite_flycoins", "Assets/AssetBundles/Local/sprite/FlyCoins/Coin002.png"};

    // Every address above, in table order.
    static const std::vector<const AssetAddress*>& All();
};

}  // namespace game
