#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/BlockPool.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a scene object in its parent's space. Y is up, Z forward, X right; a
// positive angle about up turns forward toward right. Angles are degrees; Euler angles apply Z, then X,
// then Y (roll, pitch, yaw).
class Transform {
public:
    using ChildList = std::vector<Transform*, BlockAllocator<Transform*>>;

    explicit Transform(GameObject* owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* GetGameObject() const { return m_owner; }

    const glm::vec3& GetLocalPosition() const { return m_localPosition; }
    const glm::quat& GetLocalRotation() const { return m_localRotation; }
    const glm::vec3& GetLocalScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(FromEuler(degrees)); }
    glm::vec3 GetLocalEulerAngles() const { return ToEuler(m_localRotation); }

    glm::vec3 GetPosition() const { return glm::vec3(LocalToWorld()[3]); }
    void SetPosition(const glm::vec3& world);
    glm::quat GetRotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 GetEulerAngles() const { return ToEuler(GetRotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
    glm::vec3 GetLossyScale() const;

    glm::vec3 Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return GetRotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return GetRotation() * glm::vec3(0, 1, 0); }

    // Moves by delta along the object's own axes (Self) or the world axes.
    void Translate(const glm::vec3& delta, Space space = Space::Self);
    // Rotates by degrees about axis, given in the object's own axes (Self) or in world axes.
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1)); }
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const {
        return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
    }
    glm::vec3 TransformDirection(const glm::vec3& d) const { return GetRotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(GetRotation()) * d; }

    Transform* GetParent() const { return m_parent; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return m_children.size(); }
    Transform* GetChild(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    const ChildList& Children() const { return m_children; }
    // A child by name, or a descendant by a "a/b/c" path of names; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();

    // Told once when the world pose goes stale (a change here or in an ancestor); reading the pose
    // (LocalToWorld) re-arms it. Lets the contact system track moved volumes without polling them all.
    // One watcher per transform.
    class Watcher {
    public:
        virtual void OnTransformChanged(Transform& t) = 0;
        // The system the watcher belongs to, so it can tell its own watchers without a type lookup.
        virtual const void* Owner() const { return nullptr; }

    protected:
        ~Watcher() = default;
    };
    void SetWatcher(Watcher* watcher) { m_watcher = watcher; }
    Watcher* GetWatcher() const { return m_watcher; }

    static glm::quat FromEuler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);
    static glm::quat AngleAxis(float degrees, const glm::vec3& axis);

private:
    friend class GameObject;
    friend class World;
    friend class TemplateLibrary;
    void MarkDirty();
    void DetachFromParent();

    GameObject* m_owner;
    glm::vec3 m_localPosition{0.f};
    glm::quat m_localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 m_localScale{1.f};
    Transform* m_parent = nullptr;
    ChildList m_children;
    mutable glm::mat4 m_world{1.f};
    mutable bool m_dirty = true;
    Watcher* m_watcher = nullptr;
};

} // namespace engine
