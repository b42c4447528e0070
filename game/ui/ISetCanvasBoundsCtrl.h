#pragma once
#include <cstdint>

#include <glm/glm.hpp>

namespace TernGames {

// A platform's correction of the safe area the screen reports: (x, y, width, height) in pixels, adjusted
// in place.
class ISetCanvasBoundsCtrl {
public:
    virtual ~ISetCanvasBoundsCtrl() = default;
    virtual void OnUpdate(glm::vec4& safeArea, bool hasNotch, int32_t notchHeight) = 0;
};

} // namespace TernGames
