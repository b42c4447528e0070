/*
 * Keeps each transform's pose as local position, rotation and scale, and derives world values from
 * the parent chain. Changes to the local values go through MarkDirty, which flags the cached world
 * matrix of the whole subtree as stale; LocalToWorld rebuilds it on the next read, parents first.
 * World-space setters convert their argument into the parent's space and store that. Reparenting
 * and sibling order work on the parent's child list, which holds plain pointers.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::MarkDirty() {
    // A child is only ever cleaned through its parent, so a dirty node's subtree is dirty already.
    if (m_dirty) return;
    // Set before the watcher is told, so a watcher that reads the pose at once gets a rebuilt
    // matrix. Two moves with no read between them cause a single call.
    m_dirty = true;
    if (m_watcher) m_watcher->OnTransformChanged(*this);
    for (Transform* c : m_children)
        c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    m_localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    // Rotations are built up by repeated multiplication; normalizing keeps rounding from drifting
    // them off unit length, which mat4_cast relies on.
    m_localRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    m_localScale = s;
    MarkDirty();
}

const glm::mat4& Transform::LocalToWorld() const {
    if (m_dirty) {
        // Read from the right: a point is scaled, then rotated, then moved.
        glm::mat4 local = glm::translate(glm::mat4(1.f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.f), m_localScale);
        // The recursion cleans every stale ancestor first, so a clean transform has no dirty one
        // above it. MarkDirty's early return depends on that.
        m_world = m_parent ? m_parent->LocalToWorld() * local : local;
        m_dirty = false;
    }
    return m_world;
}

void Transform::SetPosition(const glm::vec3& world) {
    if (!m_parent) {
        SetLocalPosition(world);
        return;
    }
    // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local
    // (2, 0, 0).
    SetLocalPosition(glm::vec3(m_parent->WorldToLocal() * glm::vec4(world, 1.f)));
}

glm::quat Transform::GetRotation() const {
    return m_parent ? m_parent->GetRotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    // Undoes GetRotation, which multiplies the parent's rotation by the local one.
    SetLocalRotation(m_parent ? glm::inverse(m_parent->GetRotation()) * world : world);
}

glm::vec3 Transform::GetLossyScale() const {
    // Multiplies per axis and ignores rotations between the levels, so under a turned, unevenly
    // scaled parent it is an approximation.
    return m_parent ? m_parent->GetLossyScale() * m_localScale : m_localScale;
}

namespace {
// Every transform up the chain unturned and unscaled: then their product is exactly so as well, and
// nothing needs multiplying out (the usual case for road pieces under their holders).
bool PlainChain(const Transform* t) {
    // The comparison is exact; a chain that is off by rounding just takes the longer way. A null
    // transform counts as plain.
    for (; t; t = t->GetParent())
        if (t->GetLocalRotation() != glm::quat(1, 0, 0, 0) || t->GetLocalScale() != glm::vec3(1.f)) return false;
    return true;
}
} // namespace

void Transform::Translate(const glm::vec3& delta, Space space) {
    // Under an unrotated, unscaled parent (or none), a move along the own axes is a local move: no matrices.
    if (space == Space::Self &&
        (!m_parent || PlainChain(m_parent) ||
         (m_parent->GetRotation() == glm::quat(1, 0, 0, 0) && m_parent->GetLossyScale() == glm::vec3(1.f)))) {
        SetLocalPosition(m_localPosition + m_localRotation * delta);
        return;
    }
    if (space == Space::Self) {
        // Delta is in world units whatever the parent's scale: under scale 2, a move by 4 changes
        // the local position by 2.
        SetPosition(GetPosition() + GetRotation() * delta);
    } else {
        SetPosition(GetPosition() + delta);
    }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    glm::quat r = AngleAxis(degrees, axis);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) {
        SetLocalRotation(m_localRotation * r);
    } else {
        SetRotation(r * GetRotation());
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    glm::quat r = FromEuler(eulerDegrees);
    if (space == Space::Self) {
        SetLocalRotation(m_localRotation * r);
    } else {
        SetRotation(r * GetRotation());
    }
}

void Transform::DetachFromParent() {
    if (!m_parent) return;
    // From the back: a parent letting go of its newest children does not scan the older ones. A parent
    // that is being destroyed has already let go of its list.
    auto& siblings = m_parent->m_children;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    // A reverse iterator's base is one past its element, hence the step: for B in [A, B, C],
    // base() is at C and std::next(it).base() at B.
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return; // would make a cycle
    // The world pose has to be read while the old parent is still attached.
    glm::vec3 pos = GetPosition();
    glm::quat rot = GetRotation();
    glm::vec3 scale = GetLossyScale();
    DetachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            m_localPosition = glm::vec3(parent->WorldToLocal() * glm::vec4(pos, 1.f));
            m_localRotation = glm::normalize(glm::inverse(parent->GetRotation()) * rot);
            // World scale 3 under a parent of scale 2 becomes 1.5; an axis the parent flattens to
            // 0 gets 0 instead of a division by zero.
            glm::vec3 ps = parent->GetLossyScale();
            m_localScale = glm::vec3(ps.x != 0 ? scale.x / ps.x : 0.f, ps.y != 0 ? scale.y / ps.y : 0.f,
                                     ps.z != 0 ? scale.z / ps.z : 0.f);
        } else {
            m_localPosition = pos;
            m_localRotation = rot;
            m_localScale = scale;
        }
    }
    // Needed even when the local values stay, as the parent changed. GetPosition above left this
    // transform clean, so the mark gets through to the subtree and the watcher.
    MarkDirty();
    if (m_owner) m_owner->OnParentChanged();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b/" means "a/b", and an empty path returns this
        // transform.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children) {
            // The first match in sibling order is final: if two children are named "a" and just
            // the second has a "b", "a/b" gives null.
            if (c->m_owner && c->m_owner->GetName() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform, so it counts as its own child; a null ancestor gives false.
    for (const Transform* p = this; p; p = p->m_parent)
        if (p == ancestor) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index applies to the list without this entry: moving A to 2 in [A, B, C] gives [B, C,
    // A]. Larger values are clamped to the end.
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(m_parent->m_children.size());
}

glm::quat Transform::AngleAxis(float degrees, const glm::vec3& axis) {
    float len = glm::length(axis);
    // A zero axis has no direction and would divide by zero below; it means no turn.
    if (len <= 0.f) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

glm::quat Transform::FromEuler(const glm::vec3& d) {
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
    // Inverse of FromEuler (Y * X * Z), angles in 0..360.
    glm::quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; element m[col][row] in glm.
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin returns NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    // Pitch comes out within -90..90, so (120, 0, 0) returns as (60, 180, 180), the same rotation.
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With pitch at 90 up or down, yaw and roll turn about the same axis and cannot be told
        // apart, so yaw takes it all: (90, 30, 10) returns as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float r) {
        float deg = glm::degrees(r);
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        // A tiny negative angle would otherwise show as almost 360: -0.00005 becomes 0, while -30
        // becomes 330.
        if (deg >= 359.9999f) deg = 0.f;
        return deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

} // namespace engine
