/*
 * Splits a time into calendar day and time of day and prints both as zero-padded numbers, without
 * any time zone conversion.
 */
#include "meta/date_text.h"

#include <cstdio>

namespace game {

std::string FormatDateTimeText(DateTime t) {
    using namespace std::chrono;
    // Rounds down, so the time of day stays positive even before the epoch. 2024-03-05 07:08:09.5
    // gives "2024-03-05-07-08-09".
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{floor<seconds>(t - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u-%02d-%02d-%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace game
