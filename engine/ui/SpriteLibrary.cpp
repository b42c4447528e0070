/*
 * Stores sprites by name in one process-wide map and stamps each registration with a new version
 * number.
 */
#include "engine/ui/SpriteLibrary.h"

#include <map>

namespace engine::ui {
namespace {
std::map<std::string, SpriteLibrary::Sprite, std::less<>>& Sprites() {
    static std::map<std::string, SpriteLibrary::Sprite, std::less<>> sprites;
    return sprites;
}
uint64_t g_version = 0;
} // namespace

void SpriteLibrary::Register(const std::string& name, engine::Image image, glm::vec4 border) {
    // Registering a name again reuses its map node, so pointers handed out by Find stay valid.
    Sprite& s = Sprites()[name];
    s.image = std::move(image);
    s.border = border;
    s.version = ++g_version;
}

const SpriteLibrary::Sprite* SpriteLibrary::Find(const std::string& name) {
    auto it = Sprites().find(name);
    return it == Sprites().end() ? nullptr : &it->second;
}

} // namespace engine::ui
