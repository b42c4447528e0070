#pragma once
#include "engine/files/Paths.h"

// The game's own names, passed to the engine: the window title, the data folder and the environment
// variables that move its folders.
inline constexpr const char* kAppTitle = "Tempo Trail";

inline engine::AppPaths GameAppPaths() {
    return {"tempotrail", "TEMPOTRAIL_DATA_DIR", "TEMPOTRAIL_ASSETS"};
}
