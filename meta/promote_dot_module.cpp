/*
 * Reports two kinds of progress: a new highest retention day, and main levels won within a limited
 * number of hours after the first start. Init loads the saved record and registers one listener
 * for the day events and one for won games; the destructor removes both. DayCheck compares the
 * current day with the saved highest one, and OnGameWon compares the time since the first start
 * with the configured limit.
 */
#include "meta/promote_dot_module.h"

#include <chrono>
#include <string>

#include "framework/date_time_tool.h"
#include "framework/json_util.h"
#include "meta/game_global_data_module.h"
#include "meta/global_config.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "puzzle/water_game.h"
#include "services/analytics/pmt_event_tokens.h"

namespace game {
namespace {

// Registration and removal both walk this list, so an event added here is also cleaned up.
constexpr GEventType kDayCheckEvents[] = {GEventType::OnEnterGame, GEventType::OnExitGame,
                                          GEventType::CrossDay};

}  // namespace

void to_json(engine::Json& j, const PromoteDotSaveData& r) {
    j = engine::Json::object();
    j["max_rtt_day"] = r.max_rtt_day;
}

void from_json(const engine::Json& j, PromoteDotSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("promotion record is not an object");
    // A missing value reads as 1, so the install day counts as already reported.
    r.max_rtt_day = engine::json_get(j, "max_rtt_day", 1);
}

// Both listeners capture this, so they must be gone before the module is.
PromoteDotModule::~PromoteDotModule() {
    if (dayCheck) {
        for (GEventType type : kDayCheckEvents)
            EventManager::GetInstance().RemoveListener(type, dayCheck);
    }
    if (winListener)
        WaterGame::RemoveGameWinListener(winListener);
}

void PromoteDotModule::Init() {
    saveData = LoadSaveData<PromoteDotSaveData>(kSaveKey, "PromoteDotSaveData");
    globalData = &ModuleRegistry::gameGlobalData();
    curDay = RetentionDay();
    // The two guards keep a second Init from registering the listeners again.
    if (!dayCheck) {
        dayCheck = EventAction([this] { DayCheck(); });
        for (GEventType type : kDayCheckEvents)
            EventManager::GetInstance().AddListener(type, dayCheck);
    }
    if (!winListener)
        winListener = WaterGame::AddGameWinListener([this](WaterGame& game) { OnGameWon(game); });
}

void PromoteDotModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

// Part days are cut off: 47 hours after the install is one whole day, so the result is 2. Before
// Init has set globalData the result is 1.
int PromoteDotModule::RetentionDay() const {
    const DateTime installed = globalData ? globalData->FirstStartDate : DateTimeTool::Now();
    const auto days =
        std::chrono::duration_cast<std::chrono::days>(DateTimeTool::Now() - installed).count();
    return static_cast<int>(days) + 1;
}

// Only the current day is sent, so days without play are skipped: after day 2, a return on day 5
// reports 5 and never 3 or 4. A clock set back gives a lower day and sends nothing.
void PromoteDotModule::DayCheck() {
    curDay = RetentionDay();
    if (curDay <= saveData.max_rtt_day)
        return;
    saveData.max_rtt_day = curDay;
    MarkDirty();
    MetaAnalytics::Send(MetaEventRoute::Promote,
                        std::string(PmtPrefixConst::RetentionPrefix) + std::to_string(curDay));
}

void PromoteDotModule::OnGameWon(WaterGame& game) {
    if (game.Mode != GameMode::MainLevel || !globalData)
        return;
    const int level = ModuleRegistry::userProgress().GetMainLevel();
    // Hours are kept as a fraction, so 90 minutes count as 1.5; a win exactly at the limit is
    // already too late.
    const double hours = std::chrono::duration<double, std::ratio<3600>>(DateTimeTool::Now() -
                                                                         globalData->FirstStartDate)
                             .count();
    if (!(hours < GlobalConfig::Instance().Af_Aj_LimitHour()))
        return;
    if (PmtEventTokens::HasToken(PmtPrefixConst::LevelCompleteEvent))
        MetaAnalytics::Send(MetaEventRoute::SelfAndPromote, PmtPrefixConst::LevelCompleteEvent,
                            {{"level_complete", level}});
    // A level can go out twice, as a general event with the level as a parameter and as an event
    // named after the level. Each is sent only if it has a token of its own.
    const std::string perLevel =
        std::string(PmtPrefixConst::LevelCompletePrefix) + std::to_string(level);
    if (PmtEventTokens::HasToken(perLevel))
        MetaAnalytics::Send(MetaEventRoute::SelfAndPromote, perLevel);
}

}  // namespace game
