// The game's start brings up its UI: the roots, the screen fade, the language and
// the bundle-backed assets, and takes them down again for the next start.

#include <gtest/gtest.h>

#include "engine/screen.h"
#include "framework/localization_manager.h"
#include "framework/ui_fade_manager.h"
#include "support/game_harness.h"
#include "support/screen_tests.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace {

TEST(UIStart, TheGameStartsWithItsUIRootsFadeAndTexts) {
    for (int run = 0; run < 2; ++run) {
        testing_support::GameHarness harness;
        if (!harness.game())
            GAME_SKIP_WITHOUT_SCREEN("no window here");
        ASSERT_TRUE(game::UIManager::IsInitialized());
        ASSERT_NE(game::UIManager::RootToast(), nullptr);
        ASSERT_NE(game::UIFadeManger::Instance(), nullptr);
        EXPECT_FALSE(game::UIFadeManger::Instance()->object().active_self());
        EXPECT_EQ(engine::screen().sleep_timeout(), engine::Screen::kSystemSleep);
        EXPECT_EQ(game::LocalizationManager::GetLanguages().size(), 17u);
        // This package has no tables: every text shows its key.
        EXPECT_EQ(game::LocalizationManager::Translate(game::Toast::Txt_Rate),
                  game::Toast::Txt_Rate);
        harness.advance(3);
    }
}

}  // namespace
