/*
 * Each frame gathers the world into one reused render list, lets overlay listeners add to it, and
 * submits it to the backend.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

RenderSystem::RenderSystem(World& world, IRenderBackend& backend) : m_world(world), m_backend(backend) {}

void RenderSystem::Render() {
    if (!m_backend.WantsFrames()) return;
    m_list.Build(m_world);
    // Listeners run after Build and before the count below, so overlayDraws includes the batches
    // they add and Submit gets the finished list.
    onOverlay.Invoke(m_list.overlay);
    m_list.stats.overlayDraws = static_cast<int>(m_list.overlay.Batches().size());
    m_backend.Submit(m_list);
}

void RenderSystem::RegisterComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<Environment>("Environment");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<TrailRenderer>("TrailRenderer");
}

} // namespace engine
