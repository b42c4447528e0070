#pragma once

// What a reward flight flies to.
enum class EndType {
    UI_TF = 0,    // a user-interface element, reached through its camera's screen point
    Scene_TF = 1, // a scene point
};
