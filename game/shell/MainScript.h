#pragma once
#include "engine/core/Component.h"

namespace engine {
class World;
}

namespace TernGameLibs {

// The application object, alive for the whole process: while the application is paused (minimised, in
// the background, without focus) every sound is muted; on resume full volume comes back.
class MainScript : public engine::Component {
public:
    // Made once per world, in the persistent scene.
    static MainScript* Create(engine::World& world);

    void Awake() override;
    void OnDestroy() override;

    void OnApplicationPause(bool paused);
};

} // namespace TernGameLibs
