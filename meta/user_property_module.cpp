/*
 * Keeps the coin, undo and extra-bottle counters, writes them to the save and builds the analytics
 * events about them. The counters are the live values; UserPropertyData is only their stored form,
 * read in Init and refreshed in Save. A coin change first goes through the base counter and then
 * through a callback into LogCoinsReceive or LogCoinsUse, which add the running level and build
 * details. UserPropertiesService hands the same counters to the play page, and UserPropertyDot
 * reports the holdings.
 */
#include "meta/user_property_module.h"

#include <exception>

#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/json_util.h"
#include "meta/color_module.h"
#include "meta/game_global_data_module.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "puzzle/bottle_module.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_module.h"

namespace game {
namespace {

// The try count of a level id comes with the level statistics module, which is not here
// yet; until then every try is reported as 0.
constexpr int kTryCountUnknown = 0;

// An exception while reading the build number is logged and answered with 0, so the event that
// asked for it can still be sent.
int BuildNumber() {
    try {
        return GameVersionSettings::GetBuildNumber();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::UserData, std::string("build number:") + e.what());
        return 0;
    }
}

// "level_number", "level_id", "try_id", "level_mode", "level_version" of the running game.
struct LevelValues {
    int number = 0;
    std::string id;
    std::string tryId;
    std::string mode;
    int version = 1;
};

// With a game running and the level id "120", the try id becomes "120_0". Without a game, the
// number is 0, the id and mode are empty, the version stays 1 and the try id is "_0".
LevelValues CurrentLevel() {
    LevelValues values;
    if (const WaterGame* game = ModuleRegistry::waterGame().Game()) {
        values.number = game->GetLevelIndexForLog();
        values.id = game->GetLevelIdForLogEvent();
        values.mode = std::string(game->GetModeNameForLog());
        values.version = game->GetExpGroup();
    }
    values.tryId = values.id + "_" + std::to_string(kTryCountUnknown);
    return values;
}

}  // namespace

// Either callback may be empty; Add and Use test them before calling, and the counter then works
// without reporting.
SingleUserDataForLogEvent::SingleUserDataForLogEvent(std::string name_, int count,
                                                     std::function<void()> save, CoinsUsed used,
                                                     CoinsReceived received)
    : SingleUserData(std::move(name_), count, std::move(save)),
      onCoinsUsed(std::move(used)),
      onCoinsReceived(std::move(received)) {}

// Add(-5, way) becomes Use(5, "error"): the way is dropped, the event sent is a spend and the log
// shows the negative number. A gain of 0 takes the normal path and is reported like others.
void SingleUserDataForLogEvent::Add(int n, const std::string& way) {
    if (n < 0) {
        Use(-n, "error");
        DebugTool::LogError(DebugTag::UserData, "add _count:" + std::to_string(n));
        return;
    }
    // The counter changes before the report, so a listener that reads Count sees the new total.
    SingleUserData::Add(n);
    if (way != "tc" && onCoinsReceived)
        onCoinsReceived(way, n);
}

void SingleUserDataForLogEvent::Use(int n, const std::string& cause) {
    // Has to come before the callback, which passes Count on as the balance left after the spend.
    SingleUserData::Use(n);
    if (onCoinsUsed)
        onCoinsUsed(cause, n, Count);
}

void to_json(engine::Json& j, const UserPropertyData& r) {
    j = engine::Json::object();
    j["coin"] = r.coin;
    j["undo"] = r.undo;
    j["addBottle"] = r.addBottle;
}

void from_json(const engine::Json& j, UserPropertyData& r) {
    if (!j.is_object())
        throw JsonParseError("user properties are not an object");
    // A key absent from the record reads as 0, so a record without one of the counters still
    // loads.
    r.coin = engine::json_get(j, "coin", 0);
    r.undo = engine::json_get(j, "undo", 0);
    r.addBottle = engine::json_get(j, "addBottle", 0);
}

// The callbacks capture `this`, so the module must stay at the address where it was built. Only
// the coin counter gets reporting callbacks; undo and extra-bottle changes just save.
UserPropertyModule::UserPropertyModule()
    : coinData(
          "Coin", 0, [this] { Save(); },
          [this](const std::string& cause, int n, int balance) { LogCoinsUse(cause, n, balance); },
          [this](const std::string& way, int n) { LogCoinsReceive(way, n); }),
      undoData("Undo", 0, [this] { Save(); }),
      addBottleData("AddBottle", 0, [this] { Save(); }) {}

void UserPropertyModule::Init() {
    data = LoadSaveData<UserPropertyData>(kSaveKey, "UserPropertyData");
    // Count is assigned directly instead of through Add, so loading a balance is not reported as a
    // coin gain.
    coinData.Count = data.coin;
    undoData.Count = data.undo;
    addBottleData.Count = data.addBottle;
    // Must follow all three assignments above: they would overwrite the gift, and a save triggered
    // by Add writes every counter, including ones not yet loaded. The gift is added to the loaded
    // counts rather than replacing them.
    if (ModuleRegistry::gameGlobalData().IsFirstColdBoot()) {
        // A new player starts with 3 undos and 1 extra bottle, shown at once.
        undoData.Add(3);
        undoData.ConsumeCache(3);
        addBottleData.Add(1);
        addBottleData.ConsumeCache(1);
    }
}

// Copies the counters into the record first, since changes made through them do not touch `data`.
void UserPropertyModule::Save() {
    data.coin = coinData.Count;
    data.undo = undoData.Count;
    data.addBottle = addBottleData.Count;
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(data));
}

AnalyseParams UserPropertyModule::GetItemNumberParams() const {
    return {{"bottle", addBottleData.Count}, {"undo", undoData.Count}};
}

AnalyseParams UserPropertyModule::GetCoinsNumberParams() const {
    return {{"coin", coinData.Count}};
}

std::string UserPropertyModule::FormatNow() {
    return DateTimeTool::Format(DateTimeTool::Now(), '-', '-');
}

// The level values describe the game running at the moment of the call, so the parameters should
// be built when the coins arrive, not later.
AnalyseParams UserPropertyModule::CoinsReceiveParams(const std::string& way, int amount) const {
    const LevelValues level = CurrentLevel();
    const GameGlobalDataModule& global = ModuleRegistry::gameGlobalData();
    return {{"user_id", DeviceParamUtil::GetDeviceId()},
            {"receive_time", FormatNow()},
            {"receive_number", amount},
            {"receive_way", way},
            {"level_number", level.number},
            {"level_id", level.id},
            {"try_id", level.tryId},
            {"level_mode", level.mode},
            {"level_version", level.version},
            {"test_key", ""},
            {"test_group", ""},
            {"register_version", global.RegisterVersion()},
            {"present_version", BuildNumber()},
            {"registration_time", global.FirstStartDateText}};
}

// The balance is passed in rather than read from coinData, so it belongs to this very spend.
// `amount` is the number of coins spent, as a positive value when it comes through a negative Add.
AnalyseParams UserPropertyModule::CoinsUseParams(const std::string& cause, int amount,
                                                 int balance) const {
    const LevelValues level = CurrentLevel();
    const GameGlobalDataModule& global = ModuleRegistry::gameGlobalData();
    return {{"user_id", DeviceParamUtil::GetDeviceId()},
            {"use_time", FormatNow()},
            {"use_number", amount},
            {"cause", cause},
            {"level_number", level.number},
            {"level_id", level.id},
            {"try_id", level.tryId},
            {"level_mode", level.mode},
            {"level_version", level.version},
            {"coins_balance", balance},
            {"test_key", ""},
            {"test_group", ""},
            {"register_version", global.RegisterVersion()},
            {"present_version", BuildNumber()},
            {"registration_time", global.FirstStartDateText}};
}

// Only reports; the counter is not changed. The coin counter calls this after a gain, so calling
// it by hand for the same gain would send the event twice.
void UserPropertyModule::LogCoinsReceive(const std::string& way, int amount) {
    MetaAnalytics::Send(MetaEventRoute::SelfOnly, "coins_receive", CoinsReceiveParams(way, amount));
}

void UserPropertyModule::LogCoinsUse(const std::string& cause, int amount, int balance) {
    MetaAnalytics::Send(MetaEventRoute::SelfOnly, "coins_use",
                        CoinsUseParams(cause, amount, balance));
}

// Gives the module's own counter, not a copy. Through this base type, Add(n) and Use(n) still
// reach the reporting overrides, with an empty way or cause. The reference must not be kept beyond
// the module's life.
SingleUserData& UserPropertiesService::Coin() {
    return ModuleRegistry::userProperty().coinData;
}

SingleUserData& UserPropertiesService::Undo() {
    return ModuleRegistry::userProperty().undoData;
}

SingleUserData& UserPropertiesService::AddBottle() {
    return ModuleRegistry::userProperty().addBottleData;
}

// Reads the bottle and colour modules as well as the counters, so all three must be available from
// the registry when this is called.
AnalyseParams UserPropertyDot::UserPropertyParams() {
    const UserPropertyModule& property = ModuleRegistry::userProperty();
    return {{"Coin", property.coinData.Count},
            {"Undo", property.undoData.Count},
            {"AddBottle", property.addBottleData.Count},
            {"Bottle", ModuleRegistry::bottle().SaveData().GetUnlockedCount()},
            {"Palette", ModuleRegistry::color().GetUnlockedCount()}};
}

void UserPropertyDot::LogEvent_UserProperty() {
    MetaAnalytics::Send(MetaEventRoute::SelfOnly, "P_O", UserPropertyParams());
}

}  // namespace game
