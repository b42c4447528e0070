#pragma once
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during this frame. Positions are screen pixels, origin bottom-left.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f}; // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    float deltaTime = 0.f; // seconds since the previous frame this touch was seen
    int tapCount = 1;
};

} // namespace engine
