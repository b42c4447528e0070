/*
 * Ties an object's components and its place in the hierarchy to the world. An object counts as
 * active only if it and its parent do, so a change of the flag or the parent is pushed down the
 * subtree, and the world refreshes each affected component.
 */
#include "engine/core/GameObject.h"

#include <typeinfo>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string name) {
    m_name = std::move(name);
}

GameObject::~GameObject() {
    // Normally the world has detached everything; this covers objects freed with their scene.
    for (Transform* c : m_transform.m_children)
        c->m_parent = nullptr;
    m_transform.m_children.clear();
    m_transform.DetachFromParent();
    m_components.clear();
}

Component* GameObject::Attach(std::unique_ptr<Component> c, uint32_t hooks, const char* typeName) {
    if (!c) return nullptr;
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_hooks = hooks;
    if (typeName) {
        raw->m_typeName = typeName;
    } else if (const auto* e = ComponentRegistry::Find(std::type_index(typeid(*raw)))) {
        // An unregistered type keeps the default name. The typeid of the dereferenced pointer
        // gives the derived type.
        raw->m_typeName = e->name.c_str();
    }
    m_components.push_back(std::move(c));
    if (m_world) m_world->RefreshLive(raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    Transform* p = m_transform.GetParent();
    RefreshActive(p ? p->GetGameObject()->m_activeInHierarchy : true);
}

// For example, switching on a child of an inactive parent gives true && false, so nothing goes
// live until the parent does.
void GameObject::RefreshActive(bool parentActive) {
    bool now = m_activeSelf && parentActive;
    if (now != m_activeInHierarchy) {
        m_activeInHierarchy = now;
        if (m_world && !m_building)
            for (size_t i = 0; i < m_components.size(); ++i)
                m_world->RefreshLive(m_components[i].get());
    }
    // Walks a copy, so children added or removed meanwhile do not upset the loop.
    Transform::ChildList children = m_transform.m_children;
    for (Transform* c : children)
        c->GetGameObject()->RefreshActive(m_activeInHierarchy);
}

void GameObject::OnParentChanged() {
    Transform* p = m_transform.GetParent();
    // The scene changes before the active state is recomputed.
    if (m_world && p && p->GetGameObject()->m_scene != m_scene)
        m_world->MoveToScene(this, p->GetGameObject()->m_scene);
    RefreshActive(p ? p->GetGameObject()->m_activeInHierarchy : true);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    Transform* t = m_transform.Find(path);
    return t ? t->GetGameObject() : nullptr;
}

} // namespace engine
