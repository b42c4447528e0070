#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/render/Overlay.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {
class World;
class IRenderBackend;
class RenderSystem;
} // namespace engine

namespace engine::ui {

// Draws a world's canvases into the renderer's overlay each frame: root canvases by sorting order,
// graphics in tree order, masks as clip rectangles. Sprite and label textures are made on the backend
// when first drawn; a label texture unused for a few seconds of frames is freed.
class UIRenderer : public UiDrawContext::Textures {
public:
    UIRenderer(World& world, IRenderBackend& backend);
    ~UIRenderer() override;
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Hooks Draw into the render system's overlay pass (once; the renderer must outlive this).
    void Attach(RenderSystem& render);
    void Detach();
    void Draw(Overlay& overlay);

    UiDrawContext::TextureInfo Sprite(const std::string& name) override;
    UiDrawContext::TextureInfo Text(const std::string& utf8, const TextStyle& style,
                                    float wrapWidth) override;
    size_t LabelTextureCount() const { return m_labels.size(); }

private:
    struct Entry {
        UiDrawContext::TextureInfo info;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
    };
    World& m_world;
    IRenderBackend& m_backend;
    RenderSystem* m_render = nullptr;
    Delegate<void(Overlay&)> m_hook;
    std::map<std::string, Entry> m_sprites;
    std::map<std::string, Entry> m_labels;
    uint64_t m_frame = 0;
};

} // namespace engine::ui
