/*
 * Keeps sprites in two process-wide maps: finished images, and draw functions not yet run. Find
 * answers from the first; on a miss it runs the waiting function and passes its image to Register.
 * Between calls no name is in both.
 */
#include "engine/ui/SpriteLibrary.h"

#include <map>

namespace engine::ui {
namespace {
std::map<std::string, SpriteLibrary::Sprite, std::less<>>& Sprites() {
    static std::map<std::string, SpriteLibrary::Sprite, std::less<>> sprites;
    return sprites;
}
struct Pending {
    std::function<engine::Image()> draw;
    glm::vec4 border{0.f};
};
std::map<std::string, Pending, std::less<>>& PendingSprites() {
    static std::map<std::string, Pending, std::less<>> pending;
    return pending;
}
// One counter for all names: registering A, B, then A again gives versions 1, 2, 3.
uint64_t g_version = 0;
} // namespace

void SpriteLibrary::Register(const std::string& name, engine::Image image, glm::vec4 border) {
    Sprite& s = Sprites()[name];
    s.image = std::move(image);
    s.border = border;
    s.version = ++g_version;
    PendingSprites().erase(name);
}

void SpriteLibrary::RegisterLazy(const std::string& name, std::function<engine::Image()> draw, glm::vec4 border) {
    if (!draw || Has(name)) return;
    PendingSprites()[name] = Pending{std::move(draw), border};
}

bool SpriteLibrary::Has(const std::string& name) {
    return Sprites().count(name) != 0 || PendingSprites().count(name) != 0;
}

const SpriteLibrary::Sprite* SpriteLibrary::Find(const std::string& name) {
    auto it = Sprites().find(name);
    if (it != Sprites().end()) return &it->second;
    auto pending = PendingSprites().find(name);
    if (pending == PendingSprites().end()) return nullptr;
    // Taken out of the map before draw runs, so a draw that looks up its own name gets null
    // instead of recursing.
    Pending p = std::move(pending->second);
    PendingSprites().erase(pending);
    Register(name, p.draw(), p.border);
    return &Sprites().find(name)->second;
}

} // namespace engine::ui
