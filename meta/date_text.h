#pragma once
// The date-time text of the game's records and events: "yyyy-MM-dd-HH-mm-ss".

#include <string>

#include "framework/date_time_tool.h"

namespace game {

std::string FormatDateTimeText(DateTime t);

}  // namespace game
