#pragma once
#include <string>

// `tempotrail profile --data-dir D [--json]`: the profile stored in D (coins, stars per song, unlocks,
// settings) on stdout. 0 printed, 1 no readable profile there.
int RunProfile(const std::string& dataDir, bool json);
