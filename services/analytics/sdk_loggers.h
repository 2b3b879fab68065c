#pragma once
// The events' way to the outside channels. Each logger turns the game's parameters
// into what its SDK takes and never lets a failure of the SDK out.

#include <string_view>

#include "services/analytics/analyse_param.h"

namespace game {

// The mobile analytics SDK; off until the SDK manager has started it.
class AnalyticsSdkLogger {
public:
    // An integer name gets the prefix "F"; int and long values go as 64-bit integers,
    // doubles as floating numbers, anything else as its text; a parameter without a
    // value is left out.
    static void Log(std::string_view eventName, const AnalyseParams& parameters);
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
};

// The social network's app-event SDK; off until the SDK manager has started it.
class SocialSdkLogger {
public:
    // An integer name gets the prefix "B"; int and double values go as they are,
    // anything else as its text; a parameter without a value is left out.
    static void Log(std::string_view eventName, const AnalyseParams& parameters);
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
};

// The attribution SDK: promotion events only, every value as its text. A parameter
// name given twice, or a value without a text, drops the whole event.
class AttributionLogger {
public:
    static void Log(std::string_view eventName, const AnalyseParams& parameters);
};

// A second attribution service: looks the token up and sends nothing.
class SecondAttributionLogger {
public:
    static void Log(std::string_view eventName);
};

class LogUtil {
public:
    // One line of the tagged log under S_AD.
    static void Log(std::string_view text);
};

// The text a channel gets for a value: strings as they are, numbers in decimal, true
// and false, lists as their JSON. Throws std::invalid_argument for no value.
std::string AnalyseValueText(const AnalyseValue& value);

}  // namespace game
