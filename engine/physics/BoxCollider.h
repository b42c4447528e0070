#pragma once
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

// A box trigger volume: size and centre in the object's local units, so the transform scales (and turns)
// it; contacts test the axis-aligned world box around it. Template type "BoxCollider" with fields
// "size", "center" and "enabled".
class BoxCollider final : public Collider {
public:
    const glm::vec3& GetSize() const { return m_size; }
    void SetSize(const glm::vec3& size);
    const glm::vec3& GetCenter() const { return m_center; }
    void SetCenter(const glm::vec3& center);

    Bounds WorldBounds() const override;
    void Fields(FieldVisitor& v) override;

    // Makes the type known to templates (also done when this file is linked in).
    static void RegisterComponents();

private:
    glm::vec3 m_size{1.f};
    glm::vec3 m_center{0.f};
};

} // namespace engine
