#pragma once
// The player's three spendable counters (coins, undo tools, extra-bottle tools), saved on
// every change, with the coin gains and spends reported as events; and the holdings event
// sent once per launch.

#include <functional>
#include <string>

#include "engine/json.h"
#include "framework/base_module.h"
#include "play/core_play_services.h"
#include "services/analytics/analyse_param.h"

namespace game {

// The coin counter: a counter that also reports its gains and spends.
class SingleUserDataForLogEvent : public SingleUserData {
public:
    using CoinsUsed = std::function<void(const std::string& cause, int amount, int balance)>;
    using CoinsReceived = std::function<void(const std::string& way, int amount)>;

    SingleUserDataForLogEvent(std::string name, int count, std::function<void()> onSave = nullptr,
                              CoinsUsed onCoinsUsed = nullptr,
                              CoinsReceived onCoinsReceived = nullptr);

    // A gain or spend without a reason is reported with an empty one.
    void Add(int n) override { Add(n, std::string()); }
    void Use(int n) override { Use(n, std::string()); }
    // A gain by the way "tc" is not reported; a negative gain is a spend of cause "error".
    void Add(int n, const std::string& way);
    void Use(int n, const std::string& cause);

    CoinsUsed onCoinsUsed;
    CoinsReceived onCoinsReceived;
};

struct UserPropertyData {
    int coin = 0;
    int undo = 0;
    int addBottle = 0;
};

void to_json(engine::Json& j, const UserPropertyData& r);
void from_json(const engine::Json& j, UserPropertyData& r);

class UserPropertyModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "UserPropertyModule";

    UserPropertyModule();

    void Init() override;
    void Save() override;

    AnalyseParams GetItemNumberParams() const;
    AnalyseParams GetCoinsNumberParams() const;

    // The parameters of "coins_receive" and "coins_use", in the order they are sent.
    AnalyseParams CoinsReceiveParams(const std::string& way, int amount) const;
    AnalyseParams CoinsUseParams(const std::string& cause, int amount, int balance) const;
    void LogCoinsReceive(const std::string& way, int amount);
    void LogCoinsUse(const std::string& cause, int amount, int balance);
    // Local now as "yyyy-MM-dd-HH-mm-ss".
    static std::string FormatNow();

    SingleUserDataForLogEvent coinData;
    SingleUserData undoData;
    SingleUserData addBottleData;

private:
    UserPropertyData data;
};

// The page's counters, answered by the registry's property module; the app root
// registers it with CorePlayServices::SetUserProperties.
class UserPropertiesService final : public IUserProperties {
public:
    SingleUserData& Coin() override;
    SingleUserData& Undo() override;
    SingleUserData& AddBottle() override;
};

class UserPropertyDot {
public:
    // "P_O": the holdings and the unlocked bottle skins and palettes.
    static AnalyseParams UserPropertyParams();
    static void LogEvent_UserProperty();
};

}  // namespace game
