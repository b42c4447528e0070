/*
 * Works out which click handlers a finger could reach on the laid-out screen and turns bad
 * placements into message lines. TapTargets lays out the canvases, merges the visible rectangles
 * of graphics that lead to one handler, then raycasts at the middle of each merged rectangle to
 * see what a tap there would meet. LayoutProblems checks the resulting targets against the safe
 * area, their covers and one another.
 */
#include "tests/app/LayoutCheck.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace tt::test {
namespace {

using engine::ui::UiRect;

UiRect Union(const UiRect& a, const UiRect& b) {
    // An empty `a` is the start value for a new handler, so the first rectangle replaces it
    // instead of being stretched to include it. After that, gaps are filled in: (10,10)-(20,20)
    // with (30,10)-(40,20) gives min (10,10), size (30,10).
    if (a.size.x <= 0.f || a.size.y <= 0.f) return b;
    const glm::vec2 lo = glm::min(a.min, b.min), hi = glm::max(a.Max(), b.Max());
    return UiRect{lo, hi - lo};
}

std::string PathOf(engine::GameObject* go) {
    std::string path = go->GetName();
    int depth = 0;
    // Takes at most three ancestors and stops below SafeArea: for A/B/C/D/E, the object E is named
    // B/C/D/E.
    for (engine::Transform* t = go->GetTransform().GetParent(); t && depth < 3; t = t->GetParent(), ++depth) {
        const std::string& name = t->GetGameObject()->GetName();
        if (name == "SafeArea") break;
        path = name + "/" + path;
    }
    return path;
}

// Strict: an object is not below itself.
bool IsBelow(engine::GameObject* go, engine::GameObject* ancestor) {
    for (engine::Transform* t = go->GetTransform().GetParent(); t; t = t->GetParent())
        if (t->GetGameObject() == ancestor) return true;
    return false;
}

engine::GameObject* ClickHandler(engine::ui::Graphic* g) {
    return g ? engine::ui::ExecuteEvents::GetEventHandler<engine::ui::IPointerClickHandler>(g->GetGameObject())
             : nullptr;
}

// A tap-anywhere area: at least half the screen.
bool FillsScreen(const UiRect& r) {
    const float screen = static_cast<float>(engine::Screen::Width()) * static_cast<float>(engine::Screen::Height());
    return screen > 0.f && r.size.x * r.size.y >= 0.5f * screen;
}

} // namespace

std::vector<TapTarget> TapTargets(engine::World& world) {
    engine::ui::CanvasWalker::LayoutAll(world);
    std::vector<engine::ui::CanvasWalker::Drawable> drawn;
    engine::ui::CanvasWalker::CollectAll(world, drawn);
    std::map<engine::GameObject*, UiRect> rects;
    // The map sorts by pointer, which can differ between runs; this list keeps the order of
    // drawing, so messages come out in a steady order.
    std::vector<engine::GameObject*> order;
    for (const auto& d : drawn) {
        if (!d.hittable || d.alpha <= 0.f) continue;
        engine::GameObject* handler = ClickHandler(d.graphic);
        if (!handler) continue;
        UiRect r = d.rect->ScreenRect();
        if (d.clip) r = r.Intersect(*d.clip);
        // A graphic clipped to under a pixel either way adds nothing, and a handler with no larger
        // graphic gets no entry.
        if (r.size.x < 1.f || r.size.y < 1.f) continue;
        auto [it, added] = rects.try_emplace(handler, UiRect{});
        if (added) order.push_back(handler);
        it->second = Union(it->second, r);
    }
    std::vector<TapTarget> out;
    for (engine::GameObject* go : order) {
        const UiRect& r = rects[go];
        // From the top down at its middle: a plain graphic (a modal's backdrop or panel) before the control
        // itself means it is behind a window that takes the taps, and not on screen for a finger.
        TapTarget t{go, r, PathOf(go), nullptr};
        // Stays true when the hits run out too. A hit on a handler above or below the target in
        // the hierarchy counts as reaching it.
        bool behind = true;
        for (engine::ui::Graphic* g : engine::ui::CanvasWalker::RaycastAll(world, r.Center())) {
            engine::GameObject* hit = ClickHandler(g);
            if (!hit) break;
            if (hit == go || IsBelow(hit, go) || IsBelow(go, hit)) {
                behind = false;
                break;
            }
            // Keeps the topmost other handler and goes on: a covered target is still listed if the
            // ray reaches it further down.
            if (!t.coveredBy) t.coveredBy = hit;
        }
        if (!behind) out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::string> LayoutProblems(engine::World& world) {
    std::vector<std::string> problems;
    const std::vector<TapTarget> targets = TapTargets(world);
    const glm::vec4 safe = engine::Screen::SafeArea();
    const UiRect safeRect{{safe.x, safe.y}, {safe.z, safe.w}};
    constexpr float kSlack = 1.f; // pixels of rounding
    for (const TapTarget& t : targets) {
        const UiRect in = t.rect.Intersect(safeRect);
        // A target 100 pixels wide with 99.5 inside passes; with 98 inside it is reported.
        if (in.size.x < t.rect.size.x - kSlack || in.size.y < t.rect.size.y - kSlack)
            problems.push_back(t.name + " reaches outside the safe area");
        if (t.coveredBy) problems.push_back(t.name + " is covered by " + PathOf(t.coveredBy));
    }
    for (size_t i = 0; i < targets.size(); ++i)
        for (size_t j = i + 1; j < targets.size(); ++j) {
            const TapTarget &a = targets[i], &b = targets[j];
            // A control inside another is meant to share its area, so such pairs are not compared.
            if (IsBelow(a.go, b.go) || IsBelow(b.go, a.go)) continue;
            if (FillsScreen(a.rect) || FillsScreen(b.rect)) continue;
            const UiRect both = a.rect.Intersect(b.rect);
            if (both.size.x > kSlack && both.size.y > kSlack)
                problems.push_back(a.name + " overlaps " + b.name);
        }
    return problems;
}

} // namespace tt::test
