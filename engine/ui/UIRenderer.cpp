/*
 * Draws the UI of a world into the render system's overlay and caches the textures this needs.
 * Attach hooks Draw into onOverlay; each Draw lays out, collects the drawables and lets their
 * graphics populate a UiDrawContext, which is given this renderer. Sprite and Text answer with
 * cached textures, made on first use. The renderer owns those textures and destroys them through
 * the backend, so the backend must outlive it.
 */
#include "engine/ui/UIRenderer.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ITextBackend.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {
constexpr uint64_t kLabelFrames = 180;
}

UIRenderer::UIRenderer(World& world, IRenderBackend& backend) : m_world(world), m_backend(backend) {}

UIRenderer::~UIRenderer() {
    // The hook captures this, so it must go before the object does.
    Detach();
    for (auto& [k, e] : m_sprites)
        if (e.info.id) m_backend.DestroyTexture(e.info.id);
    for (auto& [k, e] : m_labels)
        if (e.info.id) m_backend.DestroyTexture(e.info.id);
}

void UIRenderer::Attach(RenderSystem& render) {
    Detach();
    m_render = &render;
    m_hook = Delegate<void(Overlay&)>([this](Overlay& o) { Draw(o); });
    render.onOverlay.Add(m_hook);
}

void UIRenderer::Detach() {
    if (m_render) m_render->onOverlay.Remove(m_hook);
    m_render = nullptr;
}

void UIRenderer::Draw(Overlay& overlay) {
    ++m_frame;
    // Layout comes first: the drawables are populated from resolved rectangles.
    CanvasWalker::LayoutAll(m_world);
    UiDrawContext ctx(overlay, this);
    std::vector<CanvasWalker::Drawable> list;
    CanvasWalker::CollectAll(m_world, list);
    for (auto& d : list) {
        if (d.clip != ctx.Clip()) ctx.SetClip(d.clip);
        d.graphic->Populate(ctx, *d.rect, d.alpha);
    }
    ctx.SetClip(std::nullopt);
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        // A label last drawn in frame 100 is kept through frame 280 and destroyed in 281.
        if (m_frame - it->second.lastFrame > kLabelFrames) {
            if (it->second.info.id) m_backend.DestroyTexture(it->second.info.id);
            it = m_labels.erase(it);
        } else {
            ++it;
        }
    }
}

UiDrawContext::TextureInfo UIRenderer::Sprite(const std::string& name) {
    const SpriteLibrary::Sprite* s = SpriteLibrary::Find(name);
    if (!s || s->image.Empty()) return {};
    Entry& e = m_sprites[name];
    // A new version means the name was registered again, so the old texture is replaced.
    if (e.info.id == 0 || e.version != s->version) {
        if (e.info.id) m_backend.DestroyTexture(e.info.id);
        e.info.id = m_backend.CreateTexture(s->image.width, s->image.height, s->image.rgba.data());
        // Icons are drawn from a large image at many sizes.
        if (e.info.id) m_backend.GenerateMipmaps(e.info.id);
        e.info.size = {s->image.width, s->image.height};
        e.version = s->version;
    }
    e.lastFrame = m_frame;
    return e.info;
}

UiDrawContext::TextureInfo UIRenderer::Text(const std::string& utf8, const TextStyle& style,
                                            float wrapWidth) {
    // The key covers the text, the style and the wrap width, so labels equal in these down to the
    // whole pixel share one texture.
    std::string key = utf8;
    key += '\x1f' + style.family + '\x1f' + std::to_string(style.pixelSize) + (style.bold ? "b" : "r") +
           std::to_string(style.horizontal) + '\x1f' + std::to_string(style.lineSpacing) + '\x1f' +
           std::to_string(static_cast<int>(wrapWidth));
    Entry& e = m_labels[key];
    if (e.info.id == 0) {
        const engine::Image img = Text::Backend().Render(utf8, style, wrapWidth);
        // An empty image makes no texture, and the id stays 0.
        if (!img.Empty()) {
            e.info.id = m_backend.CreateTexture(img.width, img.height, img.rgba.data());
            e.info.size = {img.width, img.height};
        }
    }
    e.lastFrame = m_frame;
    return e.info;
}

} // namespace engine::ui
