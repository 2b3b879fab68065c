/*
 * Tests the event bus, which keeps a list of handlers per event type and calls them in the order
 * they were added. The bus is a single shared instance, so the fixture resets it around each test
 * and captures the log to see what is reported. The cases cover duplicates, empty handlers,
 * changes made during a call, handlers that throw and types the bus doesn't know.
 */
#include "framework/event_bus.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_lines.h"

namespace {

using game::EventAction;
using game::EventManager;
using game::GEventType;

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::ResetInstance(); }
    void TearDown() override { EventManager::ResetInstance(); }
    EventManager& bus() { return EventManager::GetInstance(); }
    // Built in place with the fixture, before SetUp runs, so it also records what the reset logs.
    std::optional<testing_support::CapturedLog> log_{std::in_place};
};

TEST_F(EventBusTest, InvokeWithoutListenersDoesNothing) {
    bus().Invoke(GEventType::OnGameWin);
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(EventBusTest, RemoveBeforeAnyAddIsReported) {
    // No list exists yet for this type, which counts as an error. Once a list exists, removing an
    // unknown handler is silent.
    bus().RemoveListener(GEventType::CrossDay, EventAction([] {}));
    EXPECT_EQ(framework_testing::Messages(*log_),
              std::vector<std::string>{"Never Addlistener 0 Before:CrossDay"});
    EXPECT_EQ(log_->entries()[0].kind, engine::LogKind::Error);
}

TEST_F(EventBusTest, HandlersRunInOrderAndDuplicatesCount) {
    std::string calls;
    // Handlers are kept in variables because removal matches the handler itself: a new
    // EventAction, even with an equal body, matches nothing.
    EventAction a([&] { calls += 'a'; });
    EventAction b([&] { calls += 'b'; });
    bus().AddListener(GEventType::OnEnterGame, a);
    bus().AddListener(GEventType::OnEnterGame, b);
    bus().AddListener(GEventType::OnEnterGame, a);
    bus().Invoke(GEventType::OnEnterGame);
    EXPECT_EQ(calls, "aba");

    // One removal takes away the occurrence added last.
    calls.clear();
    // The list is a, b, a. Taking away the first a would leave b, a and give "ba"; taking away the
    // last gives "ab".
    bus().RemoveListener(GEventType::OnEnterGame, a);
    bus().Invoke(GEventType::OnEnterGame);
    EXPECT_EQ(calls, "ab");

    // Another type is untouched, and a handler not in the list changes nothing.
    calls.clear();
    bus().RemoveListener(GEventType::OnEnterGame, EventAction([] {}));
    bus().Invoke(GEventType::OnGameInited);
    bus().Invoke(GEventType::OnEnterGame);
    EXPECT_EQ(calls, "ab");
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(EventBusTest, MissingHandlerIsIgnored) {
    bus().AddListener(GEventType::OnGameWin, EventAction());
    EXPECT_EQ(bus().ListenerCount(GEventType::OnGameWin), 0);
    // Stays silent although nothing was added for this type, so the empty handler is turned away
    // before the missing list is reported.
    bus().RemoveListener(GEventType::OnGameWin, EventAction());
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(EventBusTest, ChangesDuringInvokeTakeEffectNextTime) {
    int self_calls = 0;
    int added_calls = 0;
    EventAction added([&] { ++added_calls; });
    EventAction self;
    // Assigned after its declaration so that the lambda can refer to self and remove it. The
    // running Invoke keeps to the handlers it started with: added stays at 0 in the first round,
    // and in the second it runs while self is gone.
    self = EventAction([&] {
        ++self_calls;
        bus().RemoveListener(GEventType::OnUIClick, self);
        bus().AddListener(GEventType::OnUIClick, added);
    });
    bus().AddListener(GEventType::OnUIClick, self);

    bus().Invoke(GEventType::OnUIClick);
    EXPECT_EQ(self_calls, 1);
    EXPECT_EQ(added_calls, 0);

    bus().Invoke(GEventType::OnUIClick);
    EXPECT_EQ(self_calls, 1);
    EXPECT_EQ(added_calls, 1);
}

// A failing listener must not cost the others their OnExitGame, nor the raiser
// its settings flush right after the event.
TEST_F(EventBusTest, ThrowingHandlerIsLoggedAndTheRestStillRun) {
    std::vector<std::string> calls;
    bus().AddListener(GEventType::OnExitGame, [&] { calls.push_back("first"); });
    bus().AddListener(GEventType::OnExitGame, [&] {
        calls.push_back("broken");
        throw std::runtime_error("save text damaged");
    });
    bus().AddListener(GEventType::OnExitGame, [&] { calls.push_back("progress saved"); });

    bool flushed = false;
    auto on_pause = [&] {
        EventManager::GetInstance().Invoke(GEventType::OnExitGame);
        flushed = true;
    };
    EXPECT_NO_THROW(on_pause());

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "broken", "progress saved"}));
    EXPECT_TRUE(flushed);
    // The two healthy handlers log nothing. The single entry names the event and carries the
    // exception's text, so the failing listener can be traced.
    ASSERT_EQ(log_->entries().size(), 1u);
    EXPECT_EQ(log_->entries()[0].kind, engine::LogKind::Exception);
    EXPECT_NE(log_->entries()[0].message.find("OnExitGame"), std::string::npos);
    EXPECT_NE(log_->entries()[0].message.find("save text damaged"), std::string::npos);
}

TEST_F(EventBusTest, TypeOutsideTheTableIsRefusedWithoutCrash) {
    const auto bad = static_cast<GEventType>(9);
    bus().AddListener(bad, [] {});
    bus().Invoke(bad);
    bus().RemoveListener(bad, [] {});
    // Adding, invoking and removing each report one error.
    EXPECT_EQ(log_->count(engine::LogKind::Error), 3);
}

TEST_F(EventBusTest, ResetDropsListeners) {
    int calls = 0;
    bus().AddListener(GEventType::OnGameWin, [&] { ++calls; });
    EventManager::ResetInstance();
    // Calls bus() again and doesn't hold on to a reference from before the reset, which might no
    // longer be valid.
    bus().Invoke(GEventType::OnGameWin);
    EXPECT_EQ(calls, 0);
}

}  // namespace
