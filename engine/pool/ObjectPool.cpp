/*
 * Hands out, takes back and counts template instances through two structures: m_entries maps an
 * object to its path and pooled flag, and m_free stacks the returned refs by path. Return sets the
 * flag and pushes the ref; Get pops it, clears the flag and poses the object again. Neither
 * structure keeps an object alive, so refs can go stale and are checked on use.
 */
#include "engine/pool/ObjectPool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace engine {

// The pointer returned is good only until its entry is erased.
ObjectPool::Entry* ObjectPool::Find(const GameObject* go) {
    auto it = m_entries.find(go);
    if (it == m_entries.end()) return nullptr;
    // A destroyed instance's address may have been reused by an unrelated object.
    if (it->second.ref.Get() != go) {
        m_entries.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Leaves a stale entry in place and reports it as unknown, since a const lookup cannot erase.
const ObjectPool::Entry* ObjectPool::Find(const GameObject* go) const {
    auto it = m_entries.find(go);
    if (it == m_entries.end() || it->second.ref.Get() != go) return nullptr;
    return &it->second;
}

void ObjectPool::Prune() {
    std::erase_if(m_entries, [](const auto& e) { return !e.second.ref || e.second.ref->IsPendingDestroy(); });
    for (auto& [path, list] : m_free)
        std::erase_if(list, [](const Ref<GameObject>& r) { return !r; });
    // With 100 entries left the next prune comes at 200, with 20 at 64, so the full scan is spread
    // over many additions.
    m_pruneAt = std::max<size_t>(64, m_entries.size() * 2);
}

GameObject* ObjectPool::Get(std::string_view path, Transform* parent) {
    if (m_entries.size() >= m_pruneAt) Prune();
    if (auto list = m_free.find(path); list != m_free.end()) {
        // Takes the latest return first. Stale refs are popped for good, and an emptied list falls
        // through to a new instance.
        while (!list->second.empty()) {
            Ref<GameObject> ref = list->second.back();
            list->second.pop_back();
            GameObject* go = ref.Get();
            if (!go || go->IsPendingDestroy()) continue;
            Entry* e = Find(go);
            if (!e || !e->pooled) continue;
            e->pooled = false;
            Transform& t = go->GetTransform();
            t.SetParent(parent, false);
            if (const TemplateNode* node = m_world.Templates().Load(path)) {
                t.SetLocalPosition(node->position);
                t.SetLocalRotation(node->rotation);
                t.SetLocalScale(node->scale);
            }
            go->SetActive(true);
            return go;
        }
    }
    GameObject* go = m_world.Instantiate(path, parent);
    if (!go) return nullptr;
    // Assigning replaces a dead object's entry if the new one landed at the same address.
    m_entries[go] = Entry{std::string(path), Ref<GameObject>(go), false};
    go->SetActive(true);
    return go;
}

void ObjectPool::Return(GameObject* go) {
    if (!go) return;
    Entry* e = Find(go);
    if (!e) {
        Log::Warn("object pool: " + go->GetName() + " was not made by this pool, not taken back");
        return;
    }
    if (e->pooled) return; // returned already
    if (go->IsPendingDestroy()) {
        m_entries.erase(go);
        return;
    }
    go->SetActive(false);
    e->pooled = true;
    m_free[e->path].push_back(e->ref);
}

// Adds count instances on top of those already waiting, and stops at the first that cannot be
// made.
void ObjectPool::Prewarm(std::string_view path, int count, Transform* parent) {
    for (int i = 0; i < count; ++i) {
        GameObject* go = m_world.Instantiate(path, parent);
        if (!go) break;
        go->SetActive(false);
        m_entries[go] = Entry{std::string(path), Ref<GameObject>(go), true};
        m_free[std::string(path)].push_back(Ref<GameObject>(go));
    }
}

bool ObjectPool::Owns(const GameObject* go) const {
    return go && Find(go) != nullptr;
}

bool ObjectPool::IsPooled(const GameObject* go) const {
    const Entry* e = go ? Find(go) : nullptr;
    return e && e->pooled;
}

// Counts from m_entries, because the free lists can still hold refs to dead objects.
size_t ObjectPool::PooledCount(std::string_view path) const {
    size_t n = 0;
    for (const auto& [go, e] : m_entries)
        if (e.pooled && e.path == path && e.ref && !e.ref->IsPendingDestroy()) ++n;
    return n;
}

size_t ObjectPool::OutCount(std::string_view path) const {
    size_t n = 0;
    for (const auto& [go, e] : m_entries)
        if (!e.pooled && e.path == path && e.ref && !e.ref->IsPendingDestroy()) ++n;
    return n;
}

void ObjectPool::Clear() {
    // Objects handed out stay alive, but a later Return of one finds no entry and only logs a
    // warning.
    for (auto& [go, e] : m_entries)
        if (e.pooled)
            if (GameObject* g = e.ref.Get()) m_world.Destroy(g);
    m_entries.clear();
    m_free.clear();
}

} // namespace engine
