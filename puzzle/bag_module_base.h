#pragma once
// The shared base of the modules that own downloadable looks (bottle kinds here,
// colour themes in the meta game): the saved choice and unlocked ids, the
// configuration list of the items, and the downloads of their bundles (a main
// bundle and a thumbnail per item, prefix + id in decimal).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bundles/asset_address.h"
#include "bundles/res_manager.h"
#include "engine/json.h"
#include "framework/base_module.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"

namespace game {

enum class UnlockType { Coin = 1, AD = 2, Level = 3 };

// One row of an item configuration.
class IBagItemData {
public:
    virtual ~IBagItemData() = default;
    virtual int ID() const = 0;
    virtual UnlockType Unlock_type() const = 0;
    virtual int Unlock_value() const = 0;
    virtual int Level_limit() const = 0;
};

struct BagSaveData {
    int curId = 0;
    std::string owned;            // unlocked ids joined by ","
    std::set<int> unlockedIdSet;  // rebuilt from owned, not stored

    // Rebuilds the set from owned (pieces that are not whole numbers are skipped)
    // and adds the default id.
    void Restore(int defaultId);
    // owned := the set joined by ",", when the set is not empty.
    void Pack();
    // True when the id was not unlocked yet.
    bool Unlock(int id);
    bool IsUnlocked(int id) const { return unlockedIdSet.contains(id); }
    int GetUnlockedCount() const { return static_cast<int>(unlockedIdSet.size()); }
};
void to_json(engine::Json& j, const BagSaveData& r);
void from_json(const engine::Json& j, BagSaveData& r);

// The configuration of one record type: {"list":[...]}, read once per type.
template <typename T>
class BagConfigManagerBase {
public:
    // Reads the list of the asset; a missing or unreadable asset keeps what was
    // loaded before (logged). Records that do not read are skipped.
    static const std::vector<T>& Load(const AssetAddress& address) {
        const BundleAsset asset = ResManager::LoadAsset(address, BundleAssetType::Text);
        if (!asset) {
            DebugTool::LogErrorFormat(DebugTag::Module, "BagConfig not found:{0}",
                                      address.assetName);
            return GetList();
        }
        LoadText(asset.text());
        return GetList();
    }
    // False (logged) when the text is not {"list":[...]}; the old list stays then.
    static bool LoadText(std::string_view text) {
        engine::Json root;
        try {
            root = engine::Json::parse(text);
        } catch (const std::exception& e) {
            DebugTool::LogError(DebugTag::Module, std::string("BagConfig parse:") + e.what());
            return false;
        }
        auto it = root.is_object() ? root.find("list") : root.end();
        if (!root.is_object() || it == root.end() || !it->is_array()) {
            DebugTool::LogError(DebugTag::Module, "BagConfig parse: no list");
            return false;
        }
        State& s = Get();
        s.list.clear();
        s.byId.clear();
        for (const auto& element : *it) {
            try {
                s.list.push_back(element.template get<T>());
            } catch (const std::exception& e) {
                DebugTool::LogError(DebugTag::Module, std::string("BagConfig record:") + e.what());
            }
        }
        for (size_t k = 0; k < s.list.size(); ++k)
            s.byId.try_emplace(s.list[k].ID(), k);  // the first record of an id wins
        return true;
    }
    // The record of id, else that of the fallback id, else nullptr.
    static const T* Find(int id, int fallbackId) {
        const State& s = Get();
        auto it = s.byId.find(id);
        if (it == s.byId.end())
            it = s.byId.find(fallbackId);
        return it == s.byId.end() ? nullptr : &s.list[it->second];
    }
    static bool Contains(int id) { return Get().byId.contains(id); }
    static const std::vector<T>& GetList() { return Get().list; }
    static int Count() { return static_cast<int>(Get().list.size()); }
    // 0 outside the list.
    static int IdAt(int position) {
        const auto& list = Get().list;
        if (position < 0 || position >= static_cast<int>(list.size()))
            return 0;
        return list[static_cast<size_t>(position)].ID();
    }
    static void Reset() { Get() = State(); }

private:
    struct State {
        std::vector<T> list;
        std::map<int, size_t> byId;
    };
    static State& Get() {
        static State state;
        return state;
    }
};

class BagModuleBase : public BaseModule {
public:
    // True when the thumbnail is there, false when it cannot be had now.
    using DoneCallback = std::function<void(bool downloaded)>;

    ~BagModuleBase() override;

    virtual std::string GetThumbPrefix() const = 0;
    virtual std::string GetMainPrefix() const = 0;
    virtual int GetCurrentId() const = 0;
    virtual bool IsThumbDownloaded(int id) const;
    virtual bool IsUnlocked(int id) const = 0;
    virtual void UnlockItem(int id) = 0;
    virtual bool IsMainDownloaded(int id) const;

    std::string MainBundle(int id) const { return GetMainPrefix() + std::to_string(id); }
    std::string ThumbBundle(int id) const { return GetThumbPrefix() + std::to_string(id); }

    // done runs once: at once when the thumbnail is present or cannot be asked for (no
    // download scheduler, a bundle the manifest does not list), else when its download ends.
    // A cancelled download and a module gone before the end call nothing.
    void DownloadThumb(int id, DoneCallback done);
    void CancelMainDownload(int id);
    void CancelThumbDownload(int id);
    bool HasRequestedThumb(int id) const { return requestedThumbs.contains(ThumbBundle(id)); }

protected:
    std::unordered_set<std::string> requestedThumbs;
    // Download callbacks may outlive the module; they check this.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
