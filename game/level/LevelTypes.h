#pragma once

// Makes the level's component types known to templates and scene files by name.
struct LevelTypes {
    static void RegisterComponents();
};
