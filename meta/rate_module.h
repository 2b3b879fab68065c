#pragma once
// When the game asks the player to rate it: at fixed counts of won levels, a pop-up with
// five stars, a direct in-app review or a pop-up that leads to the store page. Five stars
// on the first prompt move the later prompts onto the count of that confirmation; two
// five-star confirmations of store prompts end the asking.

#include <optional>
#include <string>

#include "engine/json.h"
#include "framework/base_module.h"

namespace game {

struct RateSaveData {
    bool first_ok_clicked = false;
    int first_ok_clicked_wincount = 0;
    int second_ok_clicked_times = 0;
    int showCount = 0;
};

void to_json(engine::Json& j, const RateSaveData& r);
void from_json(const engine::Json& j, RateSaveData& r);

enum class RateStep {
    Step1 = 0,
    Case1_Step2 = 1,
    Case1_Step3 = 2,
    Case2_Step3 = 3,
    Case1_Step4 = 4,
    Case2_Step4 = 5
};

enum class PopRateType { Popup_InAppReview_1 = 0, InAppReview_2 = 1, Popup_JumpToStore_3 = 2 };

struct PopRateParam {
    static constexpr const char* kFirstMessage = "Do you like our game? Could you please rate us?";
    static constexpr const char* kMoreMessage =
        "Thank you for rating us! Would you please give us more reviews?";

    RateStep step = RateStep::Step1;
    PopRateType type = PopRateType::Popup_InAppReview_1;
    std::string message = kFirstMessage;

    // A step outside the enumeration counts as Step1.
    static PopRateParam Create(RateStep step);
};

class RateModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "RateModule";
    // Half a second of game time ends a direct review's entry of the queue, shown or not.
    static constexpr float kDirectReviewSeconds = 0.5f;

    void Init() override;
    void Save() override;

    // The prompt due at the current total of won levels, if any.
    bool TryGetRateParam(PopRateParam& param) const;
    // The prompt due at `winCount` for this record, if any (the schedule).
    static std::optional<RateStep> StepAt(const RateSaveData& data, int winCount);
    // Queues the prompt in the game-win queue at priority 0.
    void EnqueueRate(const PopRateParam& param);
    // A five-star confirmation of a prompt of `step`.
    void OnRateConfirmed(RateStep step);

    const RateSaveData& SaveData() const { return saveData; }

private:
    RateSaveData saveData;
};

}  // namespace game
