#pragma once
// Retention days and early level completions, reported to the promotion channels. The
// highest retention day reported is saved, so each day goes out once.

#include "engine/json.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"

namespace game {

class GameGlobalDataModule;
class WaterGame;

struct PromoteDotSaveData {
    int max_rtt_day = 1;
};

void to_json(engine::Json& j, const PromoteDotSaveData& r);
void from_json(const engine::Json& j, PromoteDotSaveData& r);

class PromoteDotModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "PromoteDotModuleKey";

    ~PromoteDotModule() override;
    void Init() override;
    void Save() override;

    // Whole days from the install to local now, plus 1: the install day is day 1.
    int RetentionDay() const;
    void DayCheck();
    void OnGameWon(WaterGame& game);

    int CurrentDay() const { return curDay; }
    int MaxRttDay() const { return saveData.max_rtt_day; }

private:
    PromoteDotSaveData saveData;
    int curDay = 1;
    GameGlobalDataModule* globalData = nullptr;
    EventAction dayCheck;
    int winListener = 0;
};

}  // namespace game
