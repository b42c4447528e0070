#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/gl/GlShader.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// Draws render lists with OpenGL 3.3 core: a sky gradient behind each camera, instanced meshes with the
// lit, unlit and additive shaders (directional light, soft hemisphere ambient, distance fog, emission),
// particles and trails from one streamed buffer, then the 2D overlay. Needs a current GL context for its
// whole life; meshes are uploaded once, on first use.
//
// The engine's axes are left-handed (Z forward); the camera's view matrix flips Z into OpenGL's view
// space, which mirrors the winding of every triangle, so front faces are the clockwise ones here.
class GlBackend : public IRenderBackend {
public:
    // Null, with a log line, when the context is older than 3.3 or a shader fails to build.
    static std::unique_ptr<GlBackend> Create();
    ~GlBackend() override;

    void Submit(const RenderList& list) override;
    uint32_t CreateTexture(int width, int height, const uint8_t* rgba) override;
    void GenerateMipmaps(uint32_t id) override;
    void UpdateTexture(uint32_t id, int x, int y, int width, int height, const uint8_t* rgba) override;
    void DestroyTexture(uint32_t id) override;
    // The default framebuffer as last drawn (call before the buffers are swapped).
    std::optional<Image> ReadPixels() override;

    // Where in the window the game is drawn (x, y, width, height; origin bottom-left) and the window's
    // size: a frame narrower than the window leaves the sides to the backdrop colour.
    void SetFrame(glm::ivec4 frame, glm::ivec2 window);

    // GPU time is not measured; this is the number of draw calls the last Submit issued.
    int LastDrawCalls() const { return m_drawCalls; }

    // Frames that may be queued ahead of the rasteriser before Submit waits for the oldest. A software
    // rasteriser with worker threads keeps each queued frame's binned commands (tens of MB at 540x960)
    // and an offscreen or unpaced swap never blocks, so without a bound memory grows with the run.
    static constexpr size_t kFramesInFlight = 2;
    size_t FramesInFlight() const { return m_inFlight.size(); }
    // 0 lifts the bound (for measuring what it saves).
    void SetMaxFramesInFlight(size_t n) { m_maxInFlight = n; }

private:
    GlBackend() = default;
    bool Init();
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    GpuMesh& Upload(const class Mesh& mesh);
    void DrawPass(const RenderList& list, const struct CameraPass& pass);
    void DrawOverlay(const RenderList& list);
    bool Pillarboxed() const;
    int FrameX() const;
    int FrameY() const;
    static constexpr glm::vec3 kBackdrop{0.02f, 0.02f, 0.08f};
    void SetBlend(uint8_t blend);
    void WaitForFrameSlot();

    GlShader m_mesh, m_sky, m_dynamic, m_overlay;
    std::unordered_map<uint32_t, GpuMesh> m_meshes;
    // Ids of uploaded meshes since freed; emptied at each frame.
    std::shared_ptr<MeshReleaseQueue> m_released = std::make_shared<MeshReleaseQueue>();
    std::unordered_map<uint32_t, GLuint> m_textures;
    uint32_t m_nextTexture = 1;
    GLuint m_white = 0;
    GLuint m_instanceVbo = 0;
    size_t m_instanceCapacity = 0;
    GLuint m_dynamicVao = 0, m_dynamicVbo = 0;
    size_t m_dynamicCapacity = 0;
    GLuint m_overlayVao = 0, m_overlayVbo = 0;
    size_t m_overlayCapacity = 0;
    GLuint m_skyVao = 0;
    int m_width = 0, m_height = 0;
    glm::ivec4 m_frame{0}; // zero size: the frame is the whole window
    glm::ivec2 m_window{0};
    int m_drawCalls = 0;
    std::deque<GLsync> m_inFlight; // one fence per submitted frame, oldest first
    size_t m_maxInFlight = kFramesInFlight;
};

} // namespace engine
