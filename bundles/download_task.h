#pragma once
// Download tasks: one bundle file fetched from its URL, checked against the
// manifest row's check code and only then put in place, then recorded in the
// download cache. The file task streams to a temp file; the memory task holds
// the answer in memory. Several requesters can wait on one task.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bundles/download_cache.h"
#include "bundles/manifest_types.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace game {

enum class DownloadState { None = 0, Downloading = 1, Success = 2, Fail = 3 };
std::string_view DownloadStateName(DownloadState state);

enum class BundleDownloadResult {
    Success = 0,
    Fail_Save = 1,
    Fail_NotExistAfterSave = 2,
    Fail_CheckCodeNull = 3,
    Fail_CheckCodeError = 4,
    Fail_EditorCase = 5,
    Fail_DataNull = 6,
    Fail_DownloadHandlerFile = 7,
    Fail_Download = 8,
    Fail_Unknown = 9,
};
std::string_view BundleDownloadResultName(BundleDownloadResult result);

using DownloadCallback = std::function<void(const std::string& bundleId)>;

// A progress callback with an identity, so the copy a requester keeps removes
// the one it added.
class ProgressCallback {
public:
    ProgressCallback() = default;
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ProgressCallback> &&
                                          std::is_invocable_v<F&, const std::string&, float>>>
    ProgressCallback(F&& f)  // NOLINT: converts like a delegate would
        : fn_(std::make_shared<std::function<void(const std::string&, float)>>(
              std::forward<F>(f))) {}

    explicit operator bool() const { return fn_ && *fn_; }
    void operator()(const std::string& bundleId, float progress) const {
        (*fn_)(bundleId, progress);
    }
    bool operator==(const ProgressCallback& other) const { return fn_ == other.fn_; }

private:
    std::shared_ptr<std::function<void(const std::string&, float)>> fn_;
};

// How long a transfer may wait for a connection, and for its next byte. There
// is no limit on the whole transfer: a slow link that keeps sending is fine.
struct DownloadTimeouts {
    static std::chrono::seconds& Connect();  // 15 s
    static std::chrono::seconds& Stall();    // 120 s
    static void Reset();
};

class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    virtual ~DownloadTask() = default;
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    void RemoveProgressCallback(const ProgressCallback& progress);
    // Starts the download routine unless it is already Downloading.
    void StartDownload();
    void SetState(DownloadState state) { state_ = state; }
    bool IsHighPriority() const { return highPriority_; }
    void AddCallbacks(DownloadCallback success, DownloadCallback fail, ProgressCallback progress);
    // A URL other than the one set before returns the task to None.
    void Setup(const QBundleConfig& config, std::string savePath, std::string url);
    void SetupDirect(std::string bundleId, int v, int sv, std::string crc, std::string url,
                     std::string savePath);
    // Drops every callback; the transfer goes on.
    void Cancel();
    DownloadState GetState() const { return state_; }
    void MarkHighPriority() { highPriority_ = true; }

    virtual bool IsMemoryTask() const = 0;
    // "v:{0} sv:{1} state:{2} progress:{3} \n\turl:{4}"
    std::string ToString() const;
    const std::string& bundleId() const { return bundleId_; }
    const std::string& url() const { return url_; }
    const std::string& savePath() const { return savePath_; }
    int v() const { return v_; }
    int sv() const { return sv_; }
    float progress() const { return progress_; }
    long responseCode() const { return responseCode_; }

protected:
    DownloadTask(engine::Handle<DownloadCache> cache, bool highPriority)
        : highPriority_(highPriority), cache_(std::move(cache)) {}

    virtual engine::Routine DownloadRoutine() = 0;
    void ReportProgress(float progress);
    bool HasSuccessCallback() const { return !onSuccess_.empty(); }
    void Succeed();
    void Fail(BundleDownloadResult result);
    void RecordInCache();
    // Logs why a transfer ended without an answer we can use.
    void LogTransferFailure(bool stalled, const char* timeoutText, const char* failText, long code,
                            const std::string& error);

    bool highPriority_;
    DownloadState state_ = DownloadState::None;
    long responseCode_ = 0;
    std::string bundleId_;
    int v_ = 0;
    int sv_ = 0;
    std::string crc_;
    std::string url_;
    std::string savePath_;
    std::string tempPath_;
    std::vector<ProgressCallback> onProgress_;
    std::vector<DownloadCallback> onSuccess_;
    std::vector<DownloadCallback> onFail_;
    float progress_ = 0;
    engine::Handle<DownloadCache> cache_;
};

// Streams into savePath + ".tmep", checks that file and only then moves it over
// savePath: a bad download never replaces the file that is there.
class FileDownloadTask : public DownloadTask {
public:
    FileDownloadTask(engine::Handle<DownloadCache> cache, bool highPriority)
        : DownloadTask(std::move(cache), highPriority) {}
    bool IsMemoryTask() const override { return false; }

private:
    engine::Routine DownloadRoutine() override;
    static engine::Routine CheckAndMove(std::shared_ptr<FileDownloadTask> self);
};

// Holds the answer in memory, checks it, then writes it beside savePath and moves
// it over (on a worker from 128 KiB on).
class MemoryDownloadTask : public DownloadTask {
public:
    MemoryDownloadTask(engine::Handle<DownloadCache> cache, bool highPriority)
        : DownloadTask(std::move(cache), highPriority) {}
    bool IsMemoryTask() const override { return true; }

    static constexpr std::size_t kWorkerWriteKiB = 128;

private:
    engine::Routine DownloadRoutine() override;
    static engine::Routine Verify(std::shared_ptr<MemoryDownloadTask> self, std::string bytes);
    void TryWriteFile(const std::string& bytes);
};

}  // namespace game
