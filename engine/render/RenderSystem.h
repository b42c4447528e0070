#pragma once
#include "engine/core/DelegateList.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderList.h"

namespace engine {

class IRenderBackend;
class World;

// Turns a world into frames for a backend. The window app calls Render() from world.onRender; with
// a backend that wants no frames (headless) Render() returns at once. Must not outlive its world.
class RenderSystem {
public:
    RenderSystem(World& world, IRenderBackend& backend);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void Render();
    const RenderList& LastList() const { return m_list; }
    IRenderBackend& Backend() { return m_backend; }

    // Called each frame after the scene's lists are built: the UI adds its 2D triangles here.
    DelegateList<Overlay&> onOverlay;

    // Registers the render components by name for templates: MeshRenderer, Camera, Light, Environment,
    // ParticleSystem, TrailRenderer.
    static void RegisterComponents();

private:
    World& m_world;
    IRenderBackend& m_backend;
    RenderList m_list;
};

} // namespace engine
