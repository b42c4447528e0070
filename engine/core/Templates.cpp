/*
 * Turns JSON text into trees of TemplateNode, and those trees into live objects of a world. Load
 * fetches the text through the world, parses it by way of a process-wide store and keeps the
 * resulting node tree, or a null for a failure, in m_cache. Building follows a fixed order:
 * BuildTree creates the objects with m_building set, Resolve connects references once the tree
 * exists, EndBuilding clears the flag and ActivateTree lets hooks run. BuildScene takes its whole
 * list of trees through one step before it starts the next.
 */
#include "engine/core/Templates.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

using nlohmann::json;

namespace {
// The top object of a file has depth 0, so a child at depth 32 still parses and one at depth 33 is
// refused.
constexpr int kMaxDepth = 32;

// Parsed template texts, shared by every world in the process: a world reads each template's text again
// (it may differ from the last world's) but parses it only when it changed. Prototypes are not shared, as
// they hold the world's own assets.
class ParsedTexts {
public:
    std::shared_ptr<const json> Parse(const std::string& path, const std::string& text) {
        std::lock_guard lock(m_mutex);
        auto it = m_byPath.find(path);
        // The full text is compared, so a changed file under the same path is parsed again and
        // replaces its entry. Text that is not valid JSON is stored too, as a discarded value that
        // the caller must test for.
        if (it != m_byPath.end() && it->second.text == text) return it->second.parsed;
        auto parsed = std::make_shared<const json>(json::parse(text, nullptr, false));
        // Dropping the entries does not pull a tree away from a caller still reading it, since
        // each caller holds its own shared_ptr.
        if (m_byPath.size() >= kMaxEntries) m_byPath.clear(); // many paths (made-up ones): start over
        m_byPath[path] = {text, parsed};
        return parsed;
    }

private:
    static constexpr size_t kMaxEntries = 512;
    struct Entry {
        std::string text;
        std::shared_ptr<const json> parsed;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_byPath;
};

ParsedTexts& parsedTexts() {
    // A local static is built on the first call, and just once even if several threads arrive
    // together.
    static ParsedTexts texts;
    return texts;
}

bool ReadVec3(const json& j, glm::vec3& out) {
    // The size test comes before out is touched. Integers count as numbers: [0, 2, 0.5] reads as
    // (0, 2, 0.5), while [0, 2] is refused.
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}
} // namespace

const TemplateNode* TemplateLibrary::Load(std::string_view path) {
    auto it = m_cache.find(path);
    // A null entry means an earlier attempt failed; it is returned without reading the text or
    // logging again until Clear empties the cache.
    if (it != m_cache.end()) return it->second.get();
    std::string key(path);
    std::unique_ptr<TemplateNode> node;
    auto text = m_world.LoadText(key);
    if (!text) {
        Log::Error("template not found: " + key);
    } else {
        // This shared_ptr must outlive ParseNode: a nested "template" key leads back into Load and
        // Parse, which may clear the store while this tree is still being walked.
        std::shared_ptr<const json> j = parsedTexts().Parse(key, *text);
        if (j->is_discarded()) {
            Log::Error("template " + key + ": not valid JSON");
        } else {
            auto parsed = std::make_unique<TemplateNode>();
            // When ParseNode fails, node stays null and the half-filled tree is dropped.
            if (ParseNode(*j, *parsed, "template " + key, 0)) node = std::move(parsed);
        }
    }
    // Taken before the move below. The map owns the node through a unique_ptr, so the address
    // holds while the cache grows, up to Clear.
    const TemplateNode* result = node.get();
    m_cache.emplace(key, std::move(node));
    return result;
}

// Fills a freshly constructed node. False means a structural error, which rejects the whole
// enclosing template or scene; lesser mistakes, such as an unknown key or component type, are
// logged or passed over and parsing goes on.
bool TemplateLibrary::ParseNode(const json& j, TemplateNode& node, const std::string& context, int depth) {
    if (depth > kMaxDepth) {
        Log::Error(context + ": objects nested too deep");
        return false;
    }
    if (!j.is_object()) {
        Log::Error(context + ": an object must be a JSON object");
        return false;
    }
    // Handled ahead of the key loop because the JSON object yields its keys in sorted order:
    // "name" and "position" would come before "template" and be overwritten by the copy.
    if (auto t = j.find("template"); t != j.end()) {
        // Another template stands here; this node's own keys override its root.
        if (!t->is_string()) {
            Log::Error(context + ": \"template\" must be a path");
            return false;
        }
        std::string path = t->get<std::string>();
        const TemplateNode* base = Load(path);
        if (!base) return false;
        // Deep copy of the prototype tree.
        std::function<void(const TemplateNode&, TemplateNode&)> copy = [&](const TemplateNode& from,
                                                                           TemplateNode& to) {
            to.name = from.name;
            to.tag = from.tag;
            to.layer = from.layer;
            to.active = from.active;
            to.position = from.position;
            to.rotation = from.rotation;
            to.scale = from.scale;
            for (auto& p : from.components) {
                TemplateNode::Part q;
                q.type = p.type;
                q.fields = p.fields;
                // The prototype is owned by its part, so the copy gets one of its own, made from
                // the original. Types without a prototype carry their JSON in fields instead.
                if (p.prototype) q.prototype = p.type->make(p.prototype.get());
                q.hasReferences = p.hasReferences;
                to.components.push_back(std::move(q));
            }
            // Sized before the recursion, so the references handed to copy stay valid while the
            // children are filled.
            to.children.resize(from.children.size());
            for (size_t i = 0; i < from.children.size(); ++i)
                copy(from.children[i], to.children[i]);
        };
        copy(*base, node);
        // Makes Resolve start reference paths at this object, not at the root of the file that
        // names the template.
        node.refRoot = true;
    }
    for (auto& [key, value] : j.items()) {
        if (key == "template") continue;
        if (key == "name") {
            if (value.is_string()) node.name = value.get<std::string>();
        } else if (key == "tag") {
            if (value.is_string()) node.tag = value.get<std::string>();
        } else if (key == "layer") {
            if (value.is_number_integer()) node.layer = value.get<int>();
        } else if (key == "active") {
            if (value.is_boolean()) node.active = value.get<bool>();
        } else if (key == "position") {
            if (!ReadVec3(value, node.position)) Log::Warn(context + ": position must be 3 numbers");
        } else if (key == "rotation") {
            // Read into a temporary because the file holds Euler degrees while the node stores a
            // quaternion.
            glm::vec3 e;
            if (ReadVec3(value, e))
                node.rotation = Transform::FromEuler(e);
            else
                Log::Warn(context + ": rotation must be 3 angles in degrees");
        } else if (key == "scale") {
            if (!ReadVec3(value, node.scale)) Log::Warn(context + ": scale must be 3 numbers");
        } else if (key == "components") {
            if (!value.is_array()) {
                Log::Error(context + ": components must be a list");
                return false;
            }
            // Parts are appended, so components listed beside a "template" key add to those copied
            // from it; children behave the same way.
            for (auto& cj : value) {
                auto type = cj.is_object() ? cj.find("type") : cj.end();
                if (!cj.is_object() || type == cj.end() || !type->is_string()) {
                    Log::Error(context + ": a component needs a \"type\"");
                    return false;
                }
                std::string typeName = type->get<std::string>();
                const ComponentRegistry::Entry* entry = ComponentRegistry::Find(typeName);
                if (!entry) {
                    Log::Error(context + ": unknown component type " + typeName);
                    continue; // the rest of the object still builds
                }
                TemplateNode::Part part;
                part.type = entry;
                // Made even for a type that cannot be copied: reading the fields once here finds
                // unknown names and tells whether references are set. Such an instance is then
                // thrown away.
                auto proto = entry->make(nullptr);
                FieldVisitor reader = FieldVisitor::Reader(cj, context + " " + typeName);
                proto->Fields(reader);
                for (auto& [k, v] : cj.items()) {
                    if (k == "type") continue;
                    // The reader records the names that Fields asked for, so a key outside that
                    // list, a misspelt one for instance, had no effect and is reported.
                    if (std::find(reader.Seen().begin(), reader.Seen().end(), k) == reader.Seen().end())
                        Log::Warn(context + " " + typeName + ": no field named " + k);
                }
                part.hasReferences = reader.ReadReference();
                // A copyable type pays for reading its JSON once and is cloned per instance; the
                // others keep the JSON, and BuildTree reads it again each time.
                if (entry->copyable) {
                    proto->PrepareTemplate();
                    part.prototype = std::move(proto);
                } else {
                    part.fields = cj;
                }
                node.components.push_back(std::move(part));
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                Log::Error(context + ": children must be a list");
                return false;
            }
            for (auto& cj : value) {
                TemplateNode child;
                // One malformed child fails the whole tree, at whatever level it sits.
                if (!ParseNode(cj, child, context, depth + 1)) return false;
                node.children.push_back(std::move(child));
            }
        } else {
            Log::Warn(context + ": unknown key " + key);
        }
    }
    return true;
}

GameObject* TemplateLibrary::BuildTree(const TemplateNode& node, Transform* parent,
                                       std::string_view context) {
    // Name and tag copied once each, straight into place (a road has thousands of pieces).
    auto made = std::make_unique<GameObject>();
    made->m_name = node.name;
    made->m_tag = node.tag;
    GameObject* go = m_world.Adopt(std::move(made), parent);
    // RefreshLive returns early for an object with this flag, so Awake cannot run through it on a
    // half-built object. Adopt passes the flag on to children added under it.
    go->m_building = true;
    go->SetLayer(node.layer);
    // Adopt worked out the active state before the node's own flag was known, so both values are
    // set again here. An inactive parent keeps the child inactive in the hierarchy whatever the
    // node says.
    go->m_activeSelf = node.active;
    go->m_activeInHierarchy = node.active && (!parent || parent->GetGameObject()->ActiveInHierarchy());
    Transform& t = go->GetTransform();
    // Written directly, with one MarkDirty for all three. The rotation needs no normalizing, as it
    // is the identity or comes from FromEuler.
    t.m_localPosition = node.position;
    t.m_localRotation = node.rotation;
    t.m_localScale = node.scale;
    t.MarkDirty();
    go->m_components.reserve(node.components.size());
    for (auto& part : node.components) {
        // With a prototype this yields a copy of it; with null, a default component whose fields
        // are read from the kept JSON below.
        std::unique_ptr<Component> c = part.type->make(part.prototype.get());
        if (!part.prototype) {
            FieldVisitor reader =
                FieldVisitor::Reader(part.fields, std::string(context) + " " + part.type->name);
            c->Fields(reader);
        }
        go->Attach(std::move(c), part.type->hooks, part.type->name.c_str());
    }
    for (auto& child : node.children)
        BuildTree(child, &t, context);
    return go;
}

// Runs Fields a second time, now with a resolver, after the tree is built: a reference may point
// to an object that comes later than its holder.
void TemplateLibrary::Resolve(const TemplateNode& node, GameObject* go, GameObject* refRoot) {
    if (node.refRoot) refRoot = go;
    // Components line up with the node's parts (they were made from them, in order).
    const size_t n = std::min(node.components.size(), go->m_components.size());
    for (size_t i = 0; i < n; ++i) {
        if (!node.components[i].hasReferences) continue;
        FieldVisitor resolver = FieldVisitor::Resolver(refRoot);
        go->m_components[i]->Fields(resolver);
    }
    auto& children = go->GetTransform().Children();
    for (size_t i = 0; i < node.children.size() && i < children.size(); ++i)
        Resolve(node.children[i], children[i]->GetGameObject(), refRoot);
}

// The tree is complete: its hooks may run from now on.
void TemplateLibrary::EndBuilding(GameObject* root) {
    // As deep as the template, so plain recursion (no stack to allocate per instance).
    root->m_building = false;
    for (Transform* ch : root->GetTransform().Children())
        EndBuilding(ch->GetGameObject());
}

void TemplateLibrary::Finish(const TemplateNode& node, GameObject* root) {
    // References resolve against the instance's own objects, then the whole tree wakes up.
    Resolve(node, root, root);
    // Must precede ActivateTree, since RefreshLive skips objects that are still building and their
    // components would not awake.
    EndBuilding(root);
    m_world.ActivateTree(root);
}

GameObject* TemplateLibrary::Build(const TemplateNode& node, Transform* parent, std::string_view context) {
    GameObject* root = BuildTree(node, parent, context);
    Finish(node, root);
    return root;
}

GameObject* TemplateLibrary::Instantiate(std::string_view path, Transform* parent) {
    const TemplateNode* node = Load(path);
    if (!node) return nullptr;
    return Build(*node, parent, path);
}

GameObject* TemplateLibrary::Instantiate(const TemplateNode& node, Transform* parent, std::string_view context) {
    return Build(node, parent, context);
}

// Scene text is read and parsed anew on each call; templates named inside it still go through Load
// and its cache.
bool TemplateLibrary::BuildScene(const std::string& name) {
    std::string path = "Scenes/" + name;
    auto text = m_world.LoadText(path);
    if (!text) {
        Log::Error("scene not found: " + name);
        return false;
    }
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("scene " + name + ": not valid JSON");
        return false;
    }
    auto objects = j.find("objects");
    if (objects == j.end() || !objects->is_array()) {
        Log::Error("scene " + name + ": needs a list of \"objects\"");
        return false;
    }
    // Every node is parsed before the first object is created, so a malformed entry makes the
    // scene fail without leaving part of it in the world.
    std::vector<TemplateNode> nodes(objects->size());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!ParseNode((*objects)[i], nodes[i], "scene " + name, 0)) return false;
    // Build every object first, so Awake can find the scene's other objects.
    std::vector<GameObject*> roots;
    for (auto& n : nodes)
        roots.push_back(BuildTree(n, nullptr, "scene " + name));
    // Each top-level object is the starting point for its own references, so a path is not looked
    // up from the other roots.
    for (size_t i = 0; i < roots.size(); ++i)
        Resolve(nodes[i], roots[i], roots[i]);
    // Cleared on all roots before any wakes, because an Awake on the first root may already act on
    // components of a later one.
    for (GameObject* r : roots)
        EndBuilding(r);
    for (GameObject* r : roots)
        m_world.ActivateTree(r);
    return true;
}

} // namespace engine
