#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Overlay.h"
#include "engine/ui/TextStyle.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

// What a graphic draws into: overlay triangles in screen pixels, textures for sprites and labels, and
// the clip rectangle of the masks above it.
class UiDrawContext {
public:
    struct TextureInfo {
        uint32_t id = 0;
        glm::ivec2 size{0};
    };
    class Textures {
    public:
        virtual ~Textures() = default;
        virtual TextureInfo Sprite(const std::string& name) = 0;
        virtual TextureInfo Text(const std::string& utf8, const TextStyle& style, float wrapWidth) = 0;
    };

    UiDrawContext(Overlay& overlay, Textures* textures) : m_overlay(overlay), m_textures(textures) {}

    TextureInfo Sprite(const std::string& name) {
        return m_textures ? m_textures->Sprite(name) : TextureInfo{};
    }
    TextureInfo Text(const std::string& utf8, const TextStyle& style, float wrapWidth) {
        return m_textures ? m_textures->Text(utf8, style, wrapWidth) : TextureInfo{};
    }
    void SetClip(std::optional<UiRect> clip);
    const std::optional<UiRect>& Clip() const { return m_clip; }
    void Triangles(uint32_t texture, const std::vector<Overlay::Vertex>& vertices);

private:
    Overlay& m_overlay;
    Textures* m_textures;
    std::optional<UiRect> m_clip;
};

} // namespace engine::ui
