// The feedback module's saved record: only undelivered texts, in the record's own JSON,
// and a damaged record kept aside rather than lost. The posts here never arrive (no
// server), which is the case the save is for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/save_tool.h"
#include "meta/meta_fixture.h"
#include "meta/module_registry.h"
#include "meta/user_feedback_module.h"

namespace {

using game::UserFeedbackModule;

class UserFeedbackTest : public meta_test::MetaTest {
protected:
    UserFeedbackModule& Module() { return game::ModuleRegistry::userFeedback(); }
    // Frames until no post is in flight.
    void Settle() {
        for (int i = 0; i < 600 && Sending(); ++i)
            engine_.advance_frames(1, 1.0 / 60);
    }
    bool Sending() {
        for (const auto* list : {&Module().FeedbackEntries(), &Module().UserRightsEntries()})
            for (const auto& entry : *list)
                if (entry->isSending)
                    return true;
        return false;
    }
};

TEST_F(UserFeedbackTest, TheRecordHoldsTheUndeliveredTextsInItsOwnJson) {
    StartGame();
    Module().AddFeedback("bigger bottles");
    Module().AddFeedback("bigger bottles");
    Module().AddFeedback("");
    Module().AddUserRightsRequest("");
    Settle();
    // Equal texts are two entries; an empty suggestion is never kept.
    ASSERT_EQ(Module().FeedbackEntries().size(), 3u);
    EXPECT_TRUE(Module().FeedbackEntries()[2]->isSent);
    Module().Save();
    EXPECT_EQ(game::SaveTool::GetString(UserFeedbackModule::kSaveKey),
              R"({"feedbackContentList":["bigger bottles","bigger bottles"],)"
              R"("userRightsContentList":[""]})");

    Restart();
    ASSERT_EQ(Module().FeedbackEntries().size(), 2u);
    ASSERT_EQ(Module().UserRightsEntries().size(), 1u);
    EXPECT_EQ(Module().UserRightsEntries()[0]->text, "");
}

TEST_F(UserFeedbackTest, AReturnHomeDropsNothingUndelivered) {
    StartGame();
    Module().AddFeedback("a");
    Settle();
    game::EventManager::GetInstance().Invoke(game::GEventType::OnEnterHomePage);
    Settle();
    EXPECT_EQ(Module().PendingData().feedbackContentList, std::vector<std::string>{"a"});
}

TEST_F(UserFeedbackTest, ADamagedRecordIsKeptAsideAndTheModuleStartsEmpty) {
    const std::string damaged = R"({"feedbackContentList":"not a list"})";
    game::SaveTool::SetString(UserFeedbackModule::kSaveKey, damaged);
    StartGame();
    EXPECT_TRUE(Module().FeedbackEntries().empty());
    EXPECT_EQ(
        game::SaveTool::GetString(game::BaseModule::UnreadableKey(UserFeedbackModule::kSaveKey)),
        damaged);
}

}  // namespace
