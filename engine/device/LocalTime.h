#pragma once
#include <compare>
#include <cstdint>

namespace engine {

// A local calendar date and time of day, as the device's clock shows it.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const LocalTime&) const = default;

    // 1..366
    int DayOfYear() const;
    // 0 = Sunday .. 6 = Saturday
    int DayOfWeek() const;
    // Days since 1970-01-01 on the same calendar (negative before it).
    std::int64_t CivilDays() const;
    // Whole seconds since 1970-01-01 00:00 on the same calendar; differences between two local times
    // are wall-clock differences (a daylight-saving shift is not counted).
    std::int64_t CivilSeconds() const;
};

} // namespace engine
