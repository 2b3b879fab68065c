#pragma once
// Which downloaded bundle files are present in the data folder, and in which
// version. Kept in the stored settings: a list of store names under the cache
// key, and per store (bundles of one id folder) a list of "id,v,sv" lines.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bundles/manifest_types.h"
#include "engine/component.h"
#include "framework/event_bus.h"

namespace game {

struct DownloadCacheEntry {
    int v = 0;
    int sv = 0;
};

using BundlePathBuilder = std::function<std::string(const std::string& bundleId)>;

struct DownloadCacheStore {
    std::string name;
    std::string settingsKey;
    std::map<std::string, int> lineIndex;
    std::map<std::string, DownloadCacheEntry> entries;
    std::vector<std::string> lines;

    // The id begins with the name and ends there or goes on with '/'.
    bool CanHold(std::string_view bundleId) const;
};

class DownloadCache : public engine::Component {
public:
    static constexpr int kBucketCount = 40;

    void Init(std::string cacheKey, BundlePathBuilder pathBuilder);
    void Record(const std::string& bundleId, int v, int sv);
    void Remove(const std::string& bundleId);
    bool ExistBundle(const QBundleConfig& config, bool ignoreSubVersion) const;
    // (0, 0) and false without a record.
    bool GetCacheEntry(const QBundleConfig& config, DownloadCacheEntry& entry) const;
    void FlushOnExit();
    // Leaves the event bus (also done when destroyed).
    void StopListening();

    // The id up to the first '/' at position 7 or later; the whole id without one.
    // Ids shorter than 7 characters are their own store.
    static std::string StoreNameOf(std::string_view bundleId);
    // Sum of the characters from position 7 up to that '/', modulo 40.
    static int BucketOf(std::string_view bundleIdOrStoreName);

    const std::vector<std::string>& storeNames() const { return storeNames_; }
    int dirtyCount() const { return dirtyCount_; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;

private:
    void LoadStoreNames();
    void LoadStores();
    void LoadStore(DownloadCacheStore& store, const std::string& text);
    DownloadCacheStore* FindStore(std::string_view bundleId) const;
    DownloadCacheStore& GetStore(const std::string& bundleId);
    void SaveDirty();

    std::string cacheKey_;
    int dirtyCount_ = 0;
    std::vector<std::string> storeNames_;
    std::array<std::vector<std::unique_ptr<DownloadCacheStore>>, kBucketCount> buckets_;
    std::set<DownloadCacheStore*> dirtyStores_;
    BundlePathBuilder pathBuilder_;
    EventAction exitHandler_;
};

}  // namespace game
