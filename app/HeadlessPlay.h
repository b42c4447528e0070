#pragma once
#include <string>

// Plays one chart headless on the manual clock, steering by script, and prints one line of JSON about
// the run. Without a chart it plays the catalogue's first song.
int RunHeadless(const std::string& chartPath, float bpm, const std::string& dataDir);
