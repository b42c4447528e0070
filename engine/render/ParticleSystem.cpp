/*
 * Emits, moves and ages particles and writes them out as quads facing the view. Update hands the
 * frame time to Simulate, which first advances the live particles and then emits by rate and
 * bursts along a loop clock; AppendVertices turns the survivors into triangles. Play restarts the
 * clock, while Stop ends emission and lets live particles finish unless told to clear them. A
 * system with nothing left to do suspends its own updates until Play or Emit wakes it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ComponentList.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;

// Systems without a seed of their own still run the same way every time the game runs.
uint64_t NextSeed() {
    static uint64_t counter = 0x9e3779b97f4a7c15ull;
    counter += 0x9e3779b97f4a7c15ull;
    return counter;
}

// Spreads the keys evenly over 0 to 1 and blends linearly. With three keys and t = 0.75, x is 1.5,
// so the result lies halfway between the second and third. At t = 1 the min holds i at the last
// but one key, keeping i + 1 in range. The list must not be empty, which callers check.
template <class T> T Keyed(const std::vector<T>& keys, float t) {
    if (keys.size() == 1) return keys[0];
    float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(keys.size() - 1);
    size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    float f = x - static_cast<float>(i);
    return keys[i] * (1.f - f) + keys[i + 1] * f;
}

// A uniform height with a uniform angle covers the sphere evenly. The max keeps rounding from
// handing sqrt a negative number.
glm::vec3 RandomUnit(Random& r) {
    float z = r.Range(-1.f, 1.f);
    float a = r.Range(0.f, 2.f * kPi);
    float s = std::sqrt(std::max(0.f, 1.f - z * z));
    return {s * std::cos(a), z, s * std::sin(a)};
}

} // namespace

ParticleSystem::ParticleSystem() : m_random(NextSeed()) {}

void ParticleSystem::Fields(FieldVisitor& v) {
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startDelay", startDelay);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("startColor2", startColor2);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    v("gravity", gravity);
    v("drag", drag);
    v("rateOverTime", rateOverTime);
    // A flat list of time and count pairs: 0, 20, 0.5, 10 fires 20 at the start of a loop and 10
    // half a second in. A last time without a count is ignored.
    v("bursts", bursts);
    v("shape", m_shapeName);
    v("shapeAngle", shapeAngle);
    v("shapeRadius", shapeRadius);
    v("shapeBox", shapeBox);
    v("simulationSpace", m_spaceName);
    v("maxParticles", maxParticles);
    v("blend", m_blendName);
    v("material", m_materialName);
    v("minParticleSize", minParticleSize);
    v("maxParticleSize", maxParticleSize);
    v("seed", seed);
    v("useSorting", useSorting);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    // The names become enum values only when fields are read in. A blend other than "alpha" means
    // additive, and a seed of 0 keeps the one from the constructor.
    if (v.GetMode() == FieldVisitor::Mode::Read) {
        if (m_shapeName == "point")
            shape = ParticleShape::Point;
        else if (m_shapeName == "cone")
            shape = ParticleShape::Cone;
        else if (m_shapeName == "sphere")
            shape = ParticleShape::Sphere;
        else if (m_shapeName == "hemisphere")
            shape = ParticleShape::Hemisphere;
        else if (m_shapeName == "box")
            shape = ParticleShape::Box;
        else
            Log::Warn("ParticleSystem: unknown shape " + m_shapeName + "; cone is used");
        worldSpace = m_spaceName == "world";
        blend = m_blendName == "alpha" ? ParticleBlend::Alpha : ParticleBlend::Additive;
        if (seed != 0) m_random.Seed(static_cast<uint64_t>(seed));
    }
}

void ParticleSystem::Resolve() {
    if (m_resolved) return;
    // Set even if the lookup fails, so a missing material is not searched for on each call.
    m_resolved = true;
    if (!m_materialName.empty() && !m_material) m_material = MaterialLibrary::Get(m_materialName);
}

Material* ParticleSystem::GetMaterial() {
    Resolve();
    return m_material.get();
}

void ParticleSystem::OnEnable() {
    ComponentList<ParticleSystem>::Instance().Add(this);
    // A system still playing when it was disabled carries on from where it was instead of
    // restarting.
    if (playOnAwake && !m_playing) Play(false);
    SetUpdateSuspended(!m_playing && m_particles.empty());
}

ParticleSystem::~ParticleSystem() {
    ComponentList<ParticleSystem>::Instance().Remove(this);
}

void ParticleSystem::OnDisable() {
    ComponentList<ParticleSystem>::Instance().Remove(this);
}

// Without a game object there is no tree to walk, so f gets this system alone. The cast lets the
// const IsAlive share the walk with methods that change state; a callback from a const method must
// only read.
template <class F> void ParticleSystem::ForTree(bool withChildren, F&& f) const {
    if (!withChildren || !GetGameObject()) {
        f(const_cast<ParticleSystem&>(*this));
        return;
    }
    std::vector<ParticleSystem*> all;
    GetGameObject()->GetComponentsInChildren(all, true);
    for (ParticleSystem* p : all)
        f(*p);
}

// Rewinds clock, delay, carry and bursts but keeps particles that are still alive.
void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.m_playing = true;
        p.m_emitting = true;
        p.m_time = 0.f;
        p.m_delayLeft = std::max(0.f, p.startDelay);
        p.m_emitCarry = 0.f;
        p.m_nextBurst = 0;
        p.SetUpdateSuspended(false);
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& p) {
        p.m_emitting = false;
        if (clear) p.m_particles.clear();
        // While particles remain, m_playing stays true and Simulate clears it after the last one
        // dies.
        if (p.m_particles.empty()) {
            p.m_playing = false;
            p.SetUpdateSuspended(true);
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.m_particles.clear();
        if (!p.m_playing) p.SetUpdateSuspended(true);
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    ForTree(withChildren, [&](ParticleSystem& p) {
        // A system waiting out its start delay counts as alive, since Play sets m_emitting at
        // once.
        if ((p.m_playing && p.m_emitting) || !p.m_particles.empty()) alive = true;
    });
    return alive;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
    // Particles emitted without Play still need updates to move and die.
    if (!m_particles.empty()) SetUpdateSuspended(false);
}

void ParticleSystem::EmitOne() {
    // At the limit new particles are dropped, not queued; a negative limit counts as 0.
    if (static_cast<int>(m_particles.size()) >= std::max(0, maxParticles)) return;
    Random& r = m_random;
    Particle p;
    glm::vec3 dir(0.f, 1.f, 0.f);
    switch (shape) {
    case ParticleShape::Point:
        dir = RandomUnit(r);
        break;
    case ParticleShape::Cone: {
        float a = r.Range(0.f, 2.f * kPi);
        // The square root spreads points evenly over the disc; a plain random radius would crowd
        // the centre.
        float rad = shapeRadius * std::sqrt(r.Value01());
        p.position = {std::cos(a) * rad, 0.f, std::sin(a) * rad};
        // The tilt grows towards the rim: with an angle of 30 and a radius of 2, a start 1 from
        // the axis leans 15 degrees. A zero radius takes a random share instead of dividing by
        // zero.
        float tilt = glm::radians(std::clamp(shapeAngle, 0.f, 89.f)) *
                     (shapeRadius > 0.f ? rad / shapeRadius : r.Value01());
        dir = {std::cos(a) * std::sin(tilt), std::cos(tilt), std::sin(a) * std::sin(tilt)};
        break;
    }
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere:
        dir = RandomUnit(r);
        if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
        // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius.
        p.position = dir * shapeRadius * std::cbrt(r.Value01());
        break;
    case ParticleShape::Box:
        p.position = glm::vec3(r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f)) * shapeBox;
        break;
    }
    auto range = [&](const glm::vec2& v) {
        // Equal ends draw no random number. The number and order of draws decide what a seed
        // produces, so reordering them changes every seeded effect.
        return v.x == v.y ? v.x : r.Range(std::min(v.x, v.y), std::max(v.x, v.y));
    };
    p.velocity = dir * range(startSpeed);
    p.size = range(startSize);
    // The floor keeps the division by lifetime in AppendVertices away from zero.
    p.lifetime = std::max(0.01f, range(startLifetime));
    p.color = startColor;
    if (startColor2.a >= 0.f) p.color = glm::mix(startColor, startColor2, r.Value01());
    if (worldSpace && GetGameObject()) {
        const glm::mat4& m = GetTransform().LocalToWorld();
        p.position = glm::vec3(m * glm::vec4(p.position, 1.f));
        // With w = 0 the velocity takes the object's rotation and scale but not its position.
        p.velocity = glm::vec3(m * glm::vec4(p.velocity, 0.f));
    }
    m_particles.push_back(p);
}

void ParticleSystem::Update() {
    Simulate(static_cast<float>(GetWorld().Time().deltaTime));
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f || (!m_playing && m_particles.empty())) return;
    // Live particles move first; those emitted in this step start their lives at its end.
    glm::vec3 down(0.f, -kGravity * gravity, 0.f);
    if (!worldSpace && GetGameObject() && gravity != 0.f)
        down = GetTransform().InverseTransformDirection(down); // gravity pulls down in the world
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity; the max stops a long step from reversing
    // it.
    const float keep = std::max(0.f, 1.f - drag * dt);
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still advanced
            // in this step. Particle order is not kept.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + down * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    if (m_playing && m_emitting) {
        float run = dt;
        if (m_delayLeft > 0.f) {
            // The delay uses up part of the step: 0.1 s left of it in a 0.25 s step leaves 0.15 s
            // for emitting.
            float wait = std::min(m_delayLeft, run);
            m_delayLeft -= wait;
            run -= wait;
        }
        // A zero duration would give steps of zero length that never use up the remaining time.
        const float length = std::max(duration, 1e-3f);
        while (run > 0.f && m_emitting) {
            // Steps are cut at the loop's end: at 0.9 of a 1 s loop, 0.3 s runs as 0.1 and then
            // 0.2 in the next loop, so bursts of both fire.
            const float step = std::min(run, length - m_time);
            const float to = m_time + step;
            // The carry saves fractions between steps: a rate of 10 at 0.016 s adds 0.16 each
            // time, so the seventh step reaches 1.12, emits one and keeps 0.12.
            m_emitCarry += std::max(0.f, rateOverTime) * step;
            int n = static_cast<int>(m_emitCarry);
            m_emitCarry -= static_cast<float>(n);
            Emit(n);
            // Bursts are listed in time order; each fires once per loop.
            for (; m_nextBurst * 2 + 1 < bursts.size() && bursts[m_nextBurst * 2] <= to; ++m_nextBurst)
                Emit(static_cast<int>(bursts[m_nextBurst * 2 + 1]));
            m_time = to;
            run -= step;
            if (m_time >= length - 1e-6f) {
                if (looping) {
                    m_time = 0.f;
                    m_nextBurst = 0;
                } else {
                    m_emitting = false;
                }
            }
        }
    }
    if (!m_emitting && m_particles.empty()) {
        m_playing = false;
        // Idle until played again: every box and flag of a road holds one that waits for its moment.
        SetUpdateSuspended(true);
    }
}

size_t ParticleSystem::AppendVertices(const BillboardView& view, std::vector<DynamicVertex>& out) const {
    if (m_particles.empty()) return 0;
    const glm::mat4 toWorld = worldSpace || !GetGameObject() ? glm::mat4(1.f) : GetTransform().LocalToWorld();
    const float scale =
        worldSpace || !GetGameObject() ? 1.f : std::max(GetTransform().GetLossyScale().x, 1e-6f);
    glm::vec4 tint(1.f);
    // The material name is not looked up here; without a resolved material the tint stays white.
    if (m_material) tint = m_material->Tint();
    const size_t before = out.size();
    out.reserve(before + m_particles.size() * 6);
    for (const Particle& p : m_particles) {
        const float t = p.age / p.lifetime;
        glm::vec4 c = p.color * tint;
        if (!colorOverLifetime.empty()) c *= Keyed(colorOverLifetime, t);
        if (c.a <= 0.003f) continue;
        float size = p.size * scale;
        if (!sizeOverLifetime.empty()) size *= Keyed(sizeOverLifetime, t);
        const glm::vec3 pos = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
        // Depth along the view direction, held above zero so that particles behind the viewer do
        // not yield a negative height below.
        const float dist = std::max(glm::dot(pos - view.position, view.forward), 1e-3f);
        // The size limits are shares of the view's height at this depth: at distance 10 with
        // tanHalfFov 0.5 the height is 10, so a minimum of 0.01 means 0.1 units. The max below
        // keeps the upper limit from falling under the lower one, which std::clamp requires.
        const float viewHeight = 2.f * dist * view.tanHalfFov;
        size = std::clamp(size, minParticleSize * viewHeight,
                          std::max(minParticleSize, maxParticleSize) * viewHeight);
        if (size <= 0.f) continue;
        const glm::vec3 rx = view.right * (size * 0.5f), ry = view.up * (size * 0.5f);
        const DynamicVertex a{pos - rx - ry, {0.f, 0.f}, c}, b{pos + rx - ry, {1.f, 0.f}, c};
        const DynamicVertex d{pos + rx + ry, {1.f, 1.f}, c}, e{pos - rx + ry, {0.f, 1.f}, c};
        out.insert(out.end(), {a, b, d, a, d, e});
    }
    // Skipped particles add nothing, so this can be less than six per live particle.
    return out.size() - before;
}

} // namespace engine
