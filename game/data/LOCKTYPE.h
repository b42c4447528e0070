#pragma once

namespace TernGames {

// How a song or character is unlocked. Song tables also use 99 for a song kept out of recommendations.
enum class LOCKTYPE { OPEN = 0, DIAMOND = 1, OnlyAD = 2, VIP = 3, OnlyDiamond = 4, Activity = 5, Level = 6 };

} // namespace TernGames
