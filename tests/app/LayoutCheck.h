#pragma once
#include <string>
#include <vector>

#include "engine/ui/UiRect.h"

namespace engine {
class World;
class GameObject;
} // namespace engine

namespace tt::test {

// A control a finger can tap now: the nearest click handler above a hittable graphic, with the part of its
// graphics' screen rectangles that no mask clips away (pixels, origin bottom-left).
struct TapTarget {
    engine::GameObject* go = nullptr;
    engine::ui::UiRect rect;
    std::string name; // the path from its window or item, for the messages
    engine::GameObject* coveredBy = nullptr; // another control drawn over its middle
};

// Every tappable control on screen, laid out for the current screen; controls behind a window that takes
// the taps (a modal's backdrop) are left out.
std::vector<TapTarget> TapTargets(engine::World& world);

// What keeps a finger from the screen's controls: two controls that overlap (one that fills most of the
// screen, a tap-anywhere area, may hold others), a control that reaches outside the safe area, a control
// whose middle another one covers. One line each; empty when the layout is sound.
std::vector<std::string> LayoutProblems(engine::World& world);

} // namespace tt::test
