#pragma once
#include <string>

struct LevelOptions {
    std::string chartPath;  // empty: the catalogue's first song
    float bpm = 120.f;
    bool headless = false;  // no window, no sound device, the manual clock; one JSON line about the run
    bool steer = false;     // in a window: the scripted finger steers (headless it always does)
    std::string screenshot; // offscreen: write a PNG after `frames` frames and exit
    int frames = 60;
    int width = 540;
    int height = 960;
    std::string dataDir;
};

// One level and no menus (the developer entry): headless with scripted steering, printing one line of
// JSON about the run; or in a window (offscreen for a screenshot), restarting at its end, steered by
// mouse or the scripted finger. With no window to open it plays headless.
int RunLevel(const LevelOptions& options);
