#pragma once
#include <optional>
#include <string>

// The chart author's check: builds the road for a chart at a tempo and plays it headless on the manual
// clock with the real game manager, runner, contacts and steering, then reports what happened.
struct SimulateOptions {
    std::string chartPath;
    float bpm = 0;
    bool steer = true;
    bool json = false;
    bool verbose = false;
};

// One simulation: the exit status (0 finished, 1 failed, 2 unusable), for status 1 and 2 the one line
// that says why (the records whose obstacles were hit, or where a run that never ended stood), and for
// 0 and 1 the report as a JSON object.
struct SimulateResult {
    int status = 2;
    std::string problem;
    std::string reportJson;
    int starThresholds = 0;
};

// Why a chart text cannot be played (it does not parse, has no notes or asks for too much), or empty.
std::string ChartProblem(const std::string& chartText);
// Why the built-in resources cannot give a level (or, with wholeGame, the whole game): a data file or
// template that is missing or does not parse, named; nothing when all are there.
std::optional<std::string> RunFilesProblem(bool wholeGame);

// Simulates a chart given as text; chartPath and json of the options are not used.
SimulateResult SimulateChart(const std::string& chartText, const SimulateOptions& options);

// Process exit status: 0 when the run finished, 1 when it failed, 2 when the chart cannot be used.
int RunSimulate(const SimulateOptions& options);
