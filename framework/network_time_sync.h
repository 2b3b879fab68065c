#pragma once
// Asks the game server for its time now and then and tells whether the device's
// clock lies near it. A request goes out at a 240-frame check when the internet
// is reachable, the clock is not within an hour of the last answer and more than
// SyncInterval game seconds have passed since that answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "framework/date_time_tool.h"

namespace game {

class NetworkTimeSync : public engine::Component {
public:
    static constexpr const char* kObjectName = "NetworkTimeSync";
    static constexpr std::int32_t SyncInterval = 1800;
    static constexpr std::int32_t CheckFrames = 240;

    using SyncListener = std::function<void(DateTime serverTime)>;
    using ListenerId = std::uint64_t;

    // Made on first use on its persistent object in the current engine.
    static NetworkTimeSync& Instance();
    static void ResetInstance();

    NetworkTimeSync() = default;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    // Starts (or restarts) synchronisation: the next check requests at once.
    void Init();
    void EnableNetworkTimeSync(bool enable);
    bool IsTimeValidIn24Hour();
    bool IsTimeValidIn1Hour();
    void SetSyncedTime(DateTime t);

    // 1970-01-01 00:00:00 in the device's local time of that instant, plus `s`.
    // Throws std::out_of_range beyond the years 1 to 9999.
    static DateTime UnixSecondsToLocal(std::int64_t s);
    static std::int64_t LocalToUnixSeconds(DateTime t);

    ListenerId AddOnSyncSuccess(SyncListener listener);
    void RemoveOnSyncSuccess(ListenerId id);

    // The two ends of a time request.
    void OnTimeResponse(std::int64_t code, const std::string& text);
    void OnTimeRequestFail(std::int64_t code, const std::string& text);

    // The per-frame step, with the frame's game seconds.
    void Step(float deltaTime);

    DateTime LastSyncNetworkTime() const { return lastSyncNetworkTime_; }
    bool EnableSync() const { return enableSync_; }
    bool Invalid24Hour() const { return invalid24Hour_; }
    bool Invalid1Hour() const { return invalid1Hour_; }
    float SecondsSinceSync() const { return secondsSinceSync_; }
    std::int32_t CheckFrameCounter() const { return checkFrameCounter_; }
    bool Requesting() const { return requesting_; }

protected:
    void update() override;

private:
    bool IsWithinHours(int hours) const;
    void RequestNetworkTime();

    DateTime lastSyncNetworkTime_{};
    bool enableSync_ = true;
    bool invalid24Hour_ = false;
    bool invalid1Hour_ = false;
    float secondsSinceSync_ = 0;
    std::int32_t checkFrameCounter_ = 0;
    bool requesting_ = false;

    struct Listener {
        ListenerId id;
        SyncListener listener;
    };
    std::shared_ptr<const std::vector<Listener>> listeners_ =
        std::make_shared<const std::vector<Listener>>();
    ListenerId nextListener_ = 1;
};

}  // namespace game
