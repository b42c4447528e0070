#pragma once
#include "engine/render/RenderBackend.h"

namespace engine {

// Draws nothing: tests and the headless game. Texture ids are handed out so UI code runs unchanged.
class HeadlessBackend : public IRenderBackend {
public:
    bool WantsFrames() const override { return false; }
    void Submit(const RenderList&) override {}
    uint32_t CreateTexture(int, int, const uint8_t*) override { return ++m_lastTexture; }
    void UpdateTexture(uint32_t, int, int, int, int, const uint8_t*) override {}
    void DestroyTexture(uint32_t) override {}

private:
    uint32_t m_lastTexture = 0;
};

} // namespace engine
