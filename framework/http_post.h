#pragma once
// Posts to the game server. Most bodies are JSON that first receives the five
// signed parameters (SignParams) and is then enciphered with the post key
// (PostWithEncrypt). Each request runs as a routine on the persistent "HttpTool"
// object and reports once, on the main thread, through success or fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/routine.h"
#include "engine/web.h"

namespace game {

// (response code, text): the answer's body on success; on failure the body that
// was sent (the enciphered one for PostWithEncrypt). Code 0 when no answer came.
using HttpAction = std::function<void(std::int64_t code, const std::string& text)>;

class HttpTool : public engine::Component {
public:
    static constexpr const char* kObjectName = "HttpTool";

    // The tool on its persistent object, made on first use in the current engine.
    static HttpTool& Instance();
    // Destroys the tool's object; its requests end without reporting (tests).
    // The stamps its posts spent stay spent: the next game of the process needs them.
    static void ResetInstance();
    // Forgets every spent stamp (tests, before they talk to a new server).
    static void ResetSpentStamps();

    // Posts `parameters` unchanged ("Content-Type: application/json"; no body when
    // empty). Either action may be empty. An empty url (no server configured) fails
    // on the next frame without a request.
    static void Post(const std::string& url, const std::string& parameters, HttpAction success,
                     HttpAction fail);
    // As Post, after replacing a non-empty body by PostParamEncryption::Encrypt of it.
    // Without a post key nothing is sent in the clear: fail gets (0, "") next frame.
    // The server takes each signature once, and SignParams gives one per second,
    // so a signed body whose stamp an earlier post of this process may have spent
    // (a retry, a second post in the same second, a game started again) is stamped
    // and signed afresh first; fail then gets the body as it was sent. A stamp
    // answered with a 4xx was refused, not spent, and may be sent again.
    static void PostWithEncrypt(const std::string& url, const std::string& parameters,
                                HttpAction success, HttpAction fail);
    // success(code, body), or fail(0, "").
    static void Get(const std::string& url, HttpAction success, HttpAction fail);

    HttpTool();
    ~HttpTool() override;
    // One tool per game: a cloned object gets none.
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    // The engine's client, which it polls at the start of every frame.
    engine::WebClient& web() { return engine::Engine::current().web(); }
    // Requests that have not reported yet.
    int PendingCount() const { return pending_; }

private:
    static void Send(const std::string& url, const std::string& body, HttpAction success,
                     HttpAction fail, std::optional<std::int32_t> stamp);
    static engine::Routine PostRoutine(HttpTool* tool, engine::WebRequestHandle request,
                                       std::string sent, HttpAction success, HttpAction fail,
                                       std::optional<std::int32_t> stamp);

    static engine::Routine GetRoutine(HttpTool* tool, engine::WebRequestHandle request,
                                      HttpAction success, HttpAction fail);
    static engine::Routine FailNextFrame(HttpTool* tool, HttpAction fail, std::string sent);
    void Start(engine::Routine routine);

    int pending_ = 0;
};

class RemoteAssetsListSignatureUtil {
public:
    // Adds, in this order, "_dvsp", "_ak", "_st", "_hs" and "_pn" to the object,
    // replacing members of those names. Guarded by one process-wide lock; an
    // exception inside (a `json` that is not an object) reaches the caller.
    static void SignParams(engine::Json& json);

    // The keyed digest of one time stamp: 96 lowercase hex digits.
    static std::string Sign(std::string_view appKey, std::int32_t st, std::string_view packageName,
                            std::string_view secret);

private:
    static std::mutex mutex_;
};

class PostParamEncryption {
public:
    // Encrypt(text, the configured post key).
    static std::string Encrypt(std::string_view text);
    // Base64 of the text's bytes XOR the repeating key bytes; empty text gives the
    // empty text. Throws std::invalid_argument for an empty key with a non-empty text.
    static std::string Encrypt(std::string_view text, std::string_view key);
};

}  // namespace game
