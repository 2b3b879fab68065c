#pragma once
// Sends the player's feedback texts and user-rights requests to the game server as
// signed, enciphered posts. Each call is one attempt, reported once.

#include <functional>
#include <string>

namespace game {

class FeedbackManager {
public:
    using Action = std::function<void()>;

    // A user-rights request: "QT" = text and "PV" = 1; an empty text is sent too.
    static void SendFeedback(const std::string& text, Action onSuccess, Action onFail);
    // A feedback text: "QT" = text. An empty text sends nothing and calls neither action.
    static void SendQuestion(const std::string& text, Action onSuccess, Action onFail);

private:
    static void Send(const std::string& text, bool withPv, Action onSuccess, Action onFail);
};

}  // namespace game
