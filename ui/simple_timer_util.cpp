/*
 * Runs a callback once a second as a routine on a UI host and formats second counts as text. The
 * host is locked anew on each start and stop, so a timer that outlives its page logs an error and
 * does nothing. The routine handle is the only record of whether ticking is on.
 */
#include "ui/simple_timer_util.h"

#include <algorithm>
#include <cstdio>

#include "framework/debug_tool.h"
#include "ui/ui_base.h"

namespace game {
namespace {

// Takes the callback by value: the suspended routine then owns its copy and does not depend on the
// timer object staying alive.
engine::Routine Ticking(std::function<void()> tick) {
    for (;;) {
        if (tick)
            tick();
        co_await engine::wait_seconds(1);
    }
}

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

SimpleTimerUtil::SimpleTimerUtil(std::string name_, const std::shared_ptr<UIBase>& host_,
                                 std::function<void()> tick_)
    : name(std::move(name_)), host(host_), tick(std::move(tick_)) {
    if (name.empty())
        DebugTool::LogError(DebugTag::Timer, "timer init name is null!");
}

void SimpleTimerUtil::StartCountDown() {
    const std::shared_ptr<UIBase> owner = host.lock();
    if (!owner) {
        DebugTool::LogError(DebugTag::Timer,
                            name + "Try to use null mono start count down in StartCountDown");
        return;
    }
    // A second routine would double the ticks and overwrite the only handle that can stop the
    // first.
    if (routine.running())
        return;
    routine = owner->StartRoutine(Ticking(tick));
}

void SimpleTimerUtil::StopCountDown() {
    const std::shared_ptr<UIBase> owner = host.lock();
    if (!owner) {
        DebugTool::LogError(DebugTag::Timer,
                            name + "Try to use null mono stop count down in StopCountDown");
        return;
    }
    if (!routine.running())
        return;
    owner->StopRoutine(routine);
    routine = {};
}

std::string SimpleTimerUtil::FormatHms(int seconds) {
    const int s = std::max(0, seconds);
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second; the day is dropped, which leaves
    // 01:01:01.
    return TwoDigits(s % 86400 / 3600) + ":" + TwoDigits(s % 3600 / 60) + ":" + TwoDigits(s % 60);
}

std::string SimpleTimerUtil::FormatCompact(int seconds) {
    const int s = std::max(0, seconds);
    // Both limits are inclusive: 86400 gives "1d 0h", 3600 gives "01:00:00" and 3599 gives
    // "59:59".
    if (s >= 86400)
        return std::to_string(s / 86400) + "d " + std::to_string(s % 86400 / 3600) + "h";
    if (s >= 3600)
        return TwoDigits(s / 3600) + ":" + TwoDigits(s % 3600 / 60) + ":" + TwoDigits(s % 60);
    return TwoDigits(s / 60) + ":" + TwoDigits(s % 60);
}

int SimpleTimerUtil::DigitCount(int value) {
    return value < 10 ? 1 : 2;
}

}  // namespace game
