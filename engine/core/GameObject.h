#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

// A scene object: name, tag, layer, active flag, a transform and components. Created through the World
// (CreateObject, Instantiate) and owned by its scene; destroyed at the end of the frame by World::Destroy.
class GameObject : public Object {
public:
    // Held in the block pool, like the components themselves.
    using ComponentVector = std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>>;

    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    World& GetWorld() const { return *m_world; }
    Scene* GetScene() const { return m_scene; }

    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), Component::HookMaskOf<T>(), nullptr);
        return raw;
    }
    // For the template system: a component made elsewhere, with its type's hook mask and name.
    Component* Attach(std::unique_ptr<Component> c, uint32_t hooks, const char* typeName);

    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = CastComponent<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* t = CastComponent<T>(c.get())) out.push_back(t);
    }
    // This object first, then its descendants depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : m_transform.Children())
            if (T* t = c->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents(out);
        for (Transform* c : m_transform.Children())
            c->GetGameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->GetParent())
            if (T* c = t->GetGameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const ComponentVector& Components() const { return m_components; }

    // The object at a "a/b" path below this one; null when absent.
    GameObject* FindChild(std::string_view path) const;

private:
    friend class World;
    friend class Scene;

    // dynamic_cast, minus the failed hierarchy walks: whether a type is a T never changes, so the last
    // few types found not to be one are remembered (per thread) and skipped at once.
    template <class T> static T* CastComponent(Component* c) {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else {
            constexpr size_t kRemembered = 4;
            thread_local const std::type_info* notT[kRemembered] = {};
            thread_local size_t next = 0;
            const std::type_info* type = &typeid(*c);
            for (const std::type_info* no : notT)
                if (no == type) return nullptr;
            T* t = dynamic_cast<T*>(c);
            if (!t) {
                notT[next] = type;
                next = (next + 1) % kRemembered;
            }
            return t;
        }
    }

    friend class Transform;
    friend class TemplateLibrary;
    friend class Component;

    void OnParentChanged();
    void RefreshActive(bool parentActive);

    Transform m_transform{this};
    ComponentVector m_components;
    World* m_world = nullptr;
    Scene* m_scene = nullptr;
    size_t m_sceneIndex = 0;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_pendingDestroy = false;
    bool m_building = false; // inside a template instantiation: hooks wait until the tree is complete
};

template <class T> T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

template <class T> void ComponentRef<T>::Resolve(GameObject* target) {
    m_ref.Reset(target ? target->GetComponent<T>() : nullptr);
}

} // namespace engine
