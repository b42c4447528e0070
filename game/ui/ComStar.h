#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
}
} // namespace engine

namespace TernGames {

// A star widget: the empty star, and the lit star popping in with a scale animation and a small burst.
// Used by the in-level overlay (lit as the run passes its threshold) and the settlement screen.
class ComStar : public engine::Component {
public:
    engine::ComponentRef<engine::ui::Image> starBg;
    engine::ComponentRef<engine::ui::Image> star;
    engine::ObjectRef activeEffect; // may be absent
    float timeScale = 0.75f;
    bool IsActive = false;
    // Progress fraction past which the in-level overlay lights it. A star whose threshold was never set
    // never lights.
    float Threshold = std::numeric_limits<float>::infinity();

    void ActiveStar(bool value);

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
};

} // namespace TernGames
