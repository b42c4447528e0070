#pragma once

namespace TernGames {

// The song list's tabs.
enum class SONGTYPE { NORMAL = 0, VIP = 1, HOT = 2, FAVORITE = 3, DAILY = 4, DIFFICULT = 5 };

} // namespace TernGames
