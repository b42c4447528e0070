#include "game/analytics/DeviceTypeChecker.h"

#include <algorithm>
#include <cmath>

#include "engine/device/Device.h"

namespace TernGames {

ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
    return Classify(engine::Device::ScreenWidth(), engine::Device::ScreenHeight(), engine::Device::ScreenDpi());
}

ENUM_Device_Type DeviceTypeChecker::Classify(int width, int height, float dpi) {
    const int longSide = std::max(width, height);
    const int shortSide = std::min(width, height);
    const int ratio = shortSide > 0 ? longSide / shortSide : 0;
    if (ratio > 1) return ENUM_Device_Type::Phone;
    // A dpi of 0 (or an unknown one) gives no size; the ratio test above is all there is.
    if (!(dpi > 0.f) || !std::isfinite(dpi)) return ENUM_Device_Type::Pad;
    const double w = width / static_cast<double>(dpi);
    const double h = height / static_cast<double>(dpi);
    const double diagonal = std::sqrt(w * w + h * h);
    return diagonal <= kPhoneDiagonalInches ? ENUM_Device_Type::Phone : ENUM_Device_Type::Pad;
}

} // namespace TernGames
