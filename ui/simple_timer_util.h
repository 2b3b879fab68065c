#pragma once
// A once-a-second ticker run on a page's or pop-up's routines, and the countdown texts.

#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"

namespace game {

class UIBase;

class SimpleTimerUtil {
public:
    // `name` labels the log lines; `host` runs the ticking routine (held weakly).
    SimpleTimerUtil(std::string name, const std::shared_ptr<UIBase>& host,
                    std::function<void()> tick);

    // Ticks at once, then every second of game time, until stopped. Does nothing while
    // already ticking.
    void StartCountDown();
    void StopCountDown();
    bool IsRunning() const { return routine.running(); }

    // HH:MM:SS of the time within the day (whole days are dropped); negative is 0.
    static std::string FormatHms(int seconds);
    // "2d 5h" from a day on, "HH:MM:SS" from an hour on, else "MM:SS"; negative is 0.
    static std::string FormatCompact(int seconds);
    // Digits of a number 0 .. 99 as shown: 1 below 10, else 2.
    static int DigitCount(int value);

private:
    std::string name;
    std::weak_ptr<UIBase> host;
    std::function<void()> tick;
    engine::RoutineHandle routine;
};

}  // namespace game
