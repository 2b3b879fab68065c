/*
 * Keeps two manifests, the package's own and the one in force, and moves the second forward while
 * the game runs. ModuleInit loads the package rows first, since applying a manifest marks rows
 * against them. Later, update() starts cycles that request an offer, download its manifest to a
 * side file and apply it when downloads are idle. That file replaces the stored one only after its
 * checks, and a saved protocol record names it for the next start. Component flags steer the
 * cycle; manifests and rows sit in one static state.
 */
#include "bundles/remote_manifest.h"

#include <filesystem>

#include "bundles/builtin_resources.h"
#include "bundles/bundle_platform.h"
#include "bundles/download_manager.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_settings.h"
#include "bundles/res_manager.h"
#include "engine/engine.h"
#include "framework/debug_tool.h"
#include "framework/http_post.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"
#include "framework/server_endpoints.h"

namespace game {

namespace {

// Both config maps index rows by bid. TryGet returns pointers into them, which are good only until
// the next load, apply or reset, so callers should not keep them across frames.
struct ManifestState {
    engine::Handle<RemoteManifestLocal> localInstance;
    std::optional<QBundleManifest> localManifest;
    std::map<std::string, QBundleConfig> localConfigs;

    engine::Handle<RemoteManifest> instance;
    std::optional<QBundleManifest> manifest;
    std::map<std::string, QBundleConfig> configs;
    bool inited = false;
    std::function<bool()> canApplyUpdate;
    BundleEvent onUpdateComplete;
    ManifestUpdateProtocol updateProtocol;
};

ManifestState& State() {
    static ManifestState state;
    return state;
}

// The name of a built-in text: the asset's name up to its first '.'.
std::string BuiltinName(const char* fileName) {
    std::string name = fileName;
    return "Remote/" + name.substr(0, name.find('.'));
}

// Parses and checks a manifest text; nullopt (logged) when it cannot be used.
std::optional<QBundleManifest> ParseUsable(const std::string& text) {
    std::optional<QBundleManifest> manifest;
    // The parser can throw as well as return nullopt; both end as nullopt here, so the loading
    // code can go on to its next source.
    try {
        manifest = ParseManifestText(text);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "RemoteManifest parse error e:{0}", e.what());
        return std::nullopt;
    }
    if (manifest) {
        const std::string error = ManifestContentError(*manifest);
        if (!error.empty()) {
            DebugTool::LogError(DebugTag::QBundle, "RemoteManifest refused: " + error);
            return std::nullopt;
        }
    }
    return manifest;
}

// An asset with empty text gives an empty string, not nullopt, which is why LoadManifestFile tests
// for both.
std::optional<std::string> ReadTextAsset(const std::string& bundleId, const std::string& path,
                                         const char* assetName) {
    auto [asset, loader] =
        ResManager::LoadAssetFromPath(bundleId, path, assetName, BundleAssetType::Text);
    std::optional<std::string> text;
    // The text is copied before the loader is released, because the asset may not outlive it. The
    // release also runs when no asset came back.
    if (asset)
        text = std::string(asset.text());
    loader->ReleaseManually();
    return text;
}

// Reads the saved record of the last applied protocol. A record that does not parse is deleted,
// whether the parser throws or returns nothing, so later calls find no key and work from the
// package's version numbers.
std::optional<ManifestUpdateProtocol> StoredProtocol() {
    if (!SaveTool::HasKey(RemoteManifest::ProtocolSaveKey))
        return std::nullopt;
    try {
        auto protocol = JsonUtil::FromJson<ManifestUpdateProtocol>(
            SaveTool::GetString(RemoteManifest::ProtocolSaveKey));
        if (protocol)
            return protocol;
    } catch (const std::exception&) {
    }
    SaveTool::DeleteKey(RemoteManifest::ProtocolSaveKey);
    return std::nullopt;
}

double GameTime() {
    return engine::Engine::has_current() ? engine::Engine::current().time().time() : 0.0;
}

// The error_code overload does not throw, and a file that does not exist is no error, so removing
// an absent file stays silent.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec)
        DebugTool::LogError(DebugTag::QBundle, "cannot delete " + path + ": " + ec.message());
}

}  // namespace

// --- RemoteManifestLocal

void RemoteManifestLocal::Init() {
    auto& state = State();
    if (auto* old = state.localInstance.get())
        old->destroy();
    state.localInstance = engine::Handle<RemoteManifestLocal>(
        QBundleMono::GetHostObject().add_component<RemoteManifestLocal>());
    Load();
}

// Rebuilds the package rows from nothing. The built-in text is a fallback for a missing asset, not
// for one whose content is refused. After a failure the map is empty, TryGet answers null and no
// bundle counts as local.
void RemoteManifestLocal::Load() {
    auto& state = State();
    state.localManifest.reset();
    state.localConfigs.clear();
    auto text = ReadTextAsset(ManifestPaths::PkgManifestBundleId,
                              ResManager::GetPackagePath(ManifestPaths::PkgManifestBundleId),
                              ManifestPaths::PkgManifestFileName);
    if (!text) {
        DebugTool::LogError(DebugTag::QBundle,
                            "error in RemoteAssetsManifestLocal textasset is null");
        text = BuiltinResources::LoadText(BuiltinName(ManifestPaths::PkgManifestFileName));
    }
    if (!text) {
        DebugTool::LogError(DebugTag::QBundle,
                            "fetal error in RemoteAssetsManifestLocal textasset is null");
        return;
    }
    state.localManifest = ParseUsable(*text);
    if (!state.localManifest)
        return;
    for (const auto& row : state.localManifest->list)
        state.localConfigs[row.bid] = row;
}

RemoteManifestLocal* RemoteManifestLocal::Instance() {
    return State().localInstance.get();
}

const QBundleConfig* RemoteManifestLocal::TryGet(const std::string& bundleId) {
    auto& configs = State().localConfigs;
    auto it = configs.find(bundleId);
    return it == configs.end() ? nullptr : &it->second;
}

bool RemoteManifestLocal::Contains(const std::string& bundleId) {
    return TryGet(bundleId) != nullptr;
}

const std::optional<QBundleManifest>& RemoteManifestLocal::manifest() {
    return State().localManifest;
}

void RemoteManifestLocal::Reset() {
    auto& state = State();
    if (auto* old = state.localInstance.get())
        old->destroy();
    state.localInstance.reset();
    state.localManifest.reset();
    state.localConfigs.clear();
}

// --- RemoteManifest: the current manifest

void RemoteManifest::ModuleInit(std::function<bool()> canApplyUpdate) {
    auto& state = State();
    state.canApplyUpdate = std::move(canApplyUpdate);
    DownloadManager::Init();
    ExtraDownloadManager::Init();
    // Has to come before LoadManifest: ApplyManifest asks Contains about its rows, and with the
    // local map still empty they would all be marked as not local.
    RemoteManifestLocal::Init();
    if (auto* old = state.instance.get()) {
        // The listeners hold a plain this, so they are removed right away instead of waiting for
        // on_destroy, which may run later than the destroy() call.
        old->StopListening();
        old->destroy();
    }
    auto& instance = QBundleMono::GetHostObject().add_component<RemoteManifest>();
    state.instance = engine::Handle<RemoteManifest>(instance);
    state.configs.clear();
    LoadManifest();
    instance.Listen();
}

std::optional<QBundleManifest> RemoteManifest::LoadManifestFile(const std::string& path) {
    auto text =
        ReadTextAsset(ManifestPaths::ManifestBundleId, path, ManifestPaths::ManifestFileName);
    if (!text || text->empty())
        return std::nullopt;
    return ParseUsable(*text);
}

// Tries the persistent file if UsePersistentManifest allows it, then the package bundle, then the
// built-in text, and applies the first usable one. If none is usable, nothing is applied and
// inited keeps its value.
void RemoteManifest::LoadManifest() {
    auto& state = State();
    const std::string packagePath = ResManager::GetPackagePath(ManifestPaths::ManifestBundleId);
    std::optional<QBundleManifest> manifest;
    if (UsePersistentManifest()) {
        // UsePersistentManifest is true only for a record with a higher sver than the package, so
        // stored has a value here and may be dereferenced below.
        const auto stored = StoredProtocol();
        manifest = LoadManifestFile(ResManager::GetPersistentPath(ManifestPaths::ManifestBundleId));
        // The stored protocol names the manifest that was applied; any other file
        // there is from an update that never completed.
        if (manifest && stored &&
            (manifest->ver != stored->ver || manifest->sver != stored->sver)) {
            DebugTool::LogErrorFormat(DebugTag::QBundle,
                                      "stored RemoteManifest ver:{0} sver:{1} is not the applied "
                                      "ver:{2} sver:{3}",
                                      manifest->ver, manifest->sver, stored->ver, stored->sver);
            manifest.reset();
        }
        if (manifest) {
            state.updateProtocol = *stored;
        } else {
            // The record goes together with the manifest it names; without it the next start turns
            // straight to the package manifest.
            SaveTool::DeleteKey(ProtocolSaveKey);
            DebugTool::LogError(DebugTag::QBundle,
                                "error in Load Remote RemoteManifest textasset is null");
            manifest = LoadManifestFile(packagePath);
        }
    } else {
        manifest = LoadManifestFile(packagePath);
        if (!manifest)
            DebugTool::LogError(DebugTag::QBundle,
                                "error in Load Package RemoteManifest textasset is null");
    }
    if (!manifest) {
        if (auto text = BuiltinResources::LoadText(BuiltinName(ManifestPaths::ManifestFileName)))
            manifest = ParseUsable(*text);
    }
    if (!manifest) {
        DebugTool::LogError(DebugTag::QBundle,
                            "fetal error in Load Package RemoteManifest textasset is null");
        return;
    }
    ApplyManifest(std::move(*manifest));
    state.inited = true;
}

// Chooses the stored manifest only if its ver equals the package's, its sver is higher and its
// file exists. With the package at ver 3 sver 10, a record of 3/12 qualifies, 3/10 does not, and
// neither do 2/40 or 4/1, because sver counts only within the same ver.
bool RemoteManifest::UsePersistentManifest() {
    const int packageVer = QBundleSettings::Version();
    const int packageSver = QBundleSettings::Sub_Version();
    const auto stored = StoredProtocol();
    // Without a record the package's own numbers stand in, so both comparisons tie and the answer
    // is false.
    const int storedVer = stored ? stored->ver : packageVer;
    const int storedSver = stored ? stored->sver : packageSver;
    if (storedVer < packageVer)
        return false;
    if (storedVer > packageVer) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "fetal error in RemoteManifest pkg_ver:{0}  pst_ver:{1}",
                                  packageVer, storedVer);
        return false;
    }
    if (packageSver < storedSver) {
        const std::string path = ResManager::GetPersistentPath(ManifestPaths::ManifestBundleId);
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            return true;
        // The record names a file that is gone; deleting it keeps later starts from meeting the
        // same mismatch.
        SaveTool::DeleteKey(ProtocolSaveKey);
        DebugTool::LogErrorFormat(DebugTag::QBundle, "Error in RemoteManifest not exist url:{0}",
                                  path);
    }
    return false;
}

void RemoteManifest::ApplyManifest(QBundleManifest manifest) {
    // Built whole and then swapped in: no reader ever sees half of it.
    std::map<std::string, QBundleConfig> configs;
    // isMarkedAsLocal is set from the package rows, whatever the row held before. The loop edits
    // the row in place, so the mark reaches both the map and the list kept in manifest. If a bid
    // occurs twice, the later row wins in the map.
    for (auto& row : manifest.list) {
        row.isMarkedAsLocal = RemoteManifestLocal::Contains(row.bid);
        configs[row.bid] = row;
    }
    auto& state = State();
    state.configs = std::move(configs);
    state.manifest = std::move(manifest);
}

bool RemoteManifest::Inited() {
    return State().inited;
}

// Answers 0 while there is no manifest; CheckProtocol then accepts only an offer whose ver is 0 as
// well.
int RemoteManifest::Ver() {
    return State().manifest ? State().manifest->ver : 0;
}

int RemoteManifest::SVer() {
    return State().manifest ? State().manifest->sver : 0;
}

std::string RemoteManifest::HttpUrl() {
    return State().manifest ? State().manifest->url : std::string();
}

const QBundleConfig* RemoteManifest::TryGet(const std::string& bundleId) {
    auto& configs = State().configs;
    auto it = configs.find(bundleId);
    return it == configs.end() ? nullptr : &it->second;
}

// An unknown bundle gives 0, the same as a row whose size is 0.
int RemoteManifest::GetBundleSizeKB(const std::string& bundleId) {
    const QBundleConfig* row = TryGet(bundleId);
    return row ? row->size : 0;
}

const ManifestUpdateProtocol& RemoteManifest::UpdateProtocol() {
    return State().updateProtocol;
}

const std::optional<QBundleManifest>& RemoteManifest::manifest() {
    return State().manifest;
}

RemoteManifest* RemoteManifest::Instance() {
    return State().instance.get();
}

BundleEvent& RemoteManifest::OnRemoteMainifestUpdateComplete() {
    return State().onUpdateComplete;
}

void RemoteManifest::Reset() {
    if (auto* old = State().instance.get()) {
        old->StopListening();
        old->destroy();
    }
    // The fresh state also drops canApplyUpdate and the subscribers of onUpdateComplete. The saved
    // protocol record is not touched.
    State() = ManifestState{};
}

// Downloads land beside the stored manifest, under its path plus ".new", so an unfinished or
// refused one leaves the file read at start-up alone. Staying in the same directory also lets the
// final rename work without a copy. An empty path stays empty instead of becoming a file called
// ".new".
std::string RemoteManifest::PendingManifestPath() {
    const std::string path = ResManager::GetPersistentPath(ManifestPaths::ManifestBundleId);
    return path.empty() ? path : path + ".new";
}

bool RemoteManifest::SavePersistentRemoteAssetsListVersion(const ManifestUpdateProtocol* protocol) {
    if (!protocol) {
        DebugTool::LogError(DebugTag::QBundle, "SavePersistentRemoteAssetsListVersion null");
        return false;
    }
    SaveTool::SetString(ProtocolSaveKey, JsonUtil::ToJson(*protocol));
    // The manifest file was just replaced: the record that names it goes to disk with it.
    SaveTool::Save();
    return true;
}

// --- RemoteManifest: the update cycle

void RemoteManifest::Listen() {
    auto& bus = EventManager::GetInstance();
    auto add = [&](GEventType type, EventAction action) {
        bus.AddListener(type, action);
        // Kept as a pair because StopListening must hand the same action back to RemoveListener.
        // The bus gets its action first, since the move here empties the local one.
        listeners_.emplace_back(type, std::move(action));
    };
    add(GEventType::OnGameInited, [this] { gameInited_ = true; });
    // These events are the occasions for putting a downloaded manifest into force; the handler
    // returns at once when none is waiting.
    for (GEventType type : {GEventType::OnEnterHomePage, GEventType::OnExitGame,
                            GEventType::OnEnterGame, GEventType::OnUIClick}) {
        add(type, [this] { TryApplyDownloadedManifest(); });
    }
}

void RemoteManifest::on_destroy() {
    StopListening();
}

// Can run twice for one component, from Reset or ModuleInit and again from on_destroy; the second
// run finds an empty list. Stopping the cycle keeps a suspended request from resuming on a
// component that is being torn down.
void RemoteManifest::StopListening() {
    cycle_.stop();
    for (auto& [type, action] : listeners_)
        EventManager::GetInstance().RemoveListener(type, action);
    listeners_.clear();
}

// The test passes at kCheckEveryFrames + 1 and the subtraction leaves 1, so later checks are
// exactly kCheckEveryFrames calls apart. Were the constant 30, they would fall on calls 31, 61 and
// 91.
void RemoteManifest::update() {
    if (++frameCounter_ > kCheckEveryFrames) {
        frameCounter_ -= kCheckEveryFrames;
        CheckUpdate();
    }
}

// Starts a cycle only after OnGameInited, with no other cycle running and no downloaded manifest
// waiting. The pause counts from the end of the previous cycle, and its length depends on how that
// one ended.
void RemoteManifest::CheckUpdate() {
    if (!gameInited_ || updating_ || pendingManifest_)
        return;
    const double interval = lastUpdateSucceeded_ ? SuccessInterval : FailInterval;
    if (GameTime() - lastUpdateTime_ > interval)
        cycle_ = object().start_routine(RequestUpdateProtocol());
}

namespace {

// Result slot between the callbacks and the waiting routine. The callbacks share ownership, so one
// that fires after the routine was stopped still writes to live memory.
struct Answer {
    bool done = false;
    bool ok = false;
    std::int64_t code = 0;
    std::string text;
};

}  // namespace

static void LogPostFailure(std::int64_t code, const std::string& text) {
    if (code != 0)
        DebugTool::LogErrorFormat(
            DebugTag::QBundle, "RemoteAssetsListUpdater code: {0} responseText: {1}", code, text);
    else
        DebugTool::LogWarningFormat(
            DebugTag::QBundle, "RemoteAssetsListUpdater code: {0} responseText: {1}", code, text);
}

// The signed request text; nullopt (logged) when it cannot be made.
static std::optional<std::string> ProtocolRequestBody(int ver) {
    try {
        engine::Json params = engine::Json::object();
        RemoteAssetsListSignatureUtil::SignParams(params);
        params["vn"] = ver;
        params["env"] = QBundleSettings::IsTestServer() ? 1 : 0;
        return engine::dump_json(params);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::QBundle, std::string("post param error:") + e.what());
        return std::nullopt;
    }
}

// One cycle: request the protocol, check it, download the manifest and mark it as pending. Early
// exits go through FinishUpdate, which clears updating_ and restarts the pause. After a good
// download updating_ stays set until TryUpdateManifest ends the cycle, possibly many frames later.
engine::Routine RemoteManifest::RequestUpdateProtocol() {
    updating_ = true;
    // Everything that lives across frames sits in one shared block: the frame
    // itself keeps only a pointer.
    auto answer = std::make_shared<Answer>();
    if (auto body = ProtocolRequestBody(Ver())) {
        answer->text = std::move(*body);
    } else {
        FinishUpdate(false);
        co_return;
    }
    postRetryTimes_ = 0;
    downloadRetryTimes_ = 0;
    // Moved out of the shared block because the loop resets that block before each post, while
    // retries need the same request text.
    const auto requestText = std::make_shared<const std::string>(std::move(answer->text));
    for (;;) {
        *answer = Answer{};
        HttpTool::PostWithEncrypt(
            ServerEndpoints::GameServerUrl(ServerEndpoints::ManifestUpdate), *requestText,
            [answer](std::int64_t code, const std::string& text) {
                *answer = Answer{true, true, code, text};
            },
            [answer](std::int64_t code, const std::string& text) {
                *answer = Answer{true, false, code, text};
            });
        // A raw pointer is enough for the predicate, because the suspended routine keeps its own
        // shared_ptr to the block.
        co_await engine::wait_until([raw = answer.get()] { return raw->done; });
        if (answer->ok)
            break;
        LogPostFailure(answer->code, answer->text);
        // The old count is compared before it goes up. Were MaxRetryTimes 3, the first three
        // failures would each lead to another post and the fourth would end the cycle.
        if (postRetryTimes_++ >= MaxRetryTimes) {
            FinishUpdate(false);
            co_return;
        }
        co_await engine::wait_seconds(10);
        // Waiting for the network comes after the pause and does not use up a retry.
        co_await engine::wait_until([] { return BundlePlatform::IsNetworkReachable(); });
    }

    offered_ = CheckProtocol(answer->text);
    if (!offered_) {
        FinishUpdate(false);
        co_return;
    }
    // An equal sver means there is nothing to download. The cycle still counts as a success, so
    // onUpdateComplete fires although the manifest is unchanged, and its listeners must cope with
    // that.
    if (offered_->sver == SVer()) {
        State().updateProtocol = *offered_;
        FinishUpdate(true);
        co_return;
    }

    for (;;) {
        *answer = Answer{};
        DownloadManager::DownloadDirect(
            ManifestPaths::ManifestBundleId, true, offered_->ver, offered_->sver, offered_->crc,
            offered_->url, PendingManifestPath(),
            [answer](const std::string&) { answer->done = answer->ok = true; },
            [answer](const std::string&) { answer->done = true; });
        co_await engine::wait_until([raw = answer.get()] { return raw->done; });
        if (answer->ok)
            break;
        if (downloadRetryTimes_++ >= MaxRetryTimes) {
            FinishUpdate(false);
            co_return;
        }
        while (!BundlePlatform::IsNetworkReachable()) {
            co_await engine::wait_seconds(2);
            co_await engine::next_frame();
        }
    }
    // From here the file waits for one of the events registered in Listen. It is tried at once
    // only if a canApplyUpdate function was given and agrees.
    pendingManifest_ = true;
    if (State().canApplyUpdate && State().canApplyUpdate())
        TryApplyDownloadedManifest();
}

// Accepts an offer with the current ver and an sver that is not lower. At ver 3 sver 10, offers of
// 3/10 and 3/12 pass, while 3/9 and 4/1 are logged and dropped.
std::optional<ManifestUpdateProtocol> RemoteManifest::CheckProtocol(const std::string& text) {
    if (text.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "Protocol is IsNullOrEmpty");
        return std::nullopt;
    }
    std::optional<ManifestUpdateProtocol> protocol;
    try {
        protocol = JsonUtil::FromJson<ManifestUpdateProtocol>(text);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::QBundle, std::string("parse protocol fail:") + e.what());
        return std::nullopt;
    }
    if (!protocol) {
        DebugTool::LogError(DebugTag::QBundle, "protocol is null");
        return std::nullopt;
    }
    if (protocol->ver != Ver()) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "serious error! check protocol: remote_ver:{0}  local_ver:{1}",
                                  protocol->ver, Ver());
        return std::nullopt;
    }
    if (protocol->sver < SVer()) {
        DebugTool::LogWarningFormat(
            DebugTag::QBundle, "serious error! check protocol: remote_sver:{0}  local_sver:{1}",
            protocol->sver, SVer());
        return std::nullopt;
    }
    return protocol;
}

void RemoteManifest::TryApplyDownloadedManifest() {
    if (!pendingManifest_)
        return;
    // While downloads run, pendingManifest_ stays set, so a later event tries again.
    if (DownloadManager::IsBusy() || ExtraDownloadManager::IsBusy())
        return;
    // The load below is asynchronous, so the versions of this moment are kept for
    // TryUpdateManifest to compare with.
    rememberedVer_ = Ver();
    rememberedSver_ = SVer();
    // Cleared before the load, so a second event cannot start another load of the same file.
    // updating_ is still true and keeps CheckUpdate from starting a new cycle in the meantime.
    pendingManifest_ = false;
    engine::Handle<RemoteManifest> self(*this);
    ResManager::LoadAssetFromPathAsync(ManifestPaths::ManifestBundleId, PendingManifestPath(),
                                       ManifestPaths::ManifestFileName, BundleAssetType::Text,
                                       false, [self](BundleAsset asset) {
                                           if (auto* manifest = self.get())
                                               manifest->TryUpdateManifest(asset);
                                       });
}

// Last gate before a downloaded manifest takes effect. The content checks come first, then the
// file is renamed, and only after that do the rows in memory and the saved record change, so a
// refusal at any step leaves the old manifest in force. All paths end in FinishUpdate, without
// which updating_ would stay set and no further cycle would start.
void RemoteManifest::TryUpdateManifest(const BundleAsset& asset) {
    const std::string pending = PendingManifestPath();
    auto refuse = [&] {
        // Nothing of a refused manifest stays behind to be picked up later.
        RemoveFile(pending);
        FinishUpdate(false);
    };
    if (!asset) {
        DebugTool::LogError(DebugTag::QBundle, "Error in TryUpdateManifest textasset is null");
        return refuse();
    }
    const std::string text(asset.text());
    std::optional<QBundleManifest> manifest;
    try {
        manifest = ParseManifestText(text);
    } catch (const std::exception&) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "TryUpdateManifest parse error {0}", text);
        return refuse();
    }
    if (!manifest)
        return refuse();
    if (manifest->sver < rememberedSver_) {
        DebugTool::LogErrorFormat(
            DebugTag::QBundle, "serious error! TryUpdateManifest: remote_sver:{0}  local_sver:{1}",
            manifest->sver, rememberedSver_);
        return refuse();
    }
    if (manifest->ver != rememberedVer_) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "serious error! TryUpdateManifest: remote_ver:{0}  local_ver:{1}",
                                  manifest->ver, rememberedVer_);
        // The stored protocol still names a good manifest, so it stays.
        return refuse();
    }
    // The stored protocol is what names this manifest at the next start: one that
    // is not the manifest it offered would be thrown away there.
    if (!offered_ || manifest->ver != offered_->ver || manifest->sver != offered_->sver) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "serious error! TryUpdateManifest: ver:{0} sver:{1} is not the "
                                  "offered ver:{2} sver:{3}",
                                  manifest->ver, manifest->sver, offered_ ? offered_->ver : 0,
                                  offered_ ? offered_->sver : 0);
        return refuse();
    }
    const std::string contentError = ManifestContentError(*manifest);
    if (!contentError.empty()) {
        DebugTool::LogError(DebugTag::QBundle, "serious error! TryUpdateManifest: " + contentError);
        return refuse();
    }
    // Differences found here are only logged; they do not decide whether the manifest is accepted.
    if (QBundleSettings::IsTestServer())
        RemoteManifestCheck(*manifest);
    // A manifest may not shrink: with 120 current rows, one of 119 is refused, while 120 or more
    // go on. Without a current manifest the count is 0 and the test passes.
    const std::size_t currentCount = State().manifest ? State().manifest->list.size() : 0;
    if (manifest->list.size() < currentCount) {
        DebugTool::LogErrorFormat(
            DebugTag::QBundle,
            "serious error! TryUpdateManifest: remote_count:{0}  local_count:{1}",
            manifest->list.size(), currentCount);
        return refuse();
    }
    std::error_code ec;
    // Comes before ApplyManifest, so if the rename fails, memory and disk both still hold the old
    // manifest.
    std::filesystem::rename(pending, ResManager::GetPersistentPath(ManifestPaths::ManifestBundleId),
                            ec);
    if (ec) {
        DebugTool::LogError(DebugTag::QBundle,
                            "TryUpdateManifest cannot keep the manifest: " + ec.message());
        return refuse();
    }
    // Only the offered manifest gets this far (checked above).
    ApplyManifest(std::move(*manifest));
    State().updateProtocol = *offered_;
    // If the process ends between the rename and this save, the record does not name the new file,
    // and the next start takes the package manifest instead.
    FinishUpdate(SavePersistentRemoteAssetsListVersion(&*offered_));
}

// Compares the new rows with those still in force, so it has to run before ApplyManifest replaces
// them. count is the number of new rows whose bid is already known: with 50 current rows and 49
// matches, one bundle is gone from the new manifest and an error is logged.
void RemoteManifest::RemoteManifestCheck(const QBundleManifest& manifest) const {
    std::size_t count = 0;
    for (const auto& row : manifest.list) {
        const QBundleConfig* current = TryGet(row.bid);
        if (!current)
            continue;
        ++count;
        if (current->v != row.v)
            DebugTool::LogErrorFormat(
                DebugTag::QBundle, "fetal error! RemoteManifestCheck bundleId:{0} ver not the same",
                row.bid);
    }
    if (count < State().configs.size())
        DebugTool::LogError(
            DebugTag::QBundle,
            "fetal error! RemoteManifestCheck new Manifest dont contains all bundle "
            "in old Manifest");
}

// The common end of a cycle, good or bad. The event comes last, so a listener already sees the
// flags cleared and the finish time set; the next pause runs from that time. Clearing offered_
// means a later cycle cannot be checked against an old offer.
void RemoteManifest::FinishUpdate(bool succeeded) {
    updating_ = false;
    pendingManifest_ = false;
    lastUpdateSucceeded_ = succeeded;
    lastUpdateTime_ = GameTime();
    offered_.reset();
    if (succeeded)
        State().onUpdateComplete.Invoke();
}

}  // namespace game
