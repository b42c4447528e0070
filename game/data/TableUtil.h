#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TernGames {

// List-valued cells are stored as text and split on use.
class TableUtil {
public:
    // Splits at every "|" (empty pieces kept); a piece that is not a decimal integer gives 0: "3|5|" is 3, 5,
    // 0.
    static std::vector<int32_t> IntArray(std::string_view val);
    // Splits at every "|", empty pieces kept.
    static std::vector<std::string> StringArray(std::string_view val);
};

} // namespace TernGames
