#pragma once
#include <string>

struct GameOptions {
    bool headless = false;   // no window, no sound device, the manual clock
    bool autoplay = false;   // taps and steering by script (always on headless)
    int songs = 1;           // with autoplay: songs to play before quitting
    bool calibrate = false;  // with autoplay: then run the latency calibration from the song list
    bool soakReport = false; // with autoplay: back to the song list after each song, counts printed there
    std::string screenshot;  // offscreen: write a PNG after `frames` frames and exit
    int frames = 60;
    int width = 540;
    int height = 960;
    bool sizeGiven = false;  // --width or --height: else the window opens at the size it last had
    std::string dataDir;
    std::string ads;         // rewarded-advert outcome for this run: granted, denied or unavailable
    bool verbose = false;    // the game log is echoed on stderr
    bool allowTracking = true; // with autoplay: the answer to the tracking-consent question
    bool startupReport = false; // print the cold start's time to an interactive song list and exit
    std::string contentUrl;  // the content server, "{0}" where the path goes; empty: built-in content only
};

// The whole game: start-up, the song list, levels and their screens, in a window, offscreen for a
// screenshot, or headless with autoplay (one JSON line per settlement on stdout).
int RunGame(const GameOptions& options);
