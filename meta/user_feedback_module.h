#pragma once
// The player's suggestions and user-rights requests on their way to the game server. Each
// text is sent at once; the ones not yet delivered are saved, sent again at the next start
// and on every return to the home page, and dropped from the save once delivered.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"

namespace game {

struct UserFeedbackData {
    std::vector<std::string> feedbackContentList;
    std::vector<std::string> userRightsContentList;
};

void to_json(engine::Json& j, const UserFeedbackData& r);
void from_json(const engine::Json& j, UserFeedbackData& r);

// One text to deliver. Never posted twice at the same time (`isSending`).
class PendingEntry : public std::enable_shared_from_this<PendingEntry> {
public:
    explicit PendingEntry(std::string text) : text(std::move(text)) {}
    virtual ~PendingEntry() = default;

    bool isSent = false;
    bool isSending = false;
    const std::string text;

    // `onDelivered` runs once the server took the text.
    void Send(std::function<void()> onDelivered);

protected:
    using Action = std::function<void()>;
    virtual void Post(Action onSuccess, Action onFail) = 0;
};

// A suggestion; an empty one counts as sent and is never posted.
class FeedbackEntry final : public PendingEntry {
public:
    explicit FeedbackEntry(std::string text) : PendingEntry(std::move(text)) {
        isSent = this->text.empty();
    }

protected:
    void Post(Action onSuccess, Action onFail) override;
};

// A user-rights request; an empty one is posted too.
class UserRightsEntry final : public PendingEntry {
public:
    using PendingEntry::PendingEntry;

protected:
    void Post(Action onSuccess, Action onFail) override;
};

class UserFeedbackModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "UserFeedbackModuleKey";
    using Entries = std::vector<std::shared_ptr<PendingEntry>>;

    ~UserFeedbackModule() override;
    void Init() override;
    void Save() override;

    void AddFeedback(const std::string& text);
    void AddUserRightsRequest(const std::string& text);

    const Entries& FeedbackEntries() const { return feedbacks; }
    const Entries& UserRightsEntries() const { return userRights; }
    // What Save would store now.
    UserFeedbackData PendingData() const;

private:
    void Add(Entries& entries, std::shared_ptr<PendingEntry> entry);
    void Start(PendingEntry& entry);
    void Retry(Entries& entries);

    Entries feedbacks;
    Entries userRights;
    EventAction feedbackRetry;
    EventAction userRightsRetry;
    // Lets a post that reports after the module is gone do nothing.
    std::shared_ptr<UserFeedbackModule*> self = std::make_shared<UserFeedbackModule*>(this);
};

}  // namespace game
