#pragma once
#include <string>
#include <vector>

// The simulator's playability check for generated charts: the chart is played headless in a world of its
// own, with an in-memory profile, under automatic steering, and every obstacle hit is revived so one run
// reports them all. True when the run reached the settlement with no hit; hits holds the record numbers
// (the start record is 1). Main thread only, and not while another level runs: it uses the level's
// managers.
bool CheckChartPlayable(const std::string& chartText, float bpm, std::vector<int>& hits);

// The same check in a child process of this binary (`simulate --json`), so it can run on a worker thread
// while the game's own level managers stay untouched. The child reports at most the first two hits.
bool CheckChartInChildProcess(const std::string& chartText, float bpm, std::vector<int>& hits);
// The child runs this process's own binary, or for one scope another program (tests, whose own binary is
// no game): the one before comes back at its end. Worlds come and go inside it without touching it.
class ScopedChartCheckProgram {
public:
    explicit ScopedChartCheckProgram(const std::string& path);
    ~ScopedChartCheckProgram();
    ScopedChartCheckProgram(const ScopedChartCheckProgram&) = delete;
    ScopedChartCheckProgram& operator=(const ScopedChartCheckProgram&) = delete;

private:
    std::string m_previous;
};
