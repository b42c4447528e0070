/*
 * Keeps a scene's objects in a flat owning vector, with each object recording its own index so
 * that it can be taken out without a search. Roots are the entries whose transform has no parent.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::~Scene() {
    // Children first would be tidier, but the objects' destructors unlink themselves either way.
    while (!m_objects.empty())
        m_objects.pop_back();
}

void Scene::Add(std::unique_ptr<GameObject> go) {
    go->m_scene = this;
    go->m_sceneIndex = m_objects.size();
    m_objects.push_back(std::move(go));
}

// Fills the gap with the last object: taking B from [A, B, C, D] leaves [A, D, C], so order is not
// kept. Null when the object is not in this scene.
std::unique_ptr<GameObject> Scene::Take(GameObject* go) {
    size_t i = go->m_sceneIndex;
    if (i >= m_objects.size() || m_objects[i].get() != go) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(m_objects[i]);
    // Skipped for the last object, whose slot the move above has just emptied.
    if (i + 1 != m_objects.size()) {
        m_objects[i] = std::move(m_objects.back());
        m_objects[i]->m_sceneIndex = i;
    }
    m_objects.pop_back();
    owned->m_scene = nullptr;
    return owned;
}

std::vector<GameObject*> Scene::GetRootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& go : m_objects)
        if (!go->GetTransform().GetParent()) roots.push_back(go.get());
    return roots;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& go : m_objects) {
        if (go->GetTransform().GetParent() || go->GetName() != first) continue;
        if (slash == std::string_view::npos) return go.get();
        // Roots may share a name, so a miss here goes on to the next one.
        if (GameObject* c = go->FindChild(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

} // namespace engine
