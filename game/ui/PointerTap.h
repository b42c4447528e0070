#pragma once
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/WorldState.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// Taps a UI object the way a finger would: a press at the centre of its on-screen rectangle, then a
// release there one frame later, both through the input queue and the pointer event system. Used by the
// autoplay driver and by tests that press real buttons.
class PointerTap {
public:
    static constexpr int kPointerId = 40; // a touch id of its own, apart from the steering finger

    // The centre of the object's last resolved screen rectangle; none when it has none yet or is not
    // active in the hierarchy.
    static std::optional<glm::vec2> ScreenCentre(engine::GameObject* go);
    // Queues the press (false when the object cannot be tapped); Release() queues the release.
    static bool Press(engine::GameObject* go);
    static void Release();
    static bool Pressed() { return s_pressed->has_value(); }

private:
    // A press still held goes with the world it was made in.
    static inline engine::WorldLocal<std::optional<glm::vec2>> s_pressed;
};

} // namespace TernGames
