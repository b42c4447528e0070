#include "game/data/UIConstDataManger.h"

#include <cmath>
#include <limits>

namespace TernGames {

float UIConstDataManger::Value(int id) {
    if (auto record = GetItem(id)) return record->value;
    engine::Log::Error("UIConst has no record " + std::to_string(id) + "; reading 0");
    return 0;
}

float UIConstDataManger::UI_Fade_Time() {
    return Value(1);
}

int UIConstDataManger::MaxPopWndCount() {
    const float v = std::trunc(Value(2));
    // Out of int range reads as the nearest bound rather than an undefined conversion.
    if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace TernGames
