#pragma once
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace engine::ui {

// What layouts read of an object: its minimum, preferred and flexible sizes in its own units.
class LayoutUtility {
public:
    // `width` is the width the object will get (for wrapped text); 0 when unknown.
    static glm::vec2 Preferred(const GameObject* go, float width = 0.f);
    static glm::vec2 Min(const GameObject* go);
    static glm::vec2 Flexible(const GameObject* go);
};

} // namespace engine::ui
