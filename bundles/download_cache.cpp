/*
 * Keeps the record of downloaded bundles in memory and mirrors it to the stored settings. Init
 * reads the list of store names, then each store's lines, and drops records whose file is gone.
 * Record and Remove change one store, mark it dirty and save at once; the exit handler writes what
 * loading left dirty. Within a store, lines, lineIndex and entries describe the same ids and have
 * to change together. Stores are found through buckets, which works because an id and its store's
 * name hash alike.
 */
#include "bundles/download_cache.h"

#include <charconv>
#include <filesystem>

#include "bundles/remote_manifest.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"

namespace game {

namespace {

constexpr std::size_t kPrefixLength = 7;  // "remote/"

// "remote/ab/c" gives 9, the length of "remote/ab". Ids of seven characters or fewer have no
// folder part to search and count whole.
std::size_t FolderEnd(std::string_view id) {
    if (id.size() <= kPrefixLength)
        return id.size();
    return std::min(id.find('/', kPrefixLength), id.size());
}

bool ParseInt(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text has to be a number: "3" passes, while "3x" and an empty text fail.
    return error == std::errc() && end == text.data() + text.size();
}

std::string Line(const std::string& id, int v, int sv) {
    return id + "," + std::to_string(v) + "," + std::to_string(sv);
}

}  // namespace

bool DownloadCacheStore::CanHold(std::string_view bundleId) const {
    // The check for '/' keeps "remote/ab" from claiming "remote/abc", which belongs to another
    // store.
    return bundleId.starts_with(name) &&
           (bundleId.size() == name.size() || bundleId[name.size()] == '/');
}

std::string DownloadCache::StoreNameOf(std::string_view bundleId) {
    return std::string(bundleId.substr(0, FolderEnd(bundleId)));
}

int DownloadCache::BucketOf(std::string_view bundleIdOrStoreName) {
    unsigned sum = 0;
    const std::size_t end = FolderEnd(bundleIdOrStoreName);
    // "remote/ab" and "remote/ab/c" both sum 'a' and 'b', 97 + 98 = 195, and land in bucket 35.
    // Ids of seven characters or fewer sum nothing and go to bucket 0.
    for (std::size_t i = std::min(kPrefixLength, end); i < end; ++i)
        sum += static_cast<unsigned char>(bundleIdOrStoreName[i]);
    return static_cast<int>(sum % kBucketCount);
}

void DownloadCache::Init(std::string cacheKey, BundlePathBuilder pathBuilder) {
    // A repeated Init would otherwise leave the earlier handler on the bus beside the new one.
    if (exitHandler_)
        EventManager::GetInstance().RemoveListener(GEventType::OnExitGame, exitHandler_);
    exitHandler_ = EventAction([this] { FlushOnExit(); });
    EventManager::GetInstance().AddListener(GEventType::OnExitGame, exitHandler_);
    cacheKey_ = std::move(cacheKey);
    pathBuilder_ = std::move(pathBuilder);
    for (auto& bucket : buckets_)
        bucket.clear();
    // These are raw pointers into the buckets just emptied, so they have to go before anything
    // saves.
    dirtyStores_.clear();
    storeNames_.clear();
    dirtyCount_ = 0;
    // The names come first because LoadStores walks them, and both need cacheKey_ and pathBuilder_
    // already set.
    LoadStoreNames();
    LoadStores();
}

void DownloadCache::on_destroy() {
    StopListening();
}

void DownloadCache::StopListening() {
    // The handler captures this, so it has to leave the bus before the component is gone. Clearing
    // it afterwards makes a second call harmless.
    if (exitHandler_)
        EventManager::GetInstance().RemoveListener(GEventType::OnExitGame, exitHandler_);
    exitHandler_ = EventAction();
}

void DownloadCache::LoadStoreNames() {
    if (!SaveTool::HasKey(cacheKey_))
        return;
    std::vector<std::string> names;
    try {
        if (auto list = JsonUtil::JsonToList(SaveTool::GetString(cacheKey_)))
            names = std::move(*list);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::QBundle, e.what());
    }
    // An empty name is the key of this list itself, and a repeated one would give
    // two stores of one key: saving either would write over good records.
    std::set<std::string> seen;
    for (auto& name : names) {
        if (name.empty() || !seen.insert(name).second) {
            DebugTool::LogError(DebugTag::QBundle, "DownloadCache bad store name:" + name);
            continue;
        }
        storeNames_.push_back(std::move(name));
    }
}

void DownloadCache::LoadStores() {
    for (const std::string& name : storeNames_) {
        const std::string key = cacheKey_ + name;
        if (!SaveTool::HasKey(key))
            continue;
        auto store = std::make_unique<DownloadCacheStore>();
        store->name = name;
        store->settingsKey = key;
        // A failure is caught per store, so the other stores still load.
        try {
            LoadStore(*store, SaveTool::GetString(key));
        } catch (const std::exception& e) {
            DebugTool::LogErrorFormat(DebugTag::QBundle, "fetal error! DownloadCache {0} e:{1}",
                                      name, e.what());
        }
        buckets_[BucketOf(name)].push_back(std::move(store));
    }
}

void DownloadCache::LoadStore(DownloadCacheStore& store, const std::string& text) {
    std::vector<std::string> lines;
    try {
        lines = JsonUtil::JsonToList(text).value_or(std::vector<std::string>{});
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::QBundle, std::string("DownloadCacheSort Init:") + e.what());
    }
    bool dropped = false;
    for (const std::string& line : lines) {
        const auto first = line.find(',');
        // For "remote/ab/c,3,1" the commas are at 11 and 13, giving v 3 and sv 1. A fourth field
        // makes the last number unreadable, and the line is dropped.
        const auto second = first == std::string::npos ? first : line.find(',', first + 1);
        DownloadCacheEntry entry;
        if (second == std::string::npos ||
            !ParseInt(std::string_view(line).substr(first + 1, second - first - 1), entry.v) ||
            !ParseInt(std::string_view(line).substr(second + 1), entry.sv)) {
            DebugTool::LogError(DebugTag::QBundle, "DownloadCache bad line:" + line);
            dropped = true;
            continue;
        }
        const std::string id = line.substr(0, first);
        const std::string path = pathBuilder_ ? pathBuilder_(id) : std::string();
        std::error_code ec;
        // A record counts only while its file exists, so a bundle deleted from disk is no longer
        // reported as downloaded. Without a path builder no line is kept.
        if (path.empty() || !std::filesystem::exists(path, ec)) {
            DebugTool::LogErrorFormat(DebugTag::QBundle, "DownloadCache File Not Found:{0}", id);
            dropped = true;
            continue;
        }
        // The first line of an id wins; a later one would leave two lines for one index entry.
        if (store.entries.contains(id)) {
            dropped = true;
            continue;
        }
        // The index is the position among the kept lines, so it is taken from the size before the
        // push, not from the position in the stored text.
        store.lineIndex[id] = static_cast<int>(store.lines.size());
        store.entries[id] = entry;
        store.lines.push_back(line);
    }
    // Marks the store for rewriting without the dropped lines. The pointer stays good when the
    // caller moves the unique_ptr into its bucket, as the store itself does not move.
    if (dropped)
        dirtyStores_.insert(&store);
}

DownloadCacheStore* DownloadCache::FindStore(std::string_view bundleId) const {
    for (const auto& store : buckets_[BucketOf(bundleId)]) {
        if (store->CanHold(bundleId))
            return store.get();
    }
    return nullptr;
}

DownloadCacheStore& DownloadCache::GetStore(const std::string& bundleId) {
    if (auto* store = FindStore(bundleId))
        return *store;
    auto store = std::make_unique<DownloadCacheStore>();
    store->name = StoreNameOf(bundleId);
    store->settingsKey = cacheKey_ + store->name;
    storeNames_.push_back(store->name);
    auto& bucket = buckets_[BucketOf(bundleId)];
    // Growing the bucket moves only the unique_ptrs, so references and dirty pointers to existing
    // stores stay valid.
    bucket.push_back(std::move(store));
    return *bucket.back();
}

void DownloadCache::Record(const std::string& bundleId, int v, int sv) {
    if (bundleId.empty())
        return;
    DownloadCacheStore& store = GetStore(bundleId);
    store.entries[bundleId] = DownloadCacheEntry{v, sv};
    if (auto it = store.lineIndex.find(bundleId); it != store.lineIndex.end()) {
        // Replacing the line in place leaves the positions of the other ids as they are.
        store.lines[it->second] = Line(bundleId, v, sv);
    } else {
        store.lineIndex[bundleId] = static_cast<int>(store.lines.size());
        store.lines.push_back(Line(bundleId, v, sv));
    }
    ++dirtyCount_;
    dirtyStores_.insert(&store);
    SaveDirty();
}

void DownloadCache::Remove(const std::string& bundleId) {
    DownloadCacheStore* store = FindStore(bundleId);
    if (!store)
        return;  // nothing recorded: no store is made for it
    if (auto it = store->lineIndex.find(bundleId); it != store->lineIndex.end()) {
        // Copied before the erase below, which invalidates the iterator.
        const int position = it->second;
        store->lines.erase(store->lines.begin() + position);
        store->lineIndex.erase(it);
        store->entries.erase(bundleId);
        // Lines behind the erased one move up by one: with position 1 of three lines removed,
        // index 2 becomes 1. Otherwise a later Record would overwrite another bundle's line.
        for (auto& [id, index] : store->lineIndex) {
            if (index > position)
                --index;
        }
    }
    dirtyStores_.insert(store);
    ++dirtyCount_;
    SaveDirty();
}

bool DownloadCache::ExistBundle(const QBundleConfig& config, bool ignoreSubVersion) const {
    auto compare = [&](int v, int sv) {
        if (v != config.v)
            return false;
        return ignoreSubVersion || sv == config.sv;
    };
    if (auto* store = FindStore(config.bid)) {
        // A download record decides alone, even when its version differs; the package manifest is
        // asked only for ids without one. With a record of 3,1 and a config of 3,2 the answer is
        // true only if ignoreSubVersion is set.
        if (auto it = store->entries.find(config.bid); it != store->entries.end())
            return compare(it->second.v, it->second.sv);
    }
    if (config.isMarkedAsLocal) {
        if (const QBundleConfig* package = RemoteManifestLocal::TryGet(config.bid))
            return compare(package->v, package->sv);
    }
    return false;
}

bool DownloadCache::GetCacheEntry(const QBundleConfig& config, DownloadCacheEntry& entry) const {
    entry = DownloadCacheEntry{};
    if (auto* store = FindStore(config.bid)) {
        if (auto it = store->entries.find(config.bid); it != store->entries.end()) {
            entry = it->second;
            return true;
        }
    }
    return false;
}

void DownloadCache::FlushOnExit() {
    // Loading can leave dirty stores while the count is still 0, so both are tested.
    if (dirtyCount_ > 0 || !dirtyStores_.empty())
        SaveDirty();
}

void DownloadCache::SaveDirty() {
    // The name list is written every time, since a store that GetStore has just added can be found
    // at the next start only through it.
    SaveTool::SetString(cacheKey_, JsonUtil::ListToJson(storeNames_));
    for (DownloadCacheStore* store : dirtyStores_)
        SaveTool::SetString(store->settingsKey, JsonUtil::ListToJson(store->lines));
    dirtyStores_.clear();
    dirtyCount_ = 0;
}

}  // namespace game
