#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace TernGames {

// A nested drawing surface that takes its parent layer's sorting plus an offset, so it stays just above
// the window it belongs to whatever layer that window opens on.
class CanvasAutoSet : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    int32_t NeedAdd = 0;
};

} // namespace TernGames
