// The string-keyed event hub.

#include "framework/event_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::EventTool;
using game::EventToolHandler;

// The hub is shared by the whole process. Handlers here capture locals of a test by reference, so
// one left behind would use dead variables when a later test raises its key; hence the reset on
// both sides.
class EventToolTest : public ::testing::Test {
protected:
    void SetUp() override { EventTool::GetInstance().Reset(); }
    void TearDown() override { EventTool::GetInstance().Reset(); }
    EventTool& hub = EventTool::GetInstance();
    std::vector<std::string> heard;
};

TEST_F(EventToolTest, ListenersOfAKeyHearTheSenderAndArgumentsUntilTheyLeave) {
    const int sender = 0;
    // Needs a std::string as argument, since any_cast throws for other types. That is why the
    // raises without arguments come after this handler has left.
    EventToolHandler a = [&](const void* s, const std::any& args) {
        heard.push_back(std::string("a:") + (s == &sender ? "sender:" : "other:") +
                        std::any_cast<std::string>(args));
    };
    EventToolHandler b = [&](const void*, const std::any&) { heard.push_back("b"); };
    hub.AddListener("coins", a);
    hub.AddListener("coins", b);
    hub.AddListener("gems", b);
    hub.Raise("coins", &sender, std::string("5"));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:sender:5", "b"}));

    heard.clear();
    hub.RemoveListener("coins", a);
    hub.Raise("coins", nullptr);
    hub.Raise("nobody listens", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(hub.HasKey("coins"));
    // The last listener takes the key with it, while gems keeps its own.
    hub.RemoveListener("coins", b);
    EXPECT_FALSE(hub.HasKey("coins"));
    EXPECT_TRUE(hub.HasKey("gems"));
    // Removing from a key that is gone is harmless.
    hub.RemoveListener("coins", b);
}

TEST_F(EventToolTest, AListenerMayLeaveWhileItsKeyIsRaised) {
    EventToolHandler self;
    // Removes itself in the middle of its own call. The second raise reaches only after, so "once"
    // is heard a single time.
    self = [&](const void*, const std::any&) {
        heard.push_back("once");
        hub.RemoveListener("k", self);
    };
    EventToolHandler after = [&](const void*, const std::any&) { heard.push_back("after"); };
    hub.AddListener("k", self);
    hub.Raise("k", nullptr);
    hub.AddListener("k", after);
    hub.Raise("k", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "after"}));
}

}  // namespace
