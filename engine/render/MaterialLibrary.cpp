#include "engine/render/MaterialLibrary.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// Null entries remember a failed load, so a missing asset is reported once.
using Cache = std::map<std::string, std::shared_ptr<Material>, std::less<>>;

struct WorldMaterials : Cache {};

// Without a world (nothing to read through) only what code adds, kept for the process.
Cache& Fallback() {
    static Cache fallback;
    return fallback;
}

// The world's, as its text loader is what the materials were read through; a material written through
// (a colour change) stays in the world that changed it.
Cache& cache() {
    if (World* w = World::Current()) return w->Service<WorldMaterials>();
    return Fallback();
}
} // namespace

std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    std::string key(name);
    std::shared_ptr<Material> result;
    World* world = World::Current();
    auto text = world ? world->LoadText("Materials/" + key) : std::nullopt;
    if (!text) {
        Log::Error("material not found: " + key);
    } else if (auto m = Material::FromJson(*text, key)) {
        result = std::make_shared<Material>(std::move(*m));
    }
    c.emplace(key, result);
    return result;
}

void MaterialLibrary::Add(std::shared_ptr<Material> material) {
    if (!material) return;
    cache()[material->Name()] = std::move(material);
}

std::shared_ptr<Material> MaterialLibrary::Default() {
    static std::shared_ptr<Material> d = [] {
        auto m = std::make_shared<Material>("Default");
        m->SetColor("_Color", glm::vec4(0.8f, 0.8f, 0.82f, 1.f));
        return m;
    }();
    return d;
}

} // namespace engine
