#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/ComponentList.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

// A ribbon left behind by a moving object, facing the camera, fading from its head to its tail.
// Template fields: "time" (seconds a point lives, 0.5), "startWidth" (0.3) and "endWidth" (0) at the
// head and tail, "startColor" and "endColor" (the tail's alpha usually 0), "minVertexDistance" (0.1),
// "emitting" (true), "blend" "additive" | "alpha" (additive).
class TrailRenderer : public Component {
public:
    struct Point {
        glm::vec3 position{0.f};
        double time = 0;
    };

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~TrailRenderer() override;
    void LateUpdate() override;

    // Drops every point, so a moved (or pooled and reused) object draws no streak from its old place.
    void Clear() { m_points.clear(); }
    // Records the object's current position now (LateUpdate does this every frame).
    void Sample(double now);
    size_t PositionCount() const { return m_points.size(); }
    const std::deque<Point>& Points() const { return m_points; }

    size_t AppendVertices(const BillboardView& view, std::vector<DynamicVertex>& out) const;

    float time = 0.5f;
    float startWidth = 0.3f;
    float endWidth = 0.f;
    glm::vec4 startColor{1.f};
    glm::vec4 endColor{1.f, 1.f, 1.f, 0.f};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    ParticleBlend blend = ParticleBlend::Additive;

private:
    friend class ComponentList<TrailRenderer>;
    std::string m_blendName = "additive";
    std::deque<Point> m_points; // oldest first; the last is the head, following the object
    double m_now = 0;
    ListSlot m_listSlot;
};

} // namespace engine
