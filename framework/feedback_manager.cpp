/*
 * Builds a signed JSON body around the player's text and posts it to the feedback address. Both
 * public methods end in Send and differ in the PV member and in how they treat an empty text.
 */
#include "framework/feedback_manager.h"

#include <memory>

#include "engine/json.h"
#include "framework/http_post.h"
#include "framework/server_endpoints.h"

namespace game {
namespace {

// Keeps the caller's two actions until the post reports.
struct Holder {
    FeedbackManager::Action onSuccess;
    FeedbackManager::Action onFail;
};

}  // namespace

void FeedbackManager::SendFeedback(const std::string& text, Action onSuccess, Action onFail) {
    Send(text, true, std::move(onSuccess), std::move(onFail));
}

void FeedbackManager::SendQuestion(const std::string& text, Action onSuccess, Action onFail) {
    if (text.empty())
        return;
    Send(text, false, std::move(onSuccess), std::move(onFail));
}

void FeedbackManager::Send(const std::string& text, bool withPv, Action onSuccess, Action onFail) {
    // Shared by both callbacks below, so the caller's actions live as long as either callback
    // does.
    auto holder = std::make_shared<Holder>(Holder{std::move(onSuccess), std::move(onFail)});
    engine::Json body = engine::Json::object();
    // Runs on the still empty object, so it does not see QT and PV, which are added afterwards.
    RemoteAssetsListSignatureUtil::SignParams(body);
    body["QT"] = text;
    if (withPv)
        body["PV"] = 1;
    HttpTool::PostWithEncrypt(
        ServerEndpoints::GameServerUrl(ServerEndpoints::Feedback), engine::dump_json(body),
        [holder](std::int64_t, const std::string&) {
            // Calling an empty std::function throws; the check lets a caller pass no action.
            if (holder->onSuccess)
                holder->onSuccess();
        },
        [holder](std::int64_t, const std::string&) {
            if (holder->onFail)
                holder->onFail();
        });
}

}  // namespace game
