#pragma once
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class World;
class GameObject;
class Transform;

// Reuses instances of object templates (short-lived effects, reward flights). The scenes still own the
// objects: one destroyed while pooled or out is simply forgotten. A returned object is deactivated and
// stays where it is until it is handed out again.
class ObjectPool {
public:
    explicit ObjectPool(World& world) : m_world(world) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // An active instance of the template ("Effect/ReceivedCoin"): a returned one when there is one, put
    // under parent with the template's own local pose before it is activated, else a new one. Null,
    // with a log line, when the template is missing.
    GameObject* Get(std::string_view path, Transform* parent = nullptr);
    // Deactivates the object and keeps it for the next Get of its template. A second return, or an object
    // this pool did not make, is ignored.
    void Return(GameObject* go);
    // Makes instances ahead of use, kept inactive.
    void Prewarm(std::string_view path, int count, Transform* parent = nullptr);

    bool Owns(const GameObject* go) const;
    bool IsPooled(const GameObject* go) const;
    // Live instances waiting in the pool, and handed out.
    size_t PooledCount(std::string_view path) const;
    size_t OutCount(std::string_view path) const;
    // Destroys the waiting instances and forgets every instance.
    void Clear();

private:
    struct Entry {
        std::string path;
        Ref<GameObject> ref;
        bool pooled = false;
    };
    Entry* Find(const GameObject* go);
    const Entry* Find(const GameObject* go) const;
    void Prune();

    World& m_world;
    std::unordered_map<const GameObject*, Entry> m_entries;
    std::map<std::string, std::vector<Ref<GameObject>>, std::less<>> m_free;
    size_t m_pruneAt = 64;
};

} // namespace engine
