#pragma once
#include "engine/core/Component.h"

namespace engine::ui {

// Clips drawing and hits of everything below its object to the object's rectangle (scroll viewports).
class RectMask : public Component {};

} // namespace engine::ui
