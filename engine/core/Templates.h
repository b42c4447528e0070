#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"

namespace engine {

class World;
class GameObject;
class Transform;

// One object of a template or scene file, with its components as ready-made prototypes.
struct TemplateNode {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool refRoot = false; // reference paths below resolve from here (a template's own root)
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    struct Part {
        const ComponentRegistry::Entry* type = nullptr;
        std::unique_ptr<Component> prototype;
        nlohmann::json fields;     // kept for types that cannot be copied, read again per instance
        bool hasReferences = true; // some reference field is set, so instances resolve theirs
    };
    std::vector<Part> components;
    std::vector<TemplateNode> children;
};

// Object templates: JSON object trees under the assets folder, instantiated by path ("InMap/SoundRoad"
// reads InMap/SoundRoad.json), cached after their first load. Scene files (Scenes/<name>.json) are lists
// of such trees. A node may stand for another template: {"template": "InMap/Box", "position": [...]}.
class TemplateLibrary {
public:
    explicit TemplateLibrary(World& world) : m_world(world) {}

    // Null, with a log line, when the template is missing or malformed (and remembered as such).
    const TemplateNode* Load(std::string_view path);
    GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
    // A template already loaded (what Load returned), without looking its path up again: for callers
    // that make thousands of one piece. context names it in log lines.
    GameObject* Instantiate(const TemplateNode& node, Transform* parent, std::string_view context);
    // Builds the objects of Scenes/<name>.json into the active scene; false when the file is bad.
    bool BuildScene(const std::string& name);
    void Clear() { m_cache.clear(); }
    size_t CachedCount() const { return m_cache.size(); }

private:
    bool ParseNode(const nlohmann::json& j, TemplateNode& node, const std::string& context, int depth);
    GameObject* Build(const TemplateNode& node, Transform* parent, std::string_view context);
    GameObject* BuildTree(const TemplateNode& node, Transform* parent, std::string_view context);
    void Resolve(const TemplateNode& node, GameObject* go, GameObject* refRoot);
    void Finish(const TemplateNode& node, GameObject* root);
    static void EndBuilding(GameObject* root);

    World& m_world;
    std::map<std::string, std::unique_ptr<TemplateNode>, std::less<>> m_cache;
};

} // namespace engine
