#pragma once
#include <cstdint>
#include <optional>

#include "engine/render/Image.h"

namespace engine {

class RenderList;

// Where a frame's render list goes: the GL backend draws it, the headless one ignores it.
class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    // False: the renderer does not even build its lists, so a headless run pays nothing for drawing.
    virtual bool WantsFrames() const { return true; }
    virtual void Submit(const RenderList& list) = 0;

    // Textures for the overlay (UI images, glyph atlases): RGBA8, top row first. 0 is never a valid id.
    virtual uint32_t CreateTexture(int width, int height, const uint8_t* rgba) = 0;
    virtual void UpdateTexture(uint32_t id, int x, int y, int width, int height, const uint8_t* rgba) = 0;
    virtual void DestroyTexture(uint32_t id) = 0;
    // Makes smaller copies of a texture drawn at many sizes (UI sprites), so it stays smooth when small.
    virtual void GenerateMipmaps(uint32_t /*id*/) {}

    // The pixels of the last submitted frame, when the backend can read them back.
    virtual std::optional<Image> ReadPixels() { return std::nullopt; }
};

} // namespace engine
