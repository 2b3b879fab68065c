#pragma once
// The bottle kinds (puzzle ids): each kind's sprites, size record and shape live
// in the bundle "remote/pathbottle/pz" + kind. BottleModule serves them to the
// play controller and the bottle views, falls back to the standard kind 104
// while a kind is not downloaded (and starts its download), and stores the
// player's bottle choice. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/sprite.h"
#include "framework/delegate.h"
#include "puzzle/bag_module_base.h"
#include "puzzle/bottle_shape.h"
#include "puzzle/game_modes.h"

namespace game {

// One row of "BottleConfig.json".
struct BottleItem final : IBagItemData {
    int id = 0;
    UnlockType unlock_type = UnlockType::Coin;
    int unlock_value = 0;
    int level_limit = 0;
    int cap_tiers = 0;
    int ad_location = 0;
    int cap_id = 0;  // cap effect id
    float cap_center_x = 0;
    float cap_center_y = 0;
    int effect_id = 0;
    float pixel_acc_out = 0;
    float pixel_acc_in = 0;

    int ID() const override { return id; }
    UnlockType Unlock_type() const override { return unlock_type; }
    int Unlock_value() const override { return unlock_value; }
    int Level_limit() const override { return level_limit; }
};
void to_json(engine::Json& j, const BottleItem& r);
void from_json(const engine::Json& j, BottleItem& r);

class BottleConfigManager : public BagConfigManagerBase<BottleItem> {
public:
    // The record of id, else that of fallbackId; when neither exists (a
    // configuration without its fallback record) the built-in default, logged.
    static const BottleItem& GetItem(int id, int fallbackId);
    static const BottleItem& DefaultItem();
};

using BottleSprite = std::optional<engine::Sprite>;

// The six sprites of a kind, in the order the bottle view takes them.
struct BottleKindSprites {
    BottleSprite border;
    BottleSprite back;  // "pingkou_hou.png"
    BottleSprite mask;
    BottleSprite cap;
    BottleSprite circleBack;
    BottleSprite circleFront;
};

struct BottleKindStandardSprites {
    BottleKindSprites set;
    BottleSprite extra;   // "pinggai2.png", the cap's front
    BottleSprite bottom;  // "pingdi.png"
};

struct BottleKindSpecialSprites {
    BottleKindSprites set;
    BottleSprite extra;
};

class BottleModule : public BagModuleBase {
public:
    static constexpr std::string_view kSaveKey = "BottleModuleKey";
    static constexpr int kStandardKind = 104;
    static constexpr const char* kSurfaceBundle = "local/sprite_shuimian";
    static constexpr const char* kEffectBundle = "local/prefab_gameplay_watercoreplay_effect";
    static constexpr const char* kAnimBundle = "local/prefab_gameplay_watercoreplay_anim";

    ~BottleModule() override;

    void Init() override;
    void Save() override;

    std::string GetThumbPrefix() const override { return "remote/pathbottlethumb/pz"; }
    std::string GetMainPrefix() const override { return "remote/pathbottle/pz"; }
    int GetCurrentId() const override { return save.curId; }
    bool IsUnlocked(int) const override { return true; }
    void UnlockItem(int) override {}

    // The kind's bundle when it is downloaded in any version, else (logged when
    // log is set) the standard kind's, with the kind's download started.
    std::string ResolvePuzzleBundle(int kind, bool log);
    void PreparePuzzle(int kind, bool highPriority);
    bool IsPending(int kind) const { return pendingPuzzles.contains(MainBundle(kind)); }

    BottleKindSprites GetSpriteSet(int kind);
    BottleSprite GetExtraSprite(int kind);
    BottleSprite GetBottomSprite(int kind);
    BottleKindStandardSprites GetStandardSprites();
    BottleKindSprites GetLongSprites();
    BottleKindSpecialSprites GetSpecialSprites(int kind);
    BottleSprite GetCapSprite(int kind);
    BundleAsset GetShapeAsset(int kind);
    BundleAsset GetSizeAsset(int kind);

    // Valid until the kind's next download arrives (its entry is read anew then).
    const BottleShape& GetBottleShape(int kind);
    BottleSize GetBottleSize(int kind);
    BottleSize GetLongBottleSize() { return GetBottleSize(102); }
    WaterRegions GetWaterRegions(const BottleSize& size, engine::Vec2 pivot, float top,
                                 float level);
    // angle in radians.
    WaterSurface CalcWaterSurface(const BottleSize& size, engine::Vec2 pivot, float angle,
                                  float top, float level, bool usePivotEnd);
    int GetTopMarginRow(const BottleSize& size);

    BottleSprite GetSurfaceSprite(GamePlayMode mode, int boardIndex);
    BottleSprite GetReflectionSprite(GamePlayMode mode, int boardIndex);
    BottleSprite GetStandardSurfaceSprite();
    BottleSprite GetStandardReflectionSprite();

    int GetCapEffectId(int kind) const;
    int GetEffectId(int kind) const;
    int GetEffectKind(int kind) const;
    engine::Vec2 GetCapCenter(int kind) const;
    float GetPixelAccIn(int kind) const;
    float GetPixelAccOut(int kind) const;
    static bool IsSpecialPuzzle(int kind);
    bool IsListedKind(int kind) const { return listedKinds.contains(kind); }
    // A style-2 cap of these skins keeps its template's background sprite.
    bool KeepsTemplateCapBg(int skin) const { return IsListedKind(skin); }

    BundleAsset GetCapEffectTemplate(int n) const;
    BundleAsset GetAnimationClip(const std::string& name) const;
    const BundleAsset& GetMaterial() const { return material; }

    void AddSkinChangedListener(const Delegate<int>& listener) { skinChanged.Add(listener); }
    void RemoveSkinChangedListener(const Delegate<int>& listener) { skinChanged.Remove(listener); }

    const BagSaveData& SaveData() const { return save; }

private:
    // The bundle and the kind whose bundle it is (the standard kind on a fallback).
    struct Resolved {
        std::string bundle;
        int kind = 0;
    };
    Resolved Resolve(int kind, bool log);
    BottleSprite Sprite(const std::string& bundle, const std::string& name) const;
    BottleSprite SurfaceSprite(int key);
    BottleSprite ReflectionSprite(int kind);
    // Drops what was cached for a kind whose new copy just arrived.
    void ForgetKind(int kind);

    BagSaveData save;
    BundleAsset material;
    std::vector<BottleItem> configList;
    // Keyed by the kind whose bundle the entry was read from, so a kind still
    // downloading shares the standard kind's entries and gets its own later.
    std::map<int, BottleSize> sizeCache;
    std::map<int, BottleShape> shapeCache;
    std::map<int, BottleSprite> surfaceCache;
    std::map<int, BottleSprite> reflectionCache;
    const std::set<int> capEffectIds{1, 2, 3, 4};
    std::set<std::string> pendingPuzzles;
    const std::set<int> listedKinds{3};
    MulticastEvent<int> skinChanged;
    int winListener = -1;
};

// A scene component holding a list of bottle records for tuning in the editor.
class BottleConfigTest : public engine::Component {
public:
    std::vector<BottleItem> list;

    void SetList(std::vector<BottleItem> items) { list = std::move(items); }
    void AutoSave();

    std::unique_ptr<engine::Component> clone() const override;
};

// The settings snapshot of the level analytics' win event.
struct LevelSettingInfo {
    int Background = 0;
    int Bottle = 0;
    int Palette = 0;
    bool Audio = false;
    bool Vibration = false;
    int Top = 1;
    int Language = 0;

    // Bottle from the bottle module, Language from the localisation manager;
    // the other switches belong to modules above the puzzle.
    static LevelSettingInfo Capture(int palette, bool audio, bool vibration);
};
void to_json(engine::Json& j, const LevelSettingInfo& r);

}  // namespace game
