#pragma once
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

// Process exit status: 0 when the run finished, 1 when it failed, 2 when the chart cannot be used.
int RunSimulate(const SimulateOptions& options);
