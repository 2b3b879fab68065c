/*
 * Carries one bundle from its URL to its place on disk: transfer, checksum, write beside the
 * target, rename, cache record, callbacks. Two routines do this across frames, one streaming to a
 * temporary file and one holding the body in memory, and both end in Succeed or Fail. The target
 * path is replaced only after the checksum has matched, so a failed download leaves an earlier
 * file in place. A task must be given its URL, checksum and paths before it is started. State and
 * callbacks belong to the task and are shared by everyone who asked for the same bundle.
 */
#include "bundles/download_task.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "bundles/bundle_platform.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_security.h"
#include "bundles/res_manager.h"
#include "framework/debug_tool.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// The limits are read anew for each transfer, so a change to DownloadTimeouts applies from the
// next request on. The stall limit is used twice: by the request itself and by StallWatch.
engine::WebRequestOptions TransferOptions() {
    engine::WebRequestOptions options;
    options.timeouts.connect = DownloadTimeouts::Connect();
    options.timeouts.stall = DownloadTimeouts::Stall();
    options.timeouts.total = std::chrono::seconds(0);
    return options;
}

// Wall-clock seconds: a network stall is real time, whatever the game's clock does.
double Now() {
    using namespace std::chrono;
    // Only the difference between two calls has a meaning. The steady clock does not jump when the
    // system time is set, so such a change cannot cut a transfer.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Cuts a transfer that has brought no new byte for the stall time. True once cut.
class StallWatch {
public:
    // Call once per frame. Any change in the byte count restarts the clock. With a limit of 120
    // and the last new byte at second 100, second 220 still passes and anything later aborts. The
    // flag makes the abort happen once and stays set, so the failure can be logged as a timeout
    // afterwards.
    bool Check(engine::WebRequest& request) {
        const double now = Now();
        if (request.downloaded_bytes() != bytes_) {
            bytes_ = request.downloaded_bytes();
            since_ = now;
        } else if (now - since_ > static_cast<double>(DownloadTimeouts::Stall().count()) && !cut_) {
            cut_ = true;
            request.abort();
        }
        return cut_;
    }
    bool cut() const { return cut_; }

private:
    // No real count is -1, so the first Check sees a change and starts the clock there; otherwise
    // since_ at 0 would look like a very long stall.
    std::int64_t bytes_ = -1;
    double since_ = 0;
    bool cut_ = false;
};

// Matches parts of the error text, with case. The answer only picks the wording of a log line.
bool LooksLikeTimeout(const std::string& error) {
    return error.find("stall") != std::string::npos ||
           error.find("too slow") != std::string::npos ||
           error.find("timed out") != std::string::npos;
}

// What a write of a checked download came to.
struct WriteOutcome {
    // Starts out as a failure, so an outcome that was never filled in does not pass for a finished
    // write.
    bool ok = false;
    bool ioError = false;  // an input/output or permission failure, not a bug
    std::string what;
};

// Writes beside the target, flushes to the device and renames over it.
WriteOutcome WriteThenMove(const std::string& tempPath, const std::string& savePath,
                           const std::string& bytes, bool sync) {
    WriteOutcome outcome;
    // Truncation discards whatever an earlier attempt left under the same temporary name.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome.ioError = true;
        outcome.what = "cannot create " + tempPath + ": " + std::strerror(errno);
        return outcome;
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop continues from where it stopped. An
    // interrupted call is repeated; any other error, or zero bytes taken, ends the loop and shows
    // up below as a short count.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Without sync the flush counts as done. close runs in either case, so the descriptor is
    // released even when the flush fails, and its result is checked because a write error may
    // surface only then.
    const bool flushed = !sync || ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written != bytes.size() || !flushed || !closed) {
        outcome.ioError = true;
        outcome.what = "cannot write " + tempPath + ": " + std::strerror(errno);
        fs::remove(tempPath, ec);
        return outcome;
    }
    // Both names are in the same folder, so the rename replaces the target in one step: a reader
    // finds the old file or the whole new one, not a partial one.
    fs::rename(tempPath, savePath, ec);
    if (ec) {
        outcome.ioError = true;
        // The message is built before the cleanup, because remove reuses ec and would overwrite
        // the reason.
        outcome.what = "cannot move " + tempPath + " over " + savePath + ": " + ec.message();
        fs::remove(tempPath, ec);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

// A bare file name has no parent and needs no folder, so it passes.
bool MakeParentFolder(const std::string& path, std::string& error) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (parent.empty() || fs::is_directory(parent, ec))
        return true;
    // The error code decides, not the return value: create_directories also returns false when the
    // folder already exists.
    fs::create_directories(parent, ec);
    if (ec)
        error = ec.message();
    return !ec;
}

}  // namespace

// Text for log lines; a value outside the enum gives an empty string.
std::string_view DownloadStateName(DownloadState state) {
    switch (state) {
        case DownloadState::None:
            return "None";
        case DownloadState::Downloading:
            return "Downloading";
        case DownloadState::Success:
            return "Success";
        case DownloadState::Fail:
            return "Fail";
    }
    return "";
}

std::string_view BundleDownloadResultName(BundleDownloadResult result) {
    switch (result) {
        case BundleDownloadResult::Success:
            return "Success";
        case BundleDownloadResult::Fail_Save:
            return "Fail_Save";
        case BundleDownloadResult::Fail_NotExistAfterSave:
            return "Fail_NotExistAfterSave";
        case BundleDownloadResult::Fail_CheckCodeNull:
            return "Fail_CheckCodeNull";
        case BundleDownloadResult::Fail_CheckCodeError:
            return "Fail_CheckCodeError";
        case BundleDownloadResult::Fail_EditorCase:
            return "Fail_EditorCase";
        case BundleDownloadResult::Fail_DataNull:
            return "Fail_DataNull";
        case BundleDownloadResult::Fail_DownloadHandlerFile:
            return "Fail_DownloadHandlerFile";
        case BundleDownloadResult::Fail_Download:
            return "Fail_Download";
        case BundleDownloadResult::Fail_Unknown:
            return "Fail_Unknown";
    }
    return "";
}

// Returns a reference, so assigning to the call changes the limit for later transfers.
std::chrono::seconds& DownloadTimeouts::Connect() {
    static std::chrono::seconds value{15};
    return value;
}

std::chrono::seconds& DownloadTimeouts::Stall() {
    static std::chrono::seconds value{120};
    return value;
}

// Repeats the starting values of the two statics above; the pairs have to be changed together.
void DownloadTimeouts::Reset() {
    Connect() = std::chrono::seconds(15);
    Stall() = std::chrono::seconds(120);
}

// --- DownloadTask

void DownloadTask::RemoveProgressCallback(const ProgressCallback& progress) {
    // Removes every equal entry, so a callback that was added twice is gone after one call.
    std::erase(onProgress_, progress);
}

// Only a running task is refused; a finished or failed one may be started again. The state changes
// inside the routine, not here.
void DownloadTask::StartDownload() {
    if (state_ == DownloadState::Downloading)
        return;
    QBundleMono::GetHostObject().start_routine(DownloadRoutine());
}

// Empty callbacks are left out, so the loops that notify can call each entry without testing it.
void DownloadTask::AddCallbacks(DownloadCallback success, DownloadCallback fail,
                                ProgressCallback progress) {
    if (success)
        onSuccess_.push_back(std::move(success));
    if (fail)
        onFail_.push_back(std::move(fail));
    if (progress)
        onProgress_.push_back(std::move(progress));
}

void DownloadTask::Setup(const QBundleConfig& config, std::string savePath, std::string url) {
    SetupDirect(config.bid, config.v, config.sv, config.crc, std::move(url), std::move(savePath));
}

void DownloadTask::SetupDirect(std::string bundleId, int v, int sv, std::string crc,
                               std::string url, std::string savePath) {
    // A finished or failed state belongs to the old URL: a task that succeeded for one URL goes
    // back to None when given another, and is fetched again. The first setup has no old URL to
    // compare. The test has to run before url_ is overwritten.
    if (!url_.empty() && url_ != url && state_ != DownloadState::Downloading)
        state_ = DownloadState::None;
    bundleId_ = std::move(bundleId);
    v_ = v;
    sv_ = sv;
    crc_ = std::move(crc);
    url_ = std::move(url);
    savePath_ = std::move(savePath);
    // Beside the target, so that the final rename stays within one folder. A save path of data/a
    // gives data/a.tmep.
    tempPath_ = savePath_ + ".tmep";
}

// Forgets who is waiting but does not stop the transfer, which still saves and records its file.
// Succeed and Fail also use it to clear all three lists.
void DownloadTask::Cancel() {
    onProgress_.clear();
    onSuccess_.clear();
    onFail_.clear();
}

std::string DownloadTask::ToString() const {
    return "v:" + std::to_string(v_) + " sv:" + std::to_string(sv_) +
           " state:" + std::string(DownloadStateName(state_)) +
           " progress:" + std::to_string(progress_) + " \n\turl:" + url_;
}

void DownloadTask::ReportProgress(float progress) {
    // Stored before the callbacks run, so ToString called from one of them shows the new value.
    progress_ = progress;
    const auto callbacks = onProgress_;  // a callback may remove itself
    for (const auto& callback : callbacks)
        callback(bundleId_, progress);
}

void DownloadTask::RecordInCache() {
    // The cache may have been destroyed while the transfer ran. The file then stays on disk
    // without a record.
    if (auto* cache = cache_.get())
        cache->Record(bundleId_, v_, sv_);
}

void DownloadTask::Succeed() {
    state_ = DownloadState::Success;
    // The file under a loaded copy has changed. The mark made at the request is not
    // enough: a load while the task still waited in its queue, or a first load after
    // the request, would keep the old bundle for good.
    ResManager::MarkBundleReload(bundleId_);
    // The list is taken out before Cancel clears it. Running the callbacks from a local copy also
    // lets one of them request the same bundle again without its new callbacks being wiped or the
    // loop being disturbed.
    auto callbacks = std::move(onSuccess_);
    Cancel();
    for (const auto& callback : callbacks)
        callback(bundleId_);
}

void DownloadTask::Fail(BundleDownloadResult result) {
    // The file in place (if any) was never touched, so its cache record stays true.
    state_ = DownloadState::Fail;
    // Same order as in Succeed: take the list, clear the task, then notify. The state is already
    // Fail, so a callback that asks for the bundle again gets a fresh attempt.
    auto callbacks = std::move(onFail_);
    Cancel();
    DebugTool::LogWarningFormat(DebugTag::QBundle, "download fail [{0}] bundleId:{1}",
                                BundleDownloadResultName(result), bundleId_);
    for (const auto& callback : callbacks)
        callback(bundleId_);
}

// A cut by StallWatch counts as a timeout whatever the error text says, since an aborted request
// need not mention one.
void DownloadTask::LogTransferFailure(bool stalled, const char* timeoutText, const char* failText,
                                      long code, const std::string& error) {
    DebugTool::LogErrorFormat(DebugTag::QBundle,
                              stalled || LooksLikeTimeout(error) ? timeoutText : failText, code,
                              error, url_);
}

// --- FileDownloadTask

engine::Routine FileDownloadTask::DownloadRoutine() {
    // Held in the routine's frame, so the task outlives the frames it waits for even if the
    // scheduler drops it meanwhile.
    auto self = std::static_pointer_cast<FileDownloadTask>(shared_from_this());
    self->responseCode_ = 0;
    self->state_ = DownloadState::Downloading;
    std::string error;
    std::error_code ec;
    // Clears what an earlier attempt left behind. A missing file is no error here.
    fs::remove(self->tempPath_, ec);
    if (self->savePath_.empty() || !MakeParentFolder(self->savePath_, error)) {
        DebugTool::LogError(DebugTag::QBundle, "create DownloadHandlerFile fail e:" + error);
        self->Fail(BundleDownloadResult::Fail_DownloadHandlerFile);
        co_return;
    }
    auto request = BundlePlatform::Web().download(self->url_, self->tempPath_, TransferOptions());
    StallWatch stall;
    while (!request->is_done()) {
        // The transfer fills the bar up to 0.97 and leaves the rest for the check and the move:
        // half the bytes show as 0.485.
        self->ReportProgress(request->progress() * 0.97f);
        // The result is not needed here: an abort ends the loop through is_done and is then
        // handled as a failed request.
        stall.Check(*request);
        co_await engine::next_frame();
    }
    if (!request->succeeded()) {
        self->responseCode_ = request->response_code();
        self->LogTransferFailure(stall.cut(), "Fast Download timeout responseCode:{0}  {1} url:{2}",
                                 "Fast Download Fail responseCode:{0}  {1} url:{2}",
                                 self->responseCode_, request->error());
        self->Fail(BundleDownloadResult::Fail_Download);
        co_return;
    }
    self->ReportProgress(request->progress() * 0.97f);
    // The request is released before the file it wrote is hashed and moved.
    request.reset();
    co_await engine::next_frame();
    co_await CheckAndMove(self);
}

// Takes the task by value, so the coroutine frame keeps it alive while the hash runs.
engine::Routine FileDownloadTask::CheckAndMove(std::shared_ptr<FileDownloadTask> self) {
    std::error_code ec;
    if (!fs::exists(self->tempPath_, ec)) {
        DebugTool::LogError(
            DebugTag::QBundle,
            "Error in OnDowanloadDataFast Fail_SaveNotExistTemp:" + self->tempPath_);
        self->Fail(BundleDownloadResult::Fail_NotExistAfterSave);
        co_return;
    }
    // Without a checksum nothing can be verified, so the download is refused and its temporary
    // file removed.
    if (self->crc_.empty()) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "Error in OnDowanloadDataFast Fail_CheckCode Null: url:{0}",
                                  self->savePath_);
        fs::remove(self->tempPath_, ec);
        self->Fail(BundleDownloadResult::Fail_CheckCodeNull);
        co_return;
    }
    self->ReportProgress(0.98f);
    std::optional<std::string> code;
    // Someone is waiting for an urgent bundle: hash it right here, at the cost of blocking this
    // frame. Other tasks hash asynchronously and look for the result once per frame.
    if (self->highPriority_ && self->HasSuccessCallback()) {
        code = QBundleSecurity::FileMd5Hex(self->tempPath_);
    } else {
        auto digest = QBundleSecurity::FileMd5HexAsync(self->tempPath_);
        float checkProgress = 0.98f;
        while (digest.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // The hash reports no progress of its own, so the bar creeps on: 0.981, 0.982 and so
            // on, stopping short of 0.999 however long it takes.
            checkProgress += 0.001f;
            if (checkProgress < 0.999f)
                self->ReportProgress(checkProgress);
            co_await engine::next_frame();
        }
        code = digest.get();
    }
    // A missing digest counts as a mismatch. The comparison is exact, so the case of the hex
    // digits matters.
    if (!code || *code != self->crc_) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "Error in OnDowanloadDataFast CheckCode Not Match: url:{0}",
                                  self->savePath_);
        fs::remove(self->tempPath_, ec);
        self->Fail(BundleDownloadResult::Fail_CheckCodeError);
        co_return;
    }
    // The first moment the target changes; up to here an earlier bundle is still in place.
    fs::rename(self->tempPath_, self->savePath_, ec);
    if (ec) {
        DebugTool::LogError(
            DebugTag::QBundle,
            "Error in OnDowanloadDataFast Fail_SaveNotExist_MoveTemp :" + ec.message());
        fs::remove(self->tempPath_, ec);
        self->Fail(BundleDownloadResult::Fail_NotExistAfterSave);
        co_return;
    }
    if (!fs::exists(self->savePath_, ec)) {
        DebugTool::LogError(DebugTag::QBundle, "Error in OnDowanloadDataFast Fail_SaveNotExist");
        self->Fail(BundleDownloadResult::Fail_NotExistAfterSave);
        co_return;
    }
    self->ReportProgress(1.0f);
    // Recorded before Succeed, so a success callback that asks whether the bundle exists finds the
    // record. The 1.0 report comes earlier still, so it is not a sign that the record is there.
    self->RecordInCache();
    self->Succeed();
}

// --- MemoryDownloadTask

engine::Routine MemoryDownloadTask::DownloadRoutine() {
    auto self = std::static_pointer_cast<MemoryDownloadTask>(shared_from_this());
    self->responseCode_ = 0;
    self->state_ = DownloadState::Downloading;
    auto request = BundlePlatform::Web().get(self->url_, TransferOptions());
    StallWatch stall;
    while (!request->is_done()) {
        // Unscaled, unlike the file task: the bar is full once the transfer ends, and the check
        // and write that follow do not show.
        self->ReportProgress(request->progress());
        stall.Check(*request);
        co_await engine::next_frame();
    }
    if (!request->succeeded()) {
        self->responseCode_ = request->response_code();
        self->LogTransferFailure(stall.cut(), "Download timeout responseCode:{0}  {1} url:{2}",
                                 "Download Fail responseCode:{0}  {1} url:{2}", self->responseCode_,
                                 request->error());
        self->Fail(BundleDownloadResult::Fail_Download);
        co_return;
    }
    self->ReportProgress(request->progress());
    // The body is copied out before the request that holds it is released.
    std::string bytes = request->body();
    request.reset();
    co_await engine::next_frame();
    co_await Verify(self, std::move(bytes));
}

// Both arguments are by value and live in the coroutine frame, which keeps task and bytes valid
// across the waits below.
engine::Routine MemoryDownloadTask::Verify(std::shared_ptr<MemoryDownloadTask> self,
                                           std::string bytes) {
    if (bytes.empty()) {
        self->Fail(BundleDownloadResult::Fail_DataNull);
        co_return;
    }
    if (self->crc_.empty()) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "Fail_CheckCode Null: url:{0}",
                                  self->savePath_);
        self->Fail(BundleDownloadResult::Fail_CheckCodeNull);
        co_return;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Checked in one go on the calling thread, before anything is written, so a bad body leaves no
    // temporary file.
    if (QBundleSecurity::GetCheckCode(engine::ByteView(data, bytes.size())) != self->crc_) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "Fail_CheckCodeError: url:{0}",
                                  self->savePath_);
        self->Fail(BundleDownloadResult::Fail_CheckCodeError);
        co_return;
    }
    std::string error;
    if (self->savePath_.empty() || !MakeParentFolder(self->savePath_, error)) {
        DebugTool::LogError(DebugTag::QBundle, "TryWriteFile:" + error);
        self->Fail(BundleDownloadResult::Fail_Save);
        co_return;
    }
    // Whole KiB, rounded down: 2047 bytes count as 1. Smaller bodies are written within this
    // frame, and TryWriteFile then ends the task itself. The rest go to a worker, which also
    // flushes to the device.
    if (bytes.size() / 1024 < kWorkerWriteKiB) {
        self->TryWriteFile(bytes);
        co_return;
    }
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    // The worker gets its own copies of the paths and a share of the bytes, and never touches the
    // task, whose fields stay with the routine.
    auto write =
        BundlePlatform::Workers().submit([temp = self->tempPath_, save = self->savePath_, shared] {
            return WriteThenMove(temp, save, *shared, true);
        });
    // Polling once per frame keeps the game running while the worker writes.
    while (write.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await engine::next_frame();
    WriteOutcome outcome;
    try {
        // get rethrows what the worker threw. ioError then stays false, so the result is
        // Fail_Unknown and not Fail_Save.
        outcome = write.get();
    } catch (const std::exception& e) {
        outcome.what = e.what();
    }
    if (!outcome.ok) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "Error in SaveFileCoroutine: url:{0}\nException:{1}",
                                  self->savePath_, outcome.what);
        self->Fail(outcome.ioError ? BundleDownloadResult::Fail_Save
                                   : BundleDownloadResult::Fail_Unknown);
        co_return;
    }
    std::error_code ec;
    if (!fs::exists(self->savePath_, ec)) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "Error in SaveFileCoroutine Fail_SaveNotExist: url:{0}\ncrc:{1}",
                                  self->savePath_, self->crc_);
        self->Fail(BundleDownloadResult::Fail_NotExistAfterSave);
        co_return;
    }
    self->RecordInCache();
    self->Succeed();
}

// Ends the task on every path, through Fail or Succeed, so the caller must do nothing more with
// the outcome. The write is not flushed to the device, which keeps this blocking call short.
void MemoryDownloadTask::TryWriteFile(const std::string& bytes) {
    const WriteOutcome outcome = WriteThenMove(tempPath_, savePath_, bytes, false);
    if (!outcome.ok) {
        DebugTool::LogError(DebugTag::QBundle, "TryWriteFile:" + outcome.what);
        Fail(BundleDownloadResult::Fail_Save);
        return;
    }
    std::error_code ec;
    if (!fs::exists(savePath_, ec)) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "Error in OnDowanloadData Fail_SaveNotExist: url:{0}\ncrc:{1}",
                                  savePath_, crc_);
        Fail(BundleDownloadResult::Fail_NotExistAfterSave);
        return;
    }
    // As in the other paths, the record is made before the success callbacks run.
    RecordInCache();
    Succeed();
}

}  // namespace game
