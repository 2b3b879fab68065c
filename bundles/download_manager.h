#pragma once
// Downloads of manifest-listed bundles into the data folder. Callers ask the
// facade for a bundle id; the scheduler keeps one task per id, a high-priority
// and a normal queue, runs one task at a time and pumps every 31 frames, and
// only while the network is reachable.

#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "bundles/download_cache.h"
#include "bundles/download_task.h"
#include "engine/component.h"

namespace game {

struct DownloadNode {
    std::shared_ptr<DownloadTask> task;
    DownloadNode* prev = nullptr;
    DownloadNode* next = nullptr;
};

// A linked list of nodes with a member set. The queue links nodes; the
// scheduler's task map owns them.
class DownloadQueue {
public:
    void AddLast(DownloadNode& node);
    // Logs "AddFirst:" when the node is already a member.
    void AddFirst(DownloadNode& node);
    bool Remove(DownloadNode& node);
    void MoveToFirst(DownloadNode& node);
    void MoveToLast(DownloadNode& node);
    DownloadNode* First() const { return first_; }
    int Count() const { return static_cast<int>(members_.size()); }
    bool Contains(const DownloadNode& node) const { return members_.contains(&node); }

private:
    void Link(DownloadNode& node, bool atFront);
    void Unlink(DownloadNode& node);

    DownloadNode* first_ = nullptr;
    DownloadNode* last_ = nullptr;
    std::unordered_set<const DownloadNode*> members_;
};

class DownloadMgr : public engine::Component {
public:
    static constexpr int kPumpInterval = 31;

    void Init(engine::Handle<DownloadCache> cache, BundlePathBuilder pathBuilder);
    void Download(const std::string& bundleId, bool highPriority, bool inMemory,
                  DownloadCallback success, DownloadCallback fail, ProgressCallback progress);
    bool ExistBundle(const std::string& bundleId, bool ignoreSubVersion) const;
    bool CheckIsDownloading(const std::string& bundleId) const;
    void CancelDownload(const std::string& bundleId);
    void SetDownloadCallBack(const std::string& bundleId, DownloadCallback success,
                             DownloadCallback fail, ProgressCallback progress);
    void RemoveProgressCallback(const std::string& bundleId, const ProgressCallback& progress);
    // A queued task waits or runs. Failed tasks wait for a new request and do not count.
    bool IsBusy() const;
    void Pump();

    std::shared_ptr<DownloadTask> FindTask(const std::string& bundleId) const;
    const DownloadQueue& priorityQueue() const { return priorityQueue_; }
    const DownloadQueue& normalQueue() const { return normalQueue_; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void update() override;

private:
    // False when the queue has nothing to start or wait for (empty, or only
    // failed tasks), so the next queue gets its turn.
    bool PumpQueue(DownloadQueue& queue);
    bool AnyDownloading() const;
    std::shared_ptr<DownloadTask> CreateDownloadTask(const QBundleConfig& row, bool highPriority,
                                                     bool inMemory) const;
    bool StillPresent(const DownloadTask& task, const QBundleConfig& row) const;

    engine::Handle<DownloadCache> cache_;
    BundlePathBuilder pathBuilder_;
    DownloadQueue priorityQueue_;
    DownloadQueue normalQueue_;
    std::map<std::string, std::unique_ptr<DownloadNode>> tasks_;
    int pumpCounter_ = 0;
};

class DownloadManager {
public:
    static constexpr const char* CacheKey = "DownloadCacheKey";

    static void Init();
    static bool IsBusy();
    static void Download(const std::string& bundleId, bool highPriority, DownloadCallback success,
                         DownloadCallback fail, ProgressCallback progress = {});
    static void DownloadInMemory(const std::string& bundleId, bool highPriority,
                                 DownloadCallback success, DownloadCallback fail,
                                 ProgressCallback progress = {});
    // A memory task outside the queues, started at once (the manifest bundle).
    static void DownloadDirect(const std::string& bundleId, bool highPriority, int v, int sv,
                               const std::string& crc, const std::string& url,
                               const std::string& savePath, DownloadCallback success,
                               DownloadCallback fail);
    static bool ExistBundle(const std::string& bundleId, bool ignoreSubVersion);
    static bool ExistBundleCurrent(const std::string& bundleId);
    static bool CheckIsDownloading(const std::string& bundleId);
    static void CancelDownload(const std::string& bundleId);
    static void RemoveCachedBundle(const std::string& bundleId);
    static bool GetCacheEntry(const QBundleConfig& config, DownloadCacheEntry& entry);

    static DownloadCache* cache();
    static DownloadMgr* mgr();
    static void Reset();
};

class ExtraDownloadManager {
public:
    static constexpr const char* CacheKey = "DownloadCacheKeyExtra";

    static void Init();
    static bool IsBusy();
    static DownloadCache* cache();
    static DownloadMgr* mgr();
    static void Reset();
};

}  // namespace game
