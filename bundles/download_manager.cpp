/*
 * Schedules bundle downloads behind two static facades, each holding handles to its own cache and
 * scheduler, which are added as components to one shared host object. A request is checked against
 * the manifest, matched to a node in the scheduler's task map and linked into the queue for its
 * priority. Pumping then looks at the front of the priority queue, and at the normal queue only
 * when the first has nothing to start or wait for. The queues hold plain pointers into the map, so
 * a node must stay in the map for as long as it is linked. Init has to run before the static calls
 * have any effect.
 */
#include "bundles/download_manager.h"

#include <filesystem>

#include "bundles/bundle_platform.h"
#include "bundles/qbundle_mono.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

// Manifest sizes are in kilobytes: rows of up to 1024 KB (the "1024 bytes" of
// the task rule is the same number) are fetched in memory, larger ones to a file.
constexpr int kMemoryTaskMaxSizeKB = 1024;

// Handles, not owners: the components live on the host object, so each use goes through get() and
// has to allow for null.
struct Facade {
    engine::Handle<DownloadCache> cache;
    engine::Handle<DownloadMgr> mgr;
};

// The static is built on first call, so it does not depend on the order in which globals of other
// files are initialised.
Facade& Main() {
    static Facade facade;
    return facade;
}

// A second, separate pair of handles. Both pairs sit on the same host object, so these handles are
// what tells the two sets of components apart.
Facade& Extra() {
    static Facade facade;
    return facade;
}

// The cache is set up first because the scheduler's Init takes a handle to it. The path builder
// goes to both, so it may be moved only at its last use, in mgr.Init.
void InitFacade(Facade& facade, const char* cacheKey, BundlePathBuilder pathBuilder) {
    engine::Object& host = QBundleMono::GetHostObject();
    auto& cache = host.add_component<DownloadCache>();
    cache.Init(cacheKey, pathBuilder);
    auto& mgr = host.add_component<DownloadMgr>();
    mgr.Init(engine::Handle<DownloadCache>(cache), std::move(pathBuilder));
    facade.cache = engine::Handle<DownloadCache>(cache);
    facade.mgr = engine::Handle<DownloadMgr>(mgr);
}

// Works on a facade that was never set up, since both handles are tested first. Running transfers
// are not stopped here: their routines hold the task themselves and test the cache handle before
// recording.
void ResetFacade(Facade& facade) {
    if (auto* cache = facade.cache.get()) {
        // Listening ends before destroy is requested, while the cache is still reachable through
        // its handle.
        cache->StopListening();
        cache->destroy();
    }
    if (auto* mgr = facade.mgr.get())
        mgr->destroy();
    // Back to default handles, the state before the first Init.
    facade = Facade{};
}

}  // namespace

// --- DownloadQueue

void DownloadQueue::Link(DownloadNode& node, bool atFront) {
    // The caller has already settled membership, so this touches pointers only. In an empty queue
    // the node becomes both ends, whichever end was asked for.
    node.prev = node.next = nullptr;
    if (!first_) {
        first_ = last_ = &node;
    } else if (atFront) {
        node.next = first_;
        first_->prev = &node;
        first_ = &node;
    } else {
        node.prev = last_;
        last_->next = &node;
        last_ = &node;
    }
}

// A missing neighbour means the node is an end, so the queue's own end pointer is changed instead.
// With A, B, C linked, unlinking B joins A and C; unlinking A makes B the first and clears B's
// prev.
void DownloadQueue::Unlink(DownloadNode& node) {
    (node.prev ? node.prev->next : first_) = node.next;
    (node.next ? node.next->prev : last_) = node.prev;
    node.prev = node.next = nullptr;
}

// The set insert doubles as the duplicate test. Linking a node twice would overwrite its
// neighbours and break the chain, so a second add is logged and leaves the list as it was.
void DownloadQueue::AddLast(DownloadNode& node) {
    if (!members_.insert(&node).second) {
        DebugTool::LogError(DebugTag::QBundle, "AddLast:" + node.task->ToString());
        return;
    }
    Link(node, false);
}

void DownloadQueue::AddFirst(DownloadNode& node) {
    if (!members_.insert(&node).second) {
        DebugTool::LogError(DebugTag::QBundle, "AddFirst:" + node.task->ToString());
        return;
    }
    Link(node, true);
}

// Returns false for a node that is not a member, with an error logged. Callers that are unsure ask
// Contains first.
bool DownloadQueue::Remove(DownloadNode& node) {
    if (!members_.erase(&node)) {
        DebugTool::LogError(DebugTag::QBundle, "Remove:" + node.task->ToString());
        return false;
    }
    Unlink(node);
    return true;
}

// Only the links change; the node stays in the member set, so Count is the same before and after.
void DownloadQueue::MoveToFirst(DownloadNode& node) {
    if (!Contains(node)) {
        DebugTool::LogError(DebugTag::QBundle, "MoveToFirst:" + node.task->ToString());
        return;
    }
    Unlink(node);
    Link(node, true);
}

void DownloadQueue::MoveToLast(DownloadNode& node) {
    if (!Contains(node)) {
        DebugTool::LogError(DebugTag::QBundle, "MoveToLast:" + node.task->ToString());
        return;
    }
    Unlink(node);
    Link(node, false);
}

// --- DownloadMgr

void DownloadMgr::Init(engine::Handle<DownloadCache> cache, BundlePathBuilder pathBuilder) {
    cache_ = std::move(cache);
    pathBuilder_ = std::move(pathBuilder);
    // The queues are emptied before the map, because clearing the map frees the nodes they point
    // to.
    priorityQueue_ = DownloadQueue();
    normalQueue_ = DownloadQueue();
    tasks_.clear();
    pumpCounter_ = 0;
}

std::shared_ptr<DownloadTask> DownloadMgr::CreateDownloadTask(const QBundleConfig& row,
                                                              bool highPriority,
                                                              bool inMemory) const {
    // A row of size 1024 gets a memory task; 1025 gets a file task unless inMemory forces the
    // other kind.
    if (row.size <= kMemoryTaskMaxSizeKB || inMemory)
        return std::make_shared<MemoryDownloadTask>(cache_, highPriority);
    return std::make_shared<FileDownloadTask>(cache_, highPriority);
}

bool DownloadMgr::StillPresent(const DownloadTask& task, const QBundleConfig& row) const {
    // A file deleted since (a failed load drops it with its record) must be fetched again.
    std::error_code ec;
    // Both the file and a matching cache record are needed. Without a cache the answer is false,
    // which leads to a new download. The error_code overload turns a failed file query into false
    // instead of an exception.
    auto* cache = cache_.get();
    return std::filesystem::exists(task.savePath(), ec) && cache && cache->ExistBundle(row, false);
}

// Starts or joins the download of one bundle. Requests for the same id share a task, so their
// callbacks add up. When the id is empty, not in the manifest or has no save path, the call only
// logs: neither success nor fail is invoked.
void DownloadMgr::Download(const std::string& bundleId, bool highPriority, bool inMemory,
                           DownloadCallback success, DownloadCallback fail,
                           ProgressCallback progress) {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "bundleId is IsNullOrEmpty in Download");
        return;
    }
    const QBundleConfig* listed = RemoteManifest::TryGet(bundleId);
    const std::string savePath = listed && pathBuilder_ ? pathBuilder_(bundleId) : std::string();
    if (!listed || savePath.empty()) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "download illegal bundle:{0}", bundleId);
        return;
    }
    // A copy: callbacks below may make another manifest current.
    const QBundleConfig row = *listed;
    DownloadNode* node = nullptr;
    // An existing task keeps its kind: inMemory counts only when the task is first created.
    if (auto it = tasks_.find(bundleId); it != tasks_.end()) {
        node = it->second.get();
        DownloadTask& task = *node->task;
        // Priority only goes up. A normal request for a high-priority task leaves its flag and its
        // place alone.
        if (!task.IsHighPriority() && highPriority) {
            task.MarkHighPriority();
            // A task that has already left the normal queue is not linked here; the check near the
            // end puts it into the right queue. Contains comes first because Remove logs an error
            // for a non-member.
            if (normalQueue_.Contains(*node) && normalQueue_.Remove(*node))
                priorityQueue_.AddFirst(*node);
        } else if (task.IsHighPriority() && highPriority && priorityQueue_.Contains(*node)) {
            // The latest urgent request goes first. A transfer already running is not interrupted,
            // since PumpQueue starts nothing while another task is downloading.
            priorityQueue_.MoveToFirst(*node);
        }
    } else {
        auto owned = std::make_unique<DownloadNode>();
        owned->task = CreateDownloadTask(row, highPriority, inMemory);
        node = owned.get();
        // The map takes ownership before the node is linked. The raw pointer stays valid because
        // moving a unique_ptr does not move the node.
        tasks_.emplace(bundleId, std::move(owned));
        if (highPriority)
            priorityQueue_.AddFirst(*node);
        else
            normalQueue_.AddLast(*node);
    }
    DownloadTask& task = *node->task;
    // This must come before the state is read: a changed URL turns a finished task back to None,
    // so a Success seen below belongs to the current URL.
    task.Setup(row, savePath, ResManager::GetBundleUrl(bundleId, row));
    if (task.GetState() == DownloadState::Success) {
        // Answered on the spot, without touching the queues. The callbacks are called directly and
        // not stored in the task.
        if (StillPresent(task, row)) {
            if (progress)
                progress(bundleId, 1.0f);
            if (success)
                success(bundleId);
            return;
        }
        task.SetState(DownloadState::None);
    }
    if (progress)
        progress(bundleId, 0.0f);
    // A failed task may still be linked at the back of its queue. Resetting its state is enough to
    // make the pump consider it again.
    if (task.GetState() == DownloadState::Fail)
        task.SetState(DownloadState::None);
    ResManager::MarkBundleReload(bundleId);
    // The callbacks are moved from here on, so the direct progress call above has to come first.
    task.AddCallbacks(std::move(success), std::move(fail), std::move(progress));
    // A task that finished earlier has left its queue: it goes back like a new one.
    if (!priorityQueue_.Contains(*node) && !normalQueue_.Contains(*node)) {
        if (task.IsHighPriority())
            priorityQueue_.AddFirst(*node);
        else
            normalQueue_.AddLast(*node);
    }
    // Pumping at once spares a new request the wait for the next interval when nothing else is
    // running.
    Pump();
}

// Looks at the whole map and not just the queues. Tasks started through DownloadDirect are not in
// the map and so do not hold up the queues.
bool DownloadMgr::AnyDownloading() const {
    for (const auto& [id, node] : tasks_) {
        if (node->task->GetState() == DownloadState::Downloading)
            return true;
    }
    return false;
}

void DownloadMgr::Pump() {
    if (!BundlePlatform::IsNetworkReachable())
        return;
    // A priority task that waits or runs keeps the normal queue from being looked at.
    if (!PumpQueue(priorityQueue_))
        PumpQueue(normalQueue_);
}

bool DownloadMgr::PumpQueue(DownloadQueue& queue) {
    // The visit count is fixed at the start, because failed nodes move to the back and would
    // otherwise come round forever. With A failed and B new, A moves behind B, B is started and
    // the result is true; with only A, one visit ends the loop and the result is false.
    for (int visits = queue.Count(); visits > 0 && queue.First(); --visits) {
        DownloadNode& node = *queue.First();
        switch (node.task->GetState()) {
            case DownloadState::None:
                // One transfer at a time, whichever queue it came from.
                if (!AnyDownloading())
                    node.task->StartDownload();
                return true;
            case DownloadState::Downloading:
                return true;
            case DownloadState::Success:
                // Unlinks the node only. The map keeps the task, so a later request can see that
                // it succeeded.
                queue.Remove(node);
                break;
            case DownloadState::Fail:
                queue.MoveToLast(node);
                break;
            default:
                DebugTool::LogError(
                    DebugTag::QBundle,
                    "Error State:" + std::to_string(static_cast<int>(node.task->GetState())));
                return true;
        }
    }
    return false;
}

void DownloadMgr::update() {
    // The counter reaches 31 on the 31st call, which pumps and starts again from zero.
    if (++pumpCounter_ >= kPumpInterval) {
        pumpCounter_ = 0;
        Pump();
    }
}

bool DownloadMgr::ExistBundle(const std::string& bundleId, bool ignoreSubVersion) const {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "bundleId is IsNullOrEmpty in ExistBundle");
        return false;
    }
    // The manifest decides first: a bundle that is on disk but no longer listed counts as absent.
    const QBundleConfig* row = RemoteManifest::TryGet(bundleId);
    if (!row) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "bunlde is null in ExistBundle:{0}", bundleId);
        return false;
    }
    auto* cache = cache_.get();
    return cache && cache->ExistBundle(*row, ignoreSubVersion);
}

bool DownloadMgr::CheckIsDownloading(const std::string& bundleId) const {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "bundleId is IsNullOrEmpty in CheckIsDownloading");
        return false;
    }
    auto task = FindTask(bundleId);
    return task && task->GetState() == DownloadState::Downloading;
}

// Drops the task's callbacks and nothing more. The task keeps its state and queue place, and a
// running transfer goes on to save its file.
void DownloadMgr::CancelDownload(const std::string& bundleId) {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "bundleId is IsNullOrEmpty in CancelDownload");
        return;
    }
    if (auto task = FindTask(bundleId))
        task->Cancel();
}

void DownloadMgr::SetDownloadCallBack(const std::string& bundleId, DownloadCallback success,
                                      DownloadCallback fail, ProgressCallback progress) {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "bundleId is IsNullOrEmpty in SetDownloadCallBack");
        return;
    }
    if (!CheckIsDownloading(bundleId)) {
        DebugTool::LogError(DebugTag::QBundle,
                            "bundleId is not in downloading in SetDownloadCallBack");
        return;
    }
    // FindTask cannot return null here, because CheckIsDownloading has just found the same task.
    FindTask(bundleId)->AddCallbacks(std::move(success), std::move(fail), std::move(progress));
}

void DownloadMgr::RemoveProgressCallback(const std::string& bundleId,
                                         const ProgressCallback& progress) {
    if (bundleId.empty()) {
        DebugTool::LogError(DebugTag::QBundle,
                            "bundleId is IsNullOrEmpty in RemoveProgressCallback");
        return;
    }
    if (auto task = FindTask(bundleId))
        task->RemoveProgressCallback(progress);
}

// A finished task counts as busy until a pump unlinks it, so this can stay true for a short while
// after the success callback. With no network the pump does nothing, and waiting tasks keep it
// true.
bool DownloadMgr::IsBusy() const {
    for (const DownloadQueue* queue : {&priorityQueue_, &normalQueue_}) {
        for (DownloadNode* node = queue->First(); node; node = node->next) {
            if (node->task->GetState() != DownloadState::Fail)
                return true;
        }
    }
    return false;
}

// Finished and failed tasks are found too, since entries leave the map only in Init. The
// shared_ptr keeps the task alive for the caller even then.
std::shared_ptr<DownloadTask> DownloadMgr::FindTask(const std::string& bundleId) const {
    auto it = tasks_.find(bundleId);
    return it == tasks_.end() ? nullptr : it->second->task;
}

// --- DownloadManager

void DownloadManager::Init() {
    // Clearing first lets Init be called again without leaving the earlier pair of components on
    // the host.
    ResetFacade(Main());
    InitFacade(Main(), CacheKey, &ResManager::GetPersistentPath);
}

bool DownloadManager::IsBusy() {
    auto* mgr = Main().mgr.get();
    return mgr && mgr->IsBusy();
}

// Without a scheduler the request is dropped and no callback is invoked.
void DownloadManager::Download(const std::string& bundleId, bool highPriority,
                               DownloadCallback success, DownloadCallback fail,
                               ProgressCallback progress) {
    if (auto* mgr = Main().mgr.get())
        mgr->Download(bundleId, highPriority, false, std::move(success), std::move(fail),
                      std::move(progress));
}

void DownloadManager::DownloadInMemory(const std::string& bundleId, bool highPriority,
                                       DownloadCallback success, DownloadCallback fail,
                                       ProgressCallback progress) {
    if (auto* mgr = Main().mgr.get())
        mgr->Download(bundleId, highPriority, true, std::move(success), std::move(fail),
                      std::move(progress));
}

// Skips the manifest and the scheduler, so IsBusy, CheckIsDownloading and CancelDownload do not
// see this task, and two calls with the same id run two transfers.
void DownloadManager::DownloadDirect(const std::string& bundleId, bool highPriority, int v, int sv,
                                     const std::string& crc, const std::string& url,
                                     const std::string& savePath, DownloadCallback success,
                                     DownloadCallback fail) {
    auto task = std::make_shared<MemoryDownloadTask>(Main().cache, highPriority);
    task->SetupDirect(bundleId, v, sv, crc, url, savePath);
    task->AddCallbacks(std::move(success), std::move(fail), {});
    task->StartDownload();
}

bool DownloadManager::ExistBundle(const std::string& bundleId, bool ignoreSubVersion) {
    auto* mgr = Main().mgr.get();
    return mgr && mgr->ExistBundle(bundleId, ignoreSubVersion);
}

bool DownloadManager::ExistBundleCurrent(const std::string& bundleId) {
    return ExistBundle(bundleId, false);
}

bool DownloadManager::CheckIsDownloading(const std::string& bundleId) {
    auto* mgr = Main().mgr.get();
    return mgr && mgr->CheckIsDownloading(bundleId);
}

void DownloadManager::CancelDownload(const std::string& bundleId) {
    if (auto* mgr = Main().mgr.get())
        mgr->CancelDownload(bundleId);
}

void DownloadManager::RemoveCachedBundle(const std::string& bundleId) {
    if (auto* cache = Main().cache.get())
        cache->Remove(bundleId);
}

bool DownloadManager::GetCacheEntry(const QBundleConfig& config, DownloadCacheEntry& entry) {
    auto* cache = Main().cache.get();
    if (!cache) {
        // The output is reset so that the caller does not go on with values from an earlier
        // lookup.
        entry = DownloadCacheEntry{};
        return false;
    }
    return cache->GetCacheEntry(config, entry);
}

DownloadCache* DownloadManager::cache() {
    return Main().cache.get();
}

DownloadMgr* DownloadManager::mgr() {
    return Main().mgr.get();
}

void DownloadManager::Reset() {
    ResetFacade(Main());
}

// --- ExtraDownloadManager

void ExtraDownloadManager::Init() {
    // Same steps as the main facade, but with its own key and path builder, which keeps the two
    // sets of records and files apart.
    ResetFacade(Extra());
    InitFacade(Extra(), CacheKey, &ResManager::GetExtraPersistentPath);
}

bool ExtraDownloadManager::IsBusy() {
    auto* mgr = Extra().mgr.get();
    return mgr && mgr->IsBusy();
}

DownloadCache* ExtraDownloadManager::cache() {
    return Extra().cache.get();
}

DownloadMgr* ExtraDownloadManager::mgr() {
    return Extra().mgr.get();
}

void ExtraDownloadManager::Reset() {
    ResetFacade(Extra());
}

}  // namespace game
