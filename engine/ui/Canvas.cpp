/*
 * Keeps one list of enabled canvases, shared by all worlds, from which Roots picks and sorts those
 * of one world. OnEnable adds a canvas with a new serial; OnDisable and the destructor take it
 * out.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/SortingLayer.h"

namespace engine::ui {
namespace {
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> live;
    return live;
}
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}
} // namespace

void Canvas::Fields(FieldVisitor& v) {
    v("sortingOrder", sortingOrder);
    v("sortingLayerName", sortingLayerName);
    v("overrideSorting", overrideSorting);
}

int Canvas::SortingLayerIndex() const {
    return SortingLayer::Index(sortingLayerName);
}

void Canvas::OnEnable() {
    // Enabling again gives a higher serial, which moves the canvas above others of equal layer and
    // order.
    m_enableSerial = NextSerial();
    Live().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Live(), this);
}

Canvas::~Canvas() {
    // Erasing a canvas that OnDisable already removed does nothing.
    std::erase(Live(), this);
}

// The topmost canvas decides: each one found further up replaces the last, so a scaler on a nested
// canvas has no effect.
float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    for (Transform* t = GetTransform().GetParent(); t; t = t->GetParent())
        if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) root = c;
    if (auto* s = root->GetComponent<CanvasScaler>()) return s->ScaleFactor();
    return 1.f;
}

bool Canvas::IsRoot() const {
    for (Transform* t = GetTransform().GetParent(); t; t = t->GetParent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::Roots(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : Live())
        if (&c->GetWorld() == &world && c->IsActiveAndEnabled() && c->IsRoot()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const int la = a->SortingLayerIndex(), lb = b->SortingLayerIndex();
        if (la != lb) return la < lb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort is not stable, so the serial is needed to keep equal canvases in a fixed
        // order.
        return a->m_enableSerial < b->m_enableSerial;
    });
    return out;
}

} // namespace engine::ui
