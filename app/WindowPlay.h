#pragma once
#include <string>

struct WindowOptions {
    std::string chartPath; // empty: the catalogue's first song
    float bpm = 120.f;
    bool steer = false;
    std::string screenshot; // write a PNG after `frames` frames and exit
    int frames = 60;
    int width = 540;
    int height = 960;
    std::string dataDir;
};

// The level in a window (or offscreen for a screenshot), with mouse steering or the scripted finger.
int RunWindow(const WindowOptions& options);
