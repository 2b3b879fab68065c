/*
 * Checks that log subscribers receive each entry with its kind, message and, for errors, a stack
 * trace, and that they can leave at any time. Subscribers are global, so every test has to end its
 * own subscription.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Log, SubscribersHearEveryKindWithAStableStackForErrors) {
    // Echo is a global setting, switched off around the expected errors and back on afterwards.
    engine::set_log_echo(false);
    std::vector<engine::LogEntry> heard;
    const auto id = engine::subscribe_log([&](const engine::LogEntry& e) { heard.push_back(e); });
    // A bound the optimiser cannot see, so the loop keeps one call site.
    volatile int times = 2;
    for (int i = 0; i < times; ++i) engine::log_error("boom");
    engine::log_warning("careful");
    engine::unsubscribe_log(id);
    engine::log_error("unheard");
    engine::set_log_echo(true);

    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].kind, engine::LogKind::Error);
    EXPECT_EQ(heard[0].message, "boom");
    EXPECT_FALSE(heard[0].stack_trace.empty());
    // Both errors come from the same call in the loop, so their traces must match.
    EXPECT_EQ(heard[0].stack_trace, heard[1].stack_trace);
    EXPECT_EQ(heard[2].kind, engine::LogKind::Warning);
    EXPECT_TRUE(heard[2].stack_trace.empty());
}

TEST(Log, ListenerMayUnsubscribeItselfWhileHearing) {
    engine::set_log_echo(false);
    int calls = 0;
    engine::LogSubscription id = 0;
    id = engine::subscribe_log([&](const engine::LogEntry&) {
        ++calls;
        // The id is captured by reference, as it is only assigned after the listener has been
        // made.
        engine::unsubscribe_log(id);
    });
    engine::log_error("one");
    engine::log_error("two");
    engine::set_log_echo(true);
    EXPECT_EQ(calls, 1);
}

}  // namespace
