/*
 * Steps a particle system by hand and draws it as UI triangles. Take finds the system on the same
 * object and keeps it disabled, Update calls Take before each simulation step, and Populate turns
 * the live particles into one vertex list. A particle's colour and size are its own values times
 * the curves sampled by Keyed, and its shape is either a sprite or one of three looks. Populate
 * reads the cached reference without searching, so nothing is drawn until OnEnable or Update has
 * found a system.
 */
#include "game/ui/UIParticles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SortingLayer.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiMesh.h"

namespace TernGames {
namespace {

// Indexed by Look, so the order here must match the enum.
constexpr const char* kLooks[] = {"disc", "sparkle", "confetti"};

// Samples evenly spaced keys at t in 0..1. With three keys, t = 0.75 gives x = 1.5, so i = 1 and f
// = 0.5: halfway between the last two keys. At t = 1 the cap on i keeps i + 1 inside the list, and
// f = 1 gives the last key. No keys give 1, which leaves the product it goes into unchanged.
template <class T> T Keyed(const std::vector<T>& keys, float t) {
    if (keys.empty()) return T(1.f);
    if (keys.size() == 1) return keys[0];
    const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(keys.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    const float f = x - static_cast<float>(i);
    return keys[i] * (1.f - f) + keys[i + 1] * f;
}

using Vertex = engine::Overlay::Vertex;

void Append(std::vector<Vertex>& out, engine::ui::UiMesh& mesh) {
    out.insert(out.end(), mesh.Vertices().begin(), mesh.Vertices().end());
}

// A quadrilateral around `c` with half-extents (a along dir, b across it).
std::vector<glm::vec2> Diamond(glm::vec2 c, glm::vec2 dir, float a, float b) {
    const glm::vec2 n(-dir.y, dir.x);
    return {c - dir * a, c - n * b, c + dir * a, c + n * b};
}
std::vector<glm::vec2> Box(glm::vec2 c, glm::vec2 dir, float a, float b) {
    const glm::vec2 n(-dir.y, dir.x);
    return {c - dir * a - n * b, c + dir * a - n * b, c + dir * a + n * b, c - dir * a + n * b};
}

} // namespace

void UIParticles::Fields(engine::FieldVisitor& v) {
    Graphic::Fields(v);
    // Starts as the current look's name; a name read below that matches no entry leaves the look
    // as it was.
    std::string s = kLooks[static_cast<size_t>(look)];
    v("look", s);
    v("sprite", sprite);
    if (v.GetMode() != engine::FieldVisitor::Mode::Read) return;
    for (size_t i = 0; i < std::size(kLooks); ++i)
        if (s == kLooks[i]) look = static_cast<Look>(i);
}

bool UIParticles::SortingOverride(int& layerIndex, int& order) const {
    const engine::ParticleSystem* ps = m_system.Get();
    // This method is const and cannot store what it finds, so it searches on each call until Take
    // has filled the reference.
    if (!ps) ps = GetComponent<engine::ParticleSystem>();
    if (!ps || !ps->useSorting) return false;
    layerIndex = engine::ui::SortingLayer::Index(ps->sortingLayerName);
    order = ps->sortingOrder;
    return true;
}

engine::ParticleSystem* UIParticles::Take() {
    engine::ParticleSystem* ps = m_system.Get();
    if (!ps) {
        ps = GetGameObject()->GetComponent<engine::ParticleSystem>();
        m_system.Reset(ps);
    }
    // Disabled, it is in no camera's list; Play and Simulate work all the same.
    if (ps && ps->IsEnabled()) ps->SetEnabled(false);
    return ps;
}

void UIParticles::OnEnable() {
    Take();
}

void UIParticles::Update() {
    if (engine::ParticleSystem* ps = Take()) ps->Simulate(static_cast<float>(GetWorld().Time().deltaTime));
}

void UIParticles::Populate(engine::ui::UiDrawContext& ctx, const engine::ui::RectTransform& rt,
                           float groupAlpha) {
    engine::ParticleSystem* ps = m_system.Get();
    if (!ps || ps->ParticleCount() == 0) return;
    const glm::vec4 tint = DrawColor(groupAlpha);
    if (tint.a <= 0.f) return;
    // Screen pixels per canvas unit; the sign is dropped because a flipped axis must not give
    // negative sizes.
    const float ppu = std::abs(rt.ScreenScale().y);
    // A sprite name that the library does not know falls back to the drawn looks, with texture id
    // 0.
    const bool textured = !sprite.empty() && engine::ui::SpriteLibrary::Find(sprite);
    const uint32_t texture = textured ? ctx.Sprite(sprite).id : 0;
    std::vector<Vertex> out;
    out.reserve(static_cast<size_t>(ps->ParticleCount()) * 24);
    size_t index = 0;
    for (const engine::ParticleSystem::Particle& p : ps->Particles()) {
        // Counted before the skips below, so a faded particle does not shift the phase of those
        // after it.
        ++index;
        const float t = p.age / p.lifetime;
        glm::vec4 c = p.color * tint * Keyed(ps->colorOverLifetime, t);
        if (c.a <= 0.003f) continue;
        // A size of 10 at a key of 0.5 and 2 pixels per unit makes 10 pixels, so r is 5.
        const float size = p.size * Keyed(ps->sizeOverLifetime, t) * ppu;
        if (size <= 0.5f) continue;
        const glm::vec2 at = rt.LocalToScreen(glm::vec2(p.position.x, p.position.y));
        const float r = size * 0.5f;
        const engine::ui::UiRect box{at - glm::vec2(r), glm::vec2(size)};
        if (textured) {
            engine::ui::UiMesh m(box, c);
            m.Quad(box);
            Append(out, m);
            continue;
        }
        switch (look) {
        case Look::Disc: {
            // Halo first, core second, so that the core is laid over the faint outer disc.
            glm::vec4 halo = c;
            halo.a *= 0.35f;
            engine::ui::UiMesh outer(box, halo);
            outer.Ring(at, r, 0.f, 0.f, 360.f);
            Append(out, outer);
            engine::ui::UiMesh inner(box, c);
            inner.Ring(at, r * 0.55f, 0.f, 0.f, 360.f);
            Append(out, inner);
            break;
        }
        case Look::Sparkle: {
            // Two thin crossing diamonds and a bright core; the glint turns slowly as it lives.
            const float a = 0.6f * p.age + static_cast<float>(index % 7) * 0.45f;
            // The index spreads the angles over seven steps of 0.45 rad, so neighbours do not
            // glint in step.
            const glm::vec2 d(std::cos(a), std::sin(a));
            engine::ui::UiMesh m1(box, c);
            m1.Convex(Diamond(at, d, r, r * 0.22f));
            Append(out, m1);
            engine::ui::UiMesh m2(box, c);
            m2.Convex(Diamond(at, glm::vec2(-d.y, d.x), r, r * 0.22f));
            Append(out, m2);
            // 60% of the way to white at the same alpha: pure red becomes (1, 0.6, 0.6).
            glm::vec4 core = glm::mix(c, glm::vec4(1.f, 1.f, 1.f, c.a), 0.6f);
            engine::ui::UiMesh m3(box, core);
            m3.Ring(at, r * 0.2f, 0.f, 0.f, 360.f);
            Append(out, m3);
            break;
        }
        case Look::Confetti: {
            // Paper bits flutter: their width swings as they spin about their long axis.
            glm::vec2 v(p.velocity.x, p.velocity.y);
            const float len = glm::length(v);
            const float spin = 9.f * p.age + static_cast<float>(index % 11);
            // A particle that hardly moves has no direction to normalise; dividing by a zero
            // length would give NaN.
            glm::vec2 d = len > 1e-3f ? v / len : glm::vec2(1.f, 0.f);
            const float turn = 0.8f * std::sin(spin * 0.5f);
            d = glm::vec2(d.x * std::cos(turn) - d.y * std::sin(turn),
                          d.x * std::sin(turn) + d.y * std::cos(turn));
            // The floor of 0.25 keeps the bit from vanishing edge-on: with r = 8 the half-width
            // swings between 1 and 4.
            const float across = std::max(0.25f, std::abs(std::cos(spin))) * r * 0.5f;
            engine::ui::UiMesh m(box, c);
            m.Convex(Box(at, d, r, across), false);
            Append(out, m);
            break;
        }
        }
    }
    // One call with one texture is enough because the sprite is chosen for the whole system, not
    // per particle.
    if (!out.empty()) ctx.Triangles(texture, out);
}

} // namespace TernGames
