/*
 * Turns a box's local size and centre into world bounds and passes its settings through a field
 * visitor. The setters report a shape change just when the value differs, so setting the same
 * value again costs no new contact test.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace engine {

void BoxCollider::RegisterComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size == m_size) return;
    m_size = size;
    ShapeChanged();
}

void BoxCollider::SetCenter(const glm::vec3& center) {
    if (center == m_center) return;
    m_center = center;
    ShapeChanged();
}

Bounds BoxCollider::WorldBounds() const {
    const glm::mat4& m = GetTransform().LocalToWorld();
    glm::vec3 c(m * glm::vec4(m_center, 1.f));
    // A negative size counts like a positive one. Size (2, 2, 2) turned 45 degrees about y gives h
    // = 1 and e.x = 0.707 + 0.707 = 1.414.
    glm::vec3 h = glm::abs(m_size) * 0.5f;
    // Each world axis gets the projections of the three scaled (and turned) local half axes.
    glm::vec3 e =
        glm::abs(glm::vec3(m[0])) * h.x + glm::abs(glm::vec3(m[1])) * h.y + glm::abs(glm::vec3(m[2])) * h.z;
    return {c - e, c + e};
}

void BoxCollider::Fields(FieldVisitor& v) {
    // The visitor works on copies; values read in go through the setters, so the change is
    // reported.
    glm::vec3 size = m_size;
    glm::vec3 center = m_center;
    bool enabled = IsEnabled();
    v("size", size);
    v("center", center);
    v("enabled", enabled);
    if (v.GetMode() == FieldVisitor::Mode::Read) {
        SetSize(size);
        SetCenter(center);
        SetEnabled(enabled);
    }
}

} // namespace engine
