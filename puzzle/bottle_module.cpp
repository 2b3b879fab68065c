/*
 * Serves the sprites, shapes, sizes and effect settings of bottle kinds, mostly out of
 * downloadable bundles. The bundle getters first resolve the kind: a bundle that is present is
 * used, otherwise its download is requested and the standard kind stands in. Shapes, sizes,
 * surfaces and reflections are cached under the kind really served, and a finished download
 * releases the old bundle and clears that kind's entries, so the next call reads the new copy.
 * Effect and cap settings come from the configuration list instead, with a fallback id and then a
 * built-in item.
 */
#include "puzzle/bottle_module.h"

#include "bundles/address_local.h"
#include "bundles/download_manager.h"
#include "bundles/res_manager.h"
#include "framework/localization_manager.h"
#include "puzzle/json_fields.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_game.h"

namespace game {
namespace {

constexpr const char* kEffectFolder =
    "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Effect/";
constexpr const char* kAnimFolder = "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/";
// CalcWaterSurface takes its angle in radians and hands degrees to the shape; 1.5708 becomes about
// 90.
constexpr float kRadToDeg = 180.0f / 3.1415927f;

// The last resort when the configuration has neither the wanted id nor the fallback. Fields not
// set here keep the defaults of BottleItem.
BottleItem MakeDefaultItem() {
    BottleItem item;
    item.id = 104;
    item.ad_location = 0;
    item.cap_tiers = 51;
    item.cap_id = 2;
    item.cap_center_x = 0;
    item.cap_center_y = -0.3889999f;
    item.effect_id = 2;
    item.pixel_acc_out = 9.5f;
    item.pixel_acc_in = 3.4f;
    return item;
}

}  // namespace

void to_json(engine::Json& j, const BottleItem& r) {
    j = engine::Json::object();
    j["id"] = r.id;
    j["unlock_type"] = static_cast<int>(r.unlock_type);
    j["unlock_value"] = r.unlock_value;
    j["level_limit"] = r.level_limit;
    j["cap_tiers"] = r.cap_tiers;
    j["ad_location"] = r.ad_location;
    j["cap_id"] = r.cap_id;
    j["cap_center_x"] = FloatToJson(r.cap_center_x);
    j["cap_center_y"] = FloatToJson(r.cap_center_y);
    j["effect_id"] = r.effect_id;
    j["pixel_acc_out"] = FloatToJson(r.pixel_acc_out);
    j["pixel_acc_in"] = FloatToJson(r.pixel_acc_in);
}

void from_json(const engine::Json& j, BottleItem& r) {
    // BagConfigManagerBase::LoadText catches what is thrown here for each record, so one bad
    // record is logged and skipped while the rest still load.
    if (!j.is_object())
        throw JsonParseError("bottle item is not an object");
    // The id is the one strict field, because records are looked up by it: a missing id, a string
    // "12" or a fraction rejects the record, while other missing fields take defaults.
    auto id = j.find("id");
    if (id == j.end() || !id->is_number_integer())
        throw JsonParseError("bottle item without id");
    r = BottleItem();
    r.id = engine::json_get(j, "id", 0);
    // A missing unlock type reads as 1, which is Coin.
    r.unlock_type = static_cast<UnlockType>(engine::json_get(j, "unlock_type", 1));
    r.unlock_value = engine::json_get(j, "unlock_value", 0);
    r.level_limit = engine::json_get(j, "level_limit", 0);
    r.cap_tiers = engine::json_get(j, "cap_tiers", 0);
    r.ad_location = engine::json_get(j, "ad_location", 0);
    r.cap_id = engine::json_get(j, "cap_id", 0);
    r.cap_center_x = engine::json_get(j, "cap_center_x", 0.0f);
    r.cap_center_y = engine::json_get(j, "cap_center_y", 0.0f);
    r.effect_id = engine::json_get(j, "effect_id", 0);
    r.pixel_acc_out = engine::json_get(j, "pixel_acc_out", 0.0f);
    r.pixel_acc_in = engine::json_get(j, "pixel_acc_in", 0.0f);
}

const BottleItem& BottleConfigManager::DefaultItem() {
    static const BottleItem item = MakeDefaultItem();
    return item;
}

// Tries id, then fallbackId, then the built-in item, so callers need no null check. The reference
// may point into the loaded list, so do not keep it across another Load, which rebuilds that list.
const BottleItem& BottleConfigManager::GetItem(int id, int fallbackId) {
    if (const BottleItem* item = Find(id, fallbackId))
        return *item;
    DebugTool::LogErrorFormat(DebugTag::GamePlay, "BottleConfig has neither {0} nor {1}", id,
                              fallbackId);
    return DefaultItem();
}

BottleModule::~BottleModule() {
    // A negative number means that no listener is registered.
    if (winListener >= 0)
        WaterGame::RemoveGameWinListener(winListener);
}

// Order matters: the save is loaded, then Restore builds the unlocked set from its text, and only
// then is the current kind overwritten.
void BottleModule::Init() {
    BagModuleBase::Init();
    configList = BottleConfigManager::Load(AddressLocal::BottleConfig);
    save = LoadSaveData<BagSaveData>(kSaveKey, "BagSaveData");
    // The standard kind joins the set here, so it is unlocked even when the saved text is empty.
    save.Restore(kStandardKind);
    save.curId = kStandardKind;  // the standard bottle is always the current one
    material = ResManager::LoadAsset(AddressLocal::SpriteBottleMat, BundleAssetType::Material);
    // Init may run again on the same module; dropping the earlier listener first keeps a single
    // one registered.
    if (winListener >= 0)
        WaterGame::RemoveGameWinListener(winListener);
    winListener = WaterGame::AddGameWinListener([](WaterGame&) {});
}

void BottleModule::Save() {
    // The JSON carries the text in owned and not the set, so without this step ids unlocked since
    // the load would be lost.
    save.Pack();
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(save));
}

// Returns the kind really served beside the bundle, because the caches are keyed by it. If kind
// 105 is absent, the standard shape is filed under the standard kind, and once 105 arrives its own
// lookup misses and loads the right data. The standard kind has no further fallback: its own
// bundle name is returned even when it is absent.
BottleModule::Resolved BottleModule::Resolve(int kind, bool log) {
    const std::string bundle = MainBundle(kind);
    if (DownloadManager::ExistBundle(bundle, true))
        return {bundle, kind};
    if (log)
        DebugTool::LogError(DebugTag::GamePlay,
                            "PZ Not Downloaded But Still Load:" + std::to_string(kind));
    // Every miss comes through here, even from getters called often; the pending set in
    // PreparePuzzle keeps that to one request.
    PreparePuzzle(kind, true);
    return {MainBundle(kStandardKind), kStandardKind};
}

std::string BottleModule::ResolvePuzzleBundle(int kind, bool log) {
    return Resolve(kind, log).bundle;
}

// Asks for the bundle of a kind unless it is current or already pending. Success and failure both
// clear the pending mark, so a failed download is tried again at the next miss.
void BottleModule::PreparePuzzle(int kind, bool highPriority) {
    const std::string bundle = MainBundle(kind);
    if (DownloadManager::ExistBundleCurrent(bundle) || pendingPuzzles.contains(bundle))
        return;
    pendingPuzzles.insert(bundle);
    // The callbacks use this, which may be gone when they run, so each checks the flag before it
    // touches a member.
    std::weak_ptr<bool> alive = alive_;
    DownloadManager::DownloadInMemory(
        bundle, highPriority,
        [this, alive, kind](const std::string& id) {
            if (alive.expired() || !*alive.lock())
                return;
            pendingPuzzles.erase(id);
            ResManager::ReleaseBundle(id);  // the next load reads the new copy
            ForgetKind(kind);
        },
        [this, alive](const std::string& id) {
            if (alive.expired() || !*alive.lock())
                return;
            pendingPuzzles.erase(id);
        });
}

// The four caches are filled from the same bundle and must be cleared together, or a new size
// could be paired with an old shape. Erasing also ends references handed out by GetBottleShape.
void BottleModule::ForgetKind(int kind) {
    sizeCache.erase(kind);
    shapeCache.erase(kind);
    surfaceCache.erase(kind);
    reflectionCache.erase(kind);
}

BottleSprite BottleModule::Sprite(const std::string& bundle, const std::string& name) const {
    return ResManager::LoadSpriteByName(bundle, name);
}

// The only getter that has a missing bundle logged; the others resolve silently, so one missing
// kind does not fill the log.
BottleKindSprites BottleModule::GetSpriteSet(int kind) {
    const std::string bundle = ResolvePuzzleBundle(kind, true);
    BottleKindSprites set;
    set.border = Sprite(bundle, "border.png");
    set.back = Sprite(bundle, "pingkou_hou.png");
    set.mask = Sprite(bundle, "mask.png");
    set.cap = Sprite(bundle, "pinggai.png");
    // Kinds 102 and 104 have a picture of their own here; the rest reuse the one already loaded
    // into back.
    set.circleBack =
        Sprite(bundle, kind == 104 || kind == 102 ? "quanquan_hou.png" : "pingkou_hou.png");
    set.circleFront = Sprite(bundle, "quanquan_qian.png");
    return set;
}

BottleSprite BottleModule::GetExtraSprite(int kind) {
    return Sprite(ResolvePuzzleBundle(kind, false), "pinggai2.png");
}

BottleSprite BottleModule::GetBottomSprite(int kind) {
    return Sprite(ResolvePuzzleBundle(kind, false), "pingdi.png");
}

BottleKindStandardSprites BottleModule::GetStandardSprites() {
    return {GetSpriteSet(kStandardKind), GetExtraSprite(kStandardKind),
            GetBottomSprite(kStandardKind)};
}

BottleKindSprites BottleModule::GetLongSprites() {
    return GetSpriteSet(101);
}

BottleKindSpecialSprites BottleModule::GetSpecialSprites(int kind) {
    return {GetSpriteSet(kind), GetExtraSprite(kind)};
}

// The result can be empty even after the log line, so callers have to test it.
BottleSprite BottleModule::GetCapSprite(int kind) {
    BottleSprite sprite = Sprite(ResolvePuzzleBundle(kind, false), "pinggai_0.png");
    if (!sprite)
        DebugTool::LogErrorFormat(DebugTag::Theme, "ResManager : {0} is null", "pinggai_0.png");
    return sprite;
}

BundleAsset BottleModule::GetShapeAsset(int kind) {
    return ResManager::LoadAssetByName(ResolvePuzzleBundle(kind, false), "shape.txt",
                                       BundleAssetType::Text);
}

BundleAsset BottleModule::GetSizeAsset(int kind) {
    return ResManager::LoadAssetByName(ResolvePuzzleBundle(kind, false), "bottle.json",
                                       BundleAssetType::Text);
}

// The reference points into shapeCache and is good only until ForgetKind erases the kind, so use
// it at once, as the water methods below do, and do not store it.
const BottleShape& BottleModule::GetBottleShape(int kind) {
    const Resolved resolved = Resolve(kind, false);
    auto it = shapeCache.find(resolved.kind);
    if (it != shapeCache.end())
        return it->second;
    const BundleAsset asset =
        ResManager::LoadAssetByName(resolved.bundle, "shape.txt", BundleAssetType::Text);
    if (!asset)
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "shape.txt missing in {0}", resolved.bundle);
    // The shape is cached even when its asset is missing, so the error is logged once and not at
    // each call; only ForgetKind leads to another read.
    return shapeCache.emplace(resolved.kind, BottleShape(asset.text())).first->second;
}

// A missing or unreadable bottle.json gives a default BottleSize. That default is cached too, so
// the text is not parsed again until the kind is forgotten.
BottleSize BottleModule::GetBottleSize(int kind) {
    const Resolved resolved = Resolve(kind, false);
    auto it = sizeCache.find(resolved.kind);
    if (it != sizeCache.end())
        return it->second;
    const BundleAsset asset =
        ResManager::LoadAssetByName(resolved.bundle, "bottle.json", BundleAssetType::Text);
    BottleSize size;
    // Reading can fail in two ways, an empty result or an exception; both are logged and leave
    // size at its defaults, so neither reaches the caller.
    try {
        if (auto read = JsonUtil::FromJson<BottleSize>(asset.text()))
            size = *read;
        else
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "bottle.json missing in {0}",
                                      resolved.bundle);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "bottle.json of {0}: {1}", resolved.bundle,
                                  e.what());
    }
    return sizeCache.emplace(resolved.kind, size).first->second;
}

// The shape is picked by size.bottleID and not by a separate kind, so the size passed in must
// carry the id of the bottle being drawn.
WaterRegions BottleModule::GetWaterRegions(const BottleSize& size, engine::Vec2 pivot, float top,
                                           float level) {
    return GetBottleShape(size.bottleID).GetWaterRegions(size, pivot, top, level);
}

WaterSurface BottleModule::CalcWaterSurface(const BottleSize& size, engine::Vec2 pivot, float angle,
                                            float top, float level, bool usePivotEnd) {
    return GetBottleShape(size.bottleID)
        .CalcWaterSurface(size, pivot, angle * kRadToDeg, top, level, usePivotEnd);
}

int BottleModule::GetTopMarginRow(const BottleSize& size) {
    return GetBottleShape(size.bottleID).GetTopMarginRow();
}

BottleSprite BottleModule::SurfaceSprite(int key) {
    // Key 0 (a normal mode) names no kind: it reads the standard kind's bundle
    // without asking for a bundle "pz0" that no manifest lists.
    const Resolved resolved = Resolve(key == 0 ? kStandardKind : key, false);
    auto it = surfaceCache.find(resolved.kind);
    if (it != surfaceCache.end())
        return it->second;
    BottleSprite sprite = Sprite(resolved.bundle, "shuimian.png");
    // A kind without its own surface picture takes the one from the shared surface bundle. The
    // outcome is cached either way, even if both are missing.
    if (!sprite)
        sprite = Sprite(kSurfaceBundle, "shuimian.png");
    return surfaceCache.emplace(resolved.kind, sprite).first->second;
}

// Unlike the surface there is no shared picture to fall back on. An empty result is cached as
// well, so a bundle without a reflection is asked only once.
BottleSprite BottleModule::ReflectionSprite(int kind) {
    const Resolved resolved = Resolve(kind, false);
    auto it = reflectionCache.find(resolved.kind);
    if (it != reflectionCache.end())
        return it->second;
    return reflectionCache.emplace(resolved.kind, Sprite(resolved.bundle, "shuimian1.png"))
        .first->second;
}

// Special layout modes choose the kind by board position; other modes pass key 0, which
// SurfaceSprite turns into the standard kind.
BottleSprite BottleModule::GetSurfaceSprite(GamePlayMode mode, int boardIndex) {
    const int key = GamePlayConst::IsSpecialLayoutMode(mode)
                        ? GamePlayConst::GetPuzzleShapeId(mode, boardIndex)
                        : 0;
    return SurfaceSprite(key);
}

BottleSprite BottleModule::GetReflectionSprite(GamePlayMode mode, int boardIndex) {
    // Modes without a special layout get no reflection from this method;
    // GetStandardReflectionSprite is the way to the standard one.
    if (!GamePlayConst::IsSpecialLayoutMode(mode))
        return std::nullopt;
    return ReflectionSprite(GamePlayConst::GetPuzzleShapeId(mode, boardIndex));
}

BottleSprite BottleModule::GetStandardSurfaceSprite() {
    return SurfaceSprite(kStandardKind);
}

BottleSprite BottleModule::GetStandardReflectionSprite() {
    return ReflectionSprite(kStandardKind);
}

// Special puzzles get effect 4 without a look at the configuration. For other kinds the configured
// cap id is used only if capEffectIds lists it; otherwise it is logged and effect 1 is used.
int BottleModule::GetCapEffectId(int kind) const {
    if (IsSpecialPuzzle(kind))
        return 4;
    const int capId = BottleConfigManager::GetItem(kind, 1).cap_id;
    if (capEffectIds.contains(capId))
        return capId;
    DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetCapEffectId Error capId:{0}", capId);
    return 1;
}

// Shares the rule for special puzzles with GetCapEffectId, but returns the configured effect id
// without checking it against a list.
int BottleModule::GetEffectId(int kind) const {
    if (IsSpecialPuzzle(kind))
        return 4;
    return BottleConfigManager::GetItem(kind, 1).effect_id;
}

// Folds the configured effects into two groups: 2 and 3 give 2, everything else gives 1. Special
// puzzles are not singled out here, so their result also comes from the configuration or its
// fallbacks.
int BottleModule::GetEffectKind(int kind) const {
    const int effect = BottleConfigManager::GetItem(kind, 1).effect_id;
    return effect == 2 || effect == 3 ? 2 : 1;
}

// A kind missing from the configuration takes the centre of item 1, or of the built-in item if
// that is missing too.
engine::Vec2 BottleModule::GetCapCenter(int kind) const {
    const BottleItem& item = BottleConfigManager::GetItem(kind, 1);
    return {item.cap_center_x, item.cap_center_y};
}

float BottleModule::GetPixelAccIn(int kind) const {
    return BottleConfigManager::GetItem(kind, 1).pixel_acc_in;
}

float BottleModule::GetPixelAccOut(int kind) const {
    return BottleConfigManager::GetItem(kind, 1).pixel_acc_out;
}

bool BottleModule::IsSpecialPuzzle(int kind) {
    return SpecialLayoutConfigManger::IsSpecialResPuzzle(kind);
}

// For n = 4 the asset name ends in "WaterCap4.prefab"; the number has to match an existing prefab,
// as nothing here checks it.
BundleAsset BottleModule::GetCapEffectTemplate(int n) const {
    return ResManager::LoadAssetByName(
        kEffectBundle, std::string(kEffectFolder) + "WaterCap" + std::to_string(n) + ".prefab",
        BundleAssetType::Template);
}

// Takes the bare clip name; the folder and the ".anim" ending are added here.
BundleAsset BottleModule::GetAnimationClip(const std::string& name) const {
    return ResManager::LoadAssetByName(kAnimBundle, std::string(kAnimFolder) + name + ".anim",
                                       BundleAssetType::AnimationClip);
}

void BottleConfigTest::AutoSave() {
    DebugTool::LogWarning(DebugTag::GamePlay, "AutoSave");
}

// Only list is carried over to the new component.
std::unique_ptr<engine::Component> BottleConfigTest::clone() const {
    auto copy = std::make_unique<BottleConfigTest>();
    copy->list = list;
    return copy;
}

// Takes a snapshot of the settings in force. Palette, audio and vibration come from the caller,
// while bottle and language are read from their modules, so the bottle module must be available.
// Background and Top are not set and keep their defaults.
LevelSettingInfo LevelSettingInfo::Capture(int palette, bool audio, bool vibration) {
    LevelSettingInfo info;
    info.Bottle = PuzzleModules::Bottle().GetCurrentId();
    info.Palette = palette;
    info.Audio = audio;
    info.Vibration = vibration;
    // Stored as the number of the enum value, so renumbering the languages would change the
    // meaning of records already written.
    info.Language = static_cast<int>(LocalizationManager::CurLanguage());
    return info;
}

void to_json(engine::Json& j, const LevelSettingInfo& r) {
    j = engine::Json::object();
    j["Background"] = r.Background;
    j["Bottle"] = r.Bottle;
    j["Palette"] = r.Palette;
    j["Audio"] = r.Audio;
    j["Vibration"] = r.Vibration;
    j["Top"] = r.Top;
    j["Language"] = r.Language;
}

}  // namespace game
