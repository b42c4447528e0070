#pragma once
#include "engine/core/Component.h"

namespace TernGames {

// Puts every particle system under this object just above the nearest drawing surface it sits in.
class ParticleSystemDepthAuto : public engine::Component {
public:
    void Start() override;
};

} // namespace TernGames
