/*
 * Lays out the UI trees under the root canvases and flattens them into a list used for drawing and
 * hit testing. Layout resolves the root against the screen and works downwards, as each rect is
 * computed from its parent's. Collect walks the same tree, handing alpha, hit permission, clip and
 * sort key down, and appends an entry per enabled graphic, parents before children. CollectAll
 * orders the entries back to front and RaycastAll reads them from the end. Collecting and hit
 * testing use the resolved rects, so layout has to come first.
 */
#include "engine/ui/CanvasWalker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Sizes a rect to its content on the axes its fitter controls. The rect must already be resolved
// once.
void Fit(RectTransform& rt, const UiRect& parent, glm::vec2 offset, glm::vec2 scale) {
    auto* fitter = rt.GetComponent<ContentSizeFitter>();
    if (!fitter || !fitter->IsEnabled()) return;
    using F = ContentSizeFitter::FitMode;
    const GameObject* go = rt.GetGameObject();
    if (fitter->horizontalFit != F::Unconstrained) {
        const float w =
            fitter->horizontalFit == F::MinSize ? LayoutUtility::Min(go).x : LayoutUtility::Preferred(go).x;
        // sizeDelta is added to the span between the anchors, so that span is subtracted: in a
        // parent 400 wide, anchors 0.25 and 0.75 span 200, and content 260 wide needs a sizeDelta
        // of 60.
        rt.sizeDelta.x = w - (rt.anchorMax.x - rt.anchorMin.x) * parent.size.x;
        // Resolved again before the height is measured, because the preferred height below depends
        // on the new width.
        rt.Resolve(parent, offset, scale);
    }
    if (fitter->verticalFit != F::Unconstrained) {
        const float h = fitter->verticalFit == F::MinSize ? LayoutUtility::Min(go).y
                                                          : LayoutUtility::Preferred(go, rt.Size().x).y;
        rt.sizeDelta.y = h - (rt.anchorMax.y - rt.anchorMin.y) * parent.size.y;
        rt.Resolve(parent, offset, scale);
    }
}

void ResolveChildren(RectTransform& rt);

void ResolveTree(RectTransform& rt, const UiRect& parent, glm::vec2 offset, glm::vec2 scale) {
    rt.Resolve(parent, offset, scale);
    Fit(rt, parent, offset, scale);
    // Comes after Fit, when the text's own rect has its fitted size.
    if (auto* text = rt.GetComponent<Text>(); text && text->IsEnabled()) text->CheckGeometry();
    ResolveChildren(rt);
}

void ResolveChildren(RectTransform& rt) {
    if (auto* group = rt.GetComponent<LayoutGroup>(); group && group->IsEnabled()) {
        // Children first get a provisional resolve so text knows its scale for measuring.
        for (Transform* t : rt.GetTransform().Children())
            if (t->GetGameObject()->ActiveSelf())
                RectTransform::Of(t->GetGameObject())
                    ->Resolve(rt.Rect(), rt.LocalToScreen(glm::vec2(0.f)), rt.ScreenScale());
        group->Arrange(rt);
    }
    // This pass replaces the provisional rects with final ones once the group has arranged the
    // children, and goes down into their subtrees.
    const glm::vec2 offset = rt.LocalToScreen(glm::vec2(0.f));
    for (Transform* t : rt.GetTransform().Children()) {
        GameObject* go = t->GetGameObject();
        if (!go->ActiveSelf() || go->IsPendingDestroy()) continue;
        ResolveTree(*RectTransform::Of(go), rt.Rect(), offset, rt.ScreenScale());
    }
}

struct SortKey {
    int layer = 0;
    int order = 0;
};

// The inherited state is passed by value, so what one branch changes never reaches its siblings.
void CollectTree(GameObject* go, float alpha, bool hittable, std::optional<UiRect> clip, SortKey key,
                 std::vector<CanvasWalker::Drawable>& out) {
    if (!go->ActiveInHierarchy() || go->IsPendingDestroy()) return;
    // A nested canvas that does not override sorting keeps the key from above.
    if (auto* c = go->GetComponent<Canvas>(); c && c->IsEnabled() && (c->overrideSorting || c->IsRoot()))
        key = {c->SortingLayerIndex(), c->sortingOrder};
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
        // Under an inherited alpha of 0.5, a group of 0.8 gives 0.4, or 0.8 when it ignores its
        // parents. This matches CanvasGroup's upward walk but takes a single descent.
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        hittable = g->ignoreParentGroups ? g->blocksRaycasts : hittable && g->blocksRaycasts;
    }
    RectTransform* rt = RectTransform::Of(go);
    std::vector<Graphic*> graphics;
    go->GetComponents(graphics);
    for (Graphic* gr : graphics) {
        if (!gr->IsEnabled()) continue;
        // A copy, so that a graphic's own sorting does not pass to the graphics after it or to the
        // children.
        SortKey own = key;
        gr->SortingOverride(own.layer, own.order);
        out.push_back({gr, rt, alpha, hittable && gr->raycastTarget, clip, own.layer, own.order});
    }
    // Applied after this object's graphics were added, so a mask clips its descendants but not
    // itself. Nested masks narrow the clip to their overlap.
    if (auto* m = go->GetComponent<RectMask>(); m && m->IsEnabled()) {
        const UiRect r = rt->ScreenRect();
        clip = clip ? clip->Intersect(r) : r;
    }
    for (Transform* t : go->GetTransform().Children())
        CollectTree(t->GetGameObject(), alpha, hittable, clip, key, out);
}

} // namespace

void CanvasWalker::LayoutAll(World& world) {
    for (Canvas* c : Canvas::Roots(world))
        Layout(*c);
}

void CanvasWalker::Layout(Canvas& root) {
    RectTransform* rt = RectTransform::Of(root.GetGameObject());
    rt->ResolveAsRoot(glm::vec2(Screen::Width(), Screen::Height()), root.ScaleFactor());
    ResolveChildren(*rt);
}

// Resolves one subtree again from its parent's current rect. It does nothing until both have been
// resolved, or when the parent has no RectTransform, as there is no rect to start from.
void CanvasWalker::Relayout(RectTransform& rt) {
    if (!rt.Resolved()) return;
    Transform* parent = rt.GetTransform().GetParent();
    RectTransform* p = parent ? parent->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    if (!p || !p->Resolved()) return;
    ResolveTree(rt, p->Rect(), p->LocalToScreen(glm::vec2(0.f)), p->ScreenScale());
}

void CanvasWalker::Collect(Canvas& root, std::vector<Drawable>& out) {
    CollectTree(root.GetGameObject(), 1.f, true, std::nullopt,
                {root.SortingLayerIndex(), root.sortingOrder}, out);
}

// Sorting spans all roots: with roots at orders 0 and 3, a canvas nested in the first that
// overrides to 5 is collected before the second root but ends up drawn above it. Equal keys keep
// their collected order, so children stay above their parents.
void CanvasWalker::CollectAll(World& world, std::vector<Drawable>& out) {
    for (Canvas* c : Canvas::Roots(world))
        Collect(*c, out);
    // Roots come in their own order already; only graphics that sort apart move.
    std::stable_sort(out.begin(), out.end(), [](const Drawable& a, const Drawable& b) {
        if (a.sortLayer != b.sortLayer) return a.sortLayer < b.sortLayer;
        return a.sortOrder < b.sortOrder;
    });
}

std::vector<Graphic*> CanvasWalker::RaycastAll(World& world, glm::vec2 screen) {
    std::vector<Graphic*> hits;
    std::vector<Drawable> list;
    CollectAll(world, list);
    // The list runs back to front, so reading it in reverse puts the topmost hit first, which
    // Raycast relies on.
    for (auto d = list.rbegin(); d != list.rend(); ++d) {
        if (!d->hittable) continue;
        // A point outside the masks above a graphic misses it, even within its own rect.
        if (d->clip && !d->clip->Contains(screen)) continue;
        if (d->graphic->HitTest(screen, *d->rect)) hits.push_back(d->graphic);
    }
    return hits;
}

Graphic* CanvasWalker::Raycast(World& world, glm::vec2 screen) {
    auto hits = RaycastAll(world, screen);
    return hits.empty() ? nullptr : hits.front();
}

} // namespace engine::ui
