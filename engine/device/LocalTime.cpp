/*
 * Turns calendar fields into a day count from 1970-01-01, from which the weekday, day of the year
 * and seconds are derived.
 */
#include "engine/device/LocalTime.h"

namespace engine {

std::int64_t LocalTime::CivilDays() const {
    // Days from civil date, proleptic Gregorian calendar.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Years start in March here, so the leap day comes last; 1970-01-01 gives era 4, doe 135080
    // and thus day 0.
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int LocalTime::DayOfYear() const {
    LocalTime first{year, 1, 1};
    return static_cast<int>(CivilDays() - first.CivilDays()) + 1;
}

int LocalTime::DayOfWeek() const {
    std::int64_t days = CivilDays();
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

std::int64_t LocalTime::CivilSeconds() const {
    return CivilDays() * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace engine
