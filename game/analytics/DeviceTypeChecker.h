#pragma once
#include <cstdint>

namespace TernGames {

enum class ENUM_Device_Type : int32_t { Pad = 0, Phone = 1 };

// Phone or pad from the screen: a phone when the diagonal is at most 6.5 inches or the long side is at least
// twice the short side (whole-number ratio above 1). Without a usable dpi only the ratio decides.
class DeviceTypeChecker {
public:
    static constexpr double kPhoneDiagonalInches = 6.5;
    static ENUM_Device_Type GetDeviceType();
    static ENUM_Device_Type Classify(int width, int height, float dpi);
};

} // namespace TernGames
