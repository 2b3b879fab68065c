/*
 * Turns the total of won levels and a small saved record into the next rating prompt, and runs
 * that prompt as one entry of the game-win queue. TryGetRateParam passes the record and the total
 * to StepAt, and Create turns the resulting step into a kind of prompt and its message.
 * EnqueueRate then wraps it in a callback and an end test for the queue. A confirmation comes back
 * through OnRateConfirmed, which changes the record and so decides which branch of StepAt answers
 * next time.
 */
#include "meta/rate_module.h"

#include <algorithm>
#include <array>
#include <memory>

#include "framework/input_manager.h"
#include "framework/json_util.h"
#include "framework/time_manager.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "meta/pop_rate.h"
#include "meta/statistics_module.h"
#include "play/core_play_services.h"
#include "services/review/store_in_app_review.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

constexpr std::array<int, 10> kEarlyCounts = {5, 15, 25, 35, 45, 55, 65, 75, 85, 95};
// The last entry is also the base of the hundred-win repeats, so a new last entry moves them as
// well: with 385 they fall on 485, 585 and so on.
constexpr std::array<int, 5> kDirectCounts = {105, 175, 245, 315, 385};

bool OneOf(int count, std::initializer_list<int> counts) {
    return std::find(counts.begin(), counts.end(), count) != counts.end();
}

// Every 100 wins after `from` (not at `from` itself).
bool EveryHundredAfter(int count, int from) {
    return count > from && (count - from) % 100 == 0;
}

}  // namespace

void to_json(engine::Json& j, const RateSaveData& r) {
    j = engine::Json::object();
    j["first_ok_clicked"] = r.first_ok_clicked;
    j["first_ok_clicked_wincount"] = r.first_ok_clicked_wincount;
    j["second_ok_clicked_times"] = r.second_ok_clicked_times;
    j["showCount"] = r.showCount;
}

void from_json(const engine::Json& j, RateSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("rating record is not an object");
    r = RateSaveData();
    r.first_ok_clicked = engine::json_get(j, "first_ok_clicked", false);
    r.first_ok_clicked_wincount = engine::json_get(j, "first_ok_clicked_wincount", 0);
    r.second_ok_clicked_times = engine::json_get(j, "second_ok_clicked_times", 0);
    r.showCount = engine::json_get(j, "showCount", 0);
}

PopRateParam PopRateParam::Create(RateStep step) {
    PopRateParam param;
    switch (step) {
        case RateStep::Case1_Step2:
            param = {step, PopRateType::Popup_InAppReview_1, kMoreMessage};
            break;
        case RateStep::Case1_Step3:
        case RateStep::Case2_Step3:
            param = {step, PopRateType::InAppReview_2, kMoreMessage};
            break;
        case RateStep::Case1_Step4:
        case RateStep::Case2_Step4:
            param = {step, PopRateType::Popup_JumpToStore_3, kMoreMessage};
            break;
        // Step1 has no case of its own and lands here too. The step is set to Step1 whatever came
        // in, so a stray value never travels on inside the parameter.
        default:
            param = {RateStep::Step1, PopRateType::Popup_InAppReview_1, kFirstMessage};
            break;
    }
    return param;
}

void RateModule::Init() {
    saveData = LoadSaveData<RateSaveData>(kSaveKey, "RateSaveData");
}

void RateModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

// Counts are matched exactly, so a total that jumps from 14 to 16 misses the prompt at 15 and
// waits for 25. The result depends on the arguments alone.
std::optional<RateStep> RateModule::StepAt(const RateSaveData& data, int count) {
    if (data.second_ok_clicked_times >= 2)
        return std::nullopt;
    if (!data.first_ok_clicked) {
        if (count <= 100) {
            if (std::find(kEarlyCounts.begin(), kEarlyCounts.end(), count) != kEarlyCounts.end())
                return RateStep::Step1;
            return std::nullopt;
        }
        if (std::find(kDirectCounts.begin(), kDirectCounts.end(), count) != kDirectCounts.end())
            return RateStep::Case2_Step3;
        if (EveryHundredAfter(count, kDirectCounts.back()))
            return RateStep::Case2_Step4;
        return std::nullopt;
    }
    // From here the schedule is relative to the total at the first confirmation. Confirmed at 25,
    // the Step2 prompts fall on 75, 125 and 175, the Step3 ones on 245, 315 and 385, and the Step4
    // ones on 485, 585 and on.
    const int w = data.first_ok_clicked_wincount;
    if (OneOf(count, {w + 50, w + 100, w + 150}))
        return RateStep::Case1_Step2;
    if (OneOf(count, {w + 220, w + 290, w + 360}))
        return RateStep::Case1_Step3;
    if (EveryHundredAfter(count, w + 360))
        return RateStep::Case1_Step4;
    return std::nullopt;
}

// When nothing is due, `param` keeps whatever the caller had in it.
bool RateModule::TryGetRateParam(PopRateParam& param) const {
    const std::optional<RateStep> step =
        StepAt(saveData, ModuleRegistry::statistics().GetTotalWins());
    if (!step)
        return false;
    param = PopRateParam::Create(*step);
    return true;
}

void RateModule::EnqueueRate(const PopRateParam& param) {
    // Shared by the run callback, the later callback that sets it and the queue's end test, so it
    // outlives this call.
    auto isEnd = std::make_shared<bool>(false);
    QueueCallback run;
    if (param.type == PopRateType::InAppReview_2) {
        run = [this, isEnd] {
            // The block stays on until the delayed callback lifts it. Both lambdas hold a plain
            // `this`, so the module has to outlive the delay.
            InputManger::SetBlock(*this, true, "");
            StoreInAppReview::Instance().InAppReview(nullptr, nullptr);
            // The queue goes on while the review runs.
            TimeManager::DelaySeconds(kDirectReviewSeconds, [this, isEnd] {
                *isEnd = true;
                InputManger::SetBlock(*this, false, "");
            });
        };
    } else {
        run = [this, isEnd, param] {
            // Counted when the entry runs, not when it is queued. Direct reviews take the other
            // branch and leave the count alone.
            saveData.showCount += 1;
            MarkDirty();
            const int shown = saveData.showCount;
            MetaAnalytics::Send(MetaEventRoute::SelfOnly, "R_O", {{"num", shown}});
            UIManager::ShowPop<PopRate>(
                [shown, param, isEnd](PopRate& pop) {
                    pop.Setup(shown, param);
                    // The entry ends when the pop-up has finished hiding, whatever the player
                    // chose in it.
                    pop.AddHideCompleteListener([isEnd] { *isEnd = true; });
                },
                nullptr, true);
        };
    }
    CorePlayServices::GameWinActionQueue()->AddDoOnce(
        std::move(run), [isEnd] { return *isEnd; }, nullptr, 0);
}

void RateModule::OnRateConfirmed(RateStep step) {
    // A Case2_Step4 confirmation leaves first_ok_clicked false, so the prompts stay on the
    // hundreds after 385 until a second one ends them.
    if (step == RateStep::Case1_Step4 || step == RateStep::Case2_Step4) {
        saveData.second_ok_clicked_times += 1;
    } else if (step == RateStep::Step1) {
        saveData.first_ok_clicked = true;
        saveData.first_ok_clicked_wincount = ModuleRegistry::statistics().GetTotalWins();
    } else {
        // Step2 and Step3 change nothing in the record, so there is nothing to save.
        return;
    }
    MarkDirty();
    SaveNow();
}

}  // namespace game
