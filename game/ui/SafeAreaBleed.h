#pragma once
#include "engine/core/Component.h"

namespace TernGames {

// A backdrop or dim that covers the whole screen, notch and all, while the window's content keeps to
// the safe area. Its rectangle must fill its parent, and the parents up to the layer's "SafeArea" must
// fill theirs.
class SafeAreaBleed : public engine::Component {
public:
    void Update() override;
};

} // namespace TernGames
