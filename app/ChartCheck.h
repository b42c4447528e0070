#pragma once
#include <string>
#include <vector>

// The simulator's playability check for generated charts: the chart is played headless in a world of its
// own, with an in-memory profile, under automatic steering, and every obstacle hit is revived so one run
// reports them all. True when the run reached the settlement with no hit; hits holds the record numbers
// (the start record is 1). Main thread only, and not while another level runs: it uses the level's
// managers.
bool CheckChartPlayable(const std::string& chartText, float bpm, std::vector<int>& hits);
