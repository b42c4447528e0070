#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// A set of scene objects loaded and unloaded together. The world owns scenes; a scene owns its objects.
class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    bool IsPersistent() const { return m_persistent; }
    size_t ObjectCount() const { return m_objects.size(); }
    std::vector<GameObject*> GetRootObjects() const;
    // A root object by name, or an object by a "root/child" path.
    GameObject* Find(std::string_view path) const;

private:
    friend class World;
    void Add(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Take(GameObject* go);

    std::string m_name;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    bool m_loaded = false;
    bool m_persistent = false;
    bool m_unloading = false;
};

} // namespace engine
