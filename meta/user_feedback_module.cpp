/*
 * Keeps two lists of texts, suggestions and user-rights requests, and posts each entry until it is
 * delivered. Init rebuilds the entries from the save and starts them, and each return to the home
 * page runs Retry on both lists. An entry's isSent and isSending flags steer all of this: Send
 * sets them, PendingData picks what to save by isSent, and Retry uses both to choose what to drop
 * and what to post again. Posts report through callbacks that hold only weak references, so they
 * may outlast the entry or the module.
 */
#include "meta/user_feedback_module.h"

#include <algorithm>
#include <utility>

#include "framework/feedback_manager.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"

namespace game {
namespace {

// A missing or null key gives an empty list. A value of another type, or a single entry that is
// not text, throws and so rejects the whole record.
std::vector<std::string> TextList(const engine::Json& j, const char* key) {
    std::vector<std::string> texts;
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return texts;
    if (!it->is_array())
        throw JsonParseError(std::string(key) + " is not a list");
    for (const auto& text : *it) {
        if (!text.is_string())
            throw JsonParseError(std::string(key) + " holds a non-text");
        texts.push_back(text.get<std::string>());
    }
    return texts;
}

}  // namespace

void to_json(engine::Json& j, const UserFeedbackData& r) {
    j = engine::Json::object();
    j["feedbackContentList"] = r.feedbackContentList;
    j["userRightsContentList"] = r.userRightsContentList;
}

void from_json(const engine::Json& j, UserFeedbackData& r) {
    if (!j.is_object())
        throw JsonParseError("feedback record is not an object");
    r.feedbackContentList = TextList(j, "feedbackContentList");
    r.userRightsContentList = TextList(j, "userRightsContentList");
}

// --- Entries

void PendingEntry::Send(std::function<void()> onDelivered) {
    if (isSent || isSending)
        return;
    // Set before Post, so a callback that runs inside Post can clear it without being overwritten
    // afterwards.
    isSending = true;
    // The entry may be gone (the module dropped) before its post reports.
    Post(
        [weak = weak_from_this(), onDelivered = std::move(onDelivered)] {
            // The locked pointer also keeps the entry alive while onDelivered runs.
            const auto entry = weak.lock();
            if (!entry)
                return;
            entry->isSent = true;
            entry->isSending = false;
            if (onDelivered)
                onDelivered();
        },
        [weak = weak_from_this()] {
            // Clearing isSending is what lets the next Retry pick the entry up; nothing is posted
            // again from here.
            if (const auto entry = weak.lock()) {
                entry->isSent = false;
                entry->isSending = false;
            }
        });
}

// Suggestions go out through SendQuestion; SendFeedback is the channel of the user-rights requests
// below.
void FeedbackEntry::Post(Action onSuccess, Action onFail) {
    FeedbackManager::SendQuestion(text, std::move(onSuccess), std::move(onFail));
}

void UserRightsEntry::Post(Action onSuccess, Action onFail) {
    FeedbackManager::SendFeedback(text, std::move(onSuccess), std::move(onFail));
}

// --- Module

UserFeedbackModule::~UserFeedbackModule() {
    *self = nullptr;
    // Both listeners capture `this`, so they must be gone from the event manager before the module
    // is.
    if (feedbackRetry)
        EventManager::GetInstance().RemoveListener(GEventType::OnEnterHomePage, feedbackRetry);
    if (userRightsRetry)
        EventManager::GetInstance().RemoveListener(GEventType::OnEnterHomePage, userRightsRetry);
}

void UserFeedbackModule::Init() {
    const UserFeedbackData data = LoadSaveData<UserFeedbackData>(kSaveKey, "UserFeedbackData");
    for (const std::string& text : data.feedbackContentList)
        Add(feedbacks, std::make_shared<FeedbackEntry>(text));
    for (const std::string& text : data.userRightsContentList)
        Add(userRights, std::make_shared<UserRightsEntry>(text));
    // Guards against registering the home-page listeners twice if Init runs again.
    if (!feedbackRetry) {
        feedbackRetry = EventAction([this] { Retry(feedbacks); });
        userRightsRetry = EventAction([this] { Retry(userRights); });
        EventManager::GetInstance().AddListener(GEventType::OnEnterHomePage, feedbackRetry);
        EventManager::GetInstance().AddListener(GEventType::OnEnterHomePage, userRightsRetry);
    }
}

void UserFeedbackModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(PendingData()));
}

// A text still in flight counts as pending, so quitting before its post reports means it is sent
// again at the next start.
UserFeedbackData UserFeedbackModule::PendingData() const {
    UserFeedbackData data;
    for (const auto& entry : feedbacks)
        if (!entry->isSent)
            data.feedbackContentList.push_back(entry->text);
    for (const auto& entry : userRights)
        if (!entry->isSent)
            data.userRightsContentList.push_back(entry->text);
    return data;
}

void UserFeedbackModule::AddFeedback(const std::string& text) {
    Add(feedbacks, std::make_shared<FeedbackEntry>(text));
    MarkDirty();
}

void UserFeedbackModule::AddUserRightsRequest(const std::string& text) {
    Add(userRights, std::make_shared<UserRightsEntry>(text));
    MarkDirty();
}

// The list takes shared ownership, which the entry needs to be still there when its post reports
// after this call.
void UserFeedbackModule::Add(Entries& entries, std::shared_ptr<PendingEntry> entry) {
    entries.push_back(entry);
    Start(*entry);
}

// The callback holds a weak pointer to the cell `self`, not the module. The cell may be gone, or
// still be there but hold null once the destructor has begun, so both are tested.
void UserFeedbackModule::Start(PendingEntry& entry) {
    // A delivered text must leave the save at the next save point, or the next start
    // would send it again.
    entry.Send([weak = std::weak_ptr<UserFeedbackModule*>(self)] {
        if (auto alive = weak.lock(); alive && *alive)
            (*alive)->MarkDirty();
    });
}

void UserFeedbackModule::Retry(Entries& entries) {
    if (entries.empty())
        return;
    // Delivered entries are collected before anything is posted again. With A delivered, B in
    // flight and C failed, A is dropped, B is left alone and C is posted again. If C is delivered
    // inside Start, it stays listed until the next Retry, but PendingData already leaves it out.
    Entries sent;
    for (const auto& entry : entries)
        if (entry->isSent)
            sent.push_back(entry);
    for (const auto& entry : entries)
        if (!entry->isSent && !entry->isSending)
            Start(*entry);
    std::erase_if(entries, [&sent](const std::shared_ptr<PendingEntry>& entry) {
        return std::find(sent.begin(), sent.end(), entry) != sent.end();
    });
    MarkDirty();
}

}  // namespace game
