/*
 * Keeps a queue of timed positions and turns it into a camera-facing strip of triangles.
 * LateUpdate samples the object's position, expiring points at the front of the queue and moving
 * or adding the head at the back. AppendVertices reads the same queue without changing it.
 * Enabling enters the component in the shared ComponentList; disabling or destroying takes it out.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ComponentList.h"

namespace engine {

void TrailRenderer::Fields(FieldVisitor& v) {
    v("time", time);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("minVertexDistance", minVertexDistance);
    v("emitting", emitting);
    v("blend", m_blendName);
    // Any text other than "alpha" gives Additive.
    if (v.GetMode() == FieldVisitor::Mode::Read)
        blend = m_blendName == "alpha" ? ParticleBlend::Alpha : ParticleBlend::Additive;
}

void TrailRenderer::OnEnable() {
    ComponentList<TrailRenderer>::Instance().Add(this);
}

TrailRenderer::~TrailRenderer() {
    ComponentList<TrailRenderer>::Instance().Remove(this);
}

void TrailRenderer::OnDisable() {
    ComponentList<TrailRenderer>::Instance().Remove(this);
    m_points.clear();
}

void TrailRenderer::LateUpdate() {
    Sample(GetWorld().Time().time);
}

void TrailRenderer::Sample(double now) {
    m_now = now;
    while (!m_points.empty() && now - m_points.front().time > time)
        m_points.pop_front();
    if (!emitting || time <= 0.f) return;
    const glm::vec3 here = GetTransform().GetPosition();
    // The head follows the object; it becomes a fixed point once it is far enough from the one before.
    if (m_points.size() >= 2) {
        const Point& before = m_points[m_points.size() - 2];
        // With a spacing of 0.1, a head 0.04 from the point before it is moved; at 0.12 it stays
        // fixed and a new head is added.
        if (glm::distance(before.position, m_points.back().position) < std::max(minVertexDistance, 1e-4f)) {
            m_points.back() = {here, now};
            return;
        }
    }
    // An object at rest renews the head's time instead of stacking points in one place.
    if (m_points.empty() || m_points.back().position != here)
        m_points.push_back({here, now});
    else
        m_points.back().time = now;
}

size_t TrailRenderer::AppendVertices(const BillboardView& view, std::vector<DynamicVertex>& out) const {
    if (m_points.size() < 2 || time <= 0.f) return 0;
    const size_t before = out.size();
    const double now = std::max(m_now, view.time);
    // The sideways direction is perpendicular to both the trail and the line to the eye. End
    // points use their single neighbour; a trail pointing straight at the eye has no such
    // direction and takes view.right.
    auto side = [&](size_t i) {
        const glm::vec3 a = m_points[i > 0 ? i - 1 : i].position;
        const glm::vec3 b = m_points[i + 1 < m_points.size() ? i + 1 : i].position;
        glm::vec3 along = b - a;
        glm::vec3 toEye = view.position - m_points[i].position;
        glm::vec3 s = glm::cross(along, toEye);
        float len = glm::length(s);
        return len > 1e-6f ? s / len : view.right;
    };
    DynamicVertex prevL, prevR;
    for (size_t i = 0; i < m_points.size(); ++i) {
        // 0 at the head, 1 where a point is about to expire.
        const float age = std::clamp(static_cast<float>((now - m_points[i].time) / time), 0.f, 1.f);
        const float w = glm::mix(startWidth, endWidth, age) * 0.5f;
        const glm::vec4 c = glm::mix(startColor, endColor, age);
        const glm::vec3 s = side(i) * w;
        DynamicVertex l{m_points[i].position - s, {age, 0.f}, c}, r{m_points[i].position + s, {age, 1.f}, c};
        // Each gap between points gives two triangles, so four points append 18 vertices.
        if (i > 0) out.insert(out.end(), {prevL, prevR, r, prevL, r, l});
        prevL = l;
        prevR = r;
    }
    return out.size() - before;
}

} // namespace engine
