/*
 * Turns the saved text of unlocked ids into a set and back, and asks for item bundles whose names
 * are built from a prefix and the id. A loaded save holds only the text, so Restore has to run
 * before the set is queried, and Pack before the save is written, or new unlocks stay out of it.
 * Thumbnail requests can outlast the module, so their callbacks check a shared flag first.
 */
#include "puzzle/bag_module_base.h"

#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "framework/hash_set_extension.h"
#include "puzzle/level_text.h"

namespace game {

// With owned "7,x,9" and default id 1 the set becomes 1, 7, 9, and "x" is logged.
void BagSaveData::Restore(int defaultId) {
    unlockedIdSet.clear();
    if (!owned.empty()) {
        for (std::string_view piece : SplitText(owned, ',')) {
            int id = 0;
            if (ReadWholeNumber(piece, id))
                unlockedIdSet.insert(id);
            else
                DebugTool::LogErrorFormat(DebugTag::Module, "BagSaveData bad id:{0}", piece);
        }
    }
    unlockedIdSet.insert(defaultId);
}

void BagSaveData::Pack() {
    // An empty set leaves owned untouched, so packing a save that was never restored does not wipe
    // its ids.
    if (unlockedIdSet.empty())
        return;
    std::string text;
    // The set is ordered, so ids unlocked as 9, 1, 12 are written "1,9,12".
    for (int id : unlockedIdSet) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    owned = std::move(text);
}

bool BagSaveData::Unlock(int id) {
    return unlockedIdSet.insert(id).second;
}

void to_json(engine::Json& j, const BagSaveData& r) {
    j = engine::Json::object();
    j["curId"] = r.curId;
    j["owned"] = r.owned;
}

void from_json(const engine::Json& j, BagSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("bag save is not an object");
    // The reset also empties unlockedIdSet, which stays empty until Restore runs.
    r = BagSaveData();
    r.curId = engine::json_get(j, "curId", 0);
    r.owned = engine::json_get(j, "owned", std::string());
}

BagModuleBase::~BagModuleBase() {
    *alive_ = false;
}

bool BagModuleBase::IsThumbDownloaded(int id) const {
    return DownloadManager::ExistBundleCurrent(ThumbBundle(id));
}

bool BagModuleBase::IsMainDownloaded(int id) const {
    return DownloadManager::ExistBundleCurrent(MainBundle(id));
}

void BagModuleBase::DownloadThumb(int id, DoneCallback done) {
    if (IsThumbDownloaded(id)) {
        if (done)
            done(true);
        return;
    }
    const std::string bundle = ThumbBundle(id);
    // The scheduler drops a request it cannot take without calling back; the caller
    // would wait for ever.
    if (!DownloadManager::mgr() || !RemoteManifest::TryGet(bundle)) {
        DebugTool::LogErrorFormat(DebugTag::Module, "thumb cannot be downloaded:{0}", bundle);
        if (done)
            done(false);
        return;
    }
    // Nothing here takes the name out when the download ends, so HasRequestedThumb means asked
    // for, not under way.
    HashSetEnehance::AddIfAbsent(requestedThumbs, bundle);
    auto finish = [alive = std::weak_ptr<bool>(alive_), done](bool downloaded) {
        if (alive.expired() || !*alive.lock())
            return;
        if (done)
            done(downloaded);
    };
    DownloadManager::DownloadInMemory(
        bundle, true, [finish](const std::string&) { finish(true); },
        [finish](const std::string&) { finish(false); });
}

void BagModuleBase::CancelMainDownload(int id) {
    DownloadManager::CancelDownload(MainBundle(id));
}

void BagModuleBase::CancelThumbDownload(int id) {
    DownloadManager::CancelDownload(ThumbBundle(id));
}

}  // namespace game
