/*
 * Keeps primitives and added meshes in one process-wide store, so equal requests share one mesh.
 * The mutex is held through lookup and build alike, so two threads asking for the same key cannot
 * both build it.
 */
#include "engine/render/MeshLibrary.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

namespace engine {
namespace {
struct Store {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> meshes;
    std::set<std::string, std::less<>> reported;
};
Store& store() {
    static Store s;
    return s;
}

// "box" with 1 and 2.5 becomes "box:1.000000:2.500000", so values equal to six decimals share a
// mesh. Without parameters the key is the bare name, which is how Get finds what Add stored.
std::string KeyOf(std::string_view name, const std::vector<float>& params) {
    std::string key(name);
    for (float p : params) {
        key += ':';
        key += std::to_string(p);
    }
    return key;
}
} // namespace

std::shared_ptr<const Mesh> MeshLibrary::Get(std::string_view name, const std::vector<float>& params) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const std::string key = KeyOf(name, params);
    if (auto it = s.meshes.find(key); it != s.meshes.end()) return it->second;
    std::shared_ptr<const Mesh> mesh = Primitives::Build(name, params);
    if (!mesh) {
        if (s.reported.insert(std::string(name)).second) Log::Error("unknown mesh: " + std::string(name));
        return nullptr;
    }
    s.meshes.emplace(key, mesh);
    return mesh;
}

void MeshLibrary::Add(const std::string& name, std::shared_ptr<const Mesh> mesh) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.meshes[name] = std::move(mesh);
}

void MeshLibrary::Clear() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.meshes.clear();
    s.reported.clear();
}

} // namespace engine
