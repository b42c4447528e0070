/*
 * Turns one RenderList per frame into GL calls. Submit waits for a free frame slot, drops the GPU
 * copies of freed meshes, streams the frame's instances and particle vertices, then runs the
 * camera passes in list order and the overlay last, ending with a fence for the next wait. The
 * passes share the two streamed buffers and pick their parts by offset. Blend, depth-write, cull
 * and scissor state carries over from one step to the next, so each step puts back what the
 * following one, or the next frame's clears, rely on.
 */
#include "engine/gl/GlBackend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderList.h"

namespace engine {
namespace {

// Attributes 3 to 8 advance once per instance; a mat4 takes four slots, so the model matrix
// arrives as its columns iM0 to iM3. Normals go through the inverse transpose, which keeps them
// perpendicular to the surface under uneven scaling; the fragment shader normalises them again.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vColor = iColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProj * w;
}
)";

// The fog ramp is smoothed: a quarter of the way into the range gives 0.16, halfway gives 0.5.
// Wrapped diffuse reaches zero at ndl = -0.3 instead of 0, where it is still 0.23. The roll-off is
// continuous at 0.8 and approaches 1: a peak of 1.0 becomes about 0.95, with all three channels
// scaled alike. Additive output fades to black in fog, not to the fog colour, since adding the fog
// colour would brighten what is behind; it is multiplied by alpha here because its blend function
// ignores alpha.
const char* kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform int uMode; // 0 lit, 1 unlit, 2 additive
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform float uAmbIntensity;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 frag;
void main() {
    float dist = length(vWorld - uCamPos);
    float fog = uFog == 1 ? clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0) : 0.0;
    fog = fog * fog * (3.0 - 2.0 * fog);
    vec3 base = vColor.rgb;
    float alpha = vColor.a;
    vec3 c;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = -normalize(uLightDir);
        vec3 v = normalize(uCamPos - vWorld);
        float ndl = dot(n, l);
        float diff = clamp((ndl + 0.3) / 1.3, 0.0, 1.0); // wrapped, so the shadow side is soft
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) * uAmbIntensity;
        vec3 h = normalize(l + v);
        float shine = pow(max(dot(n, h), 0.0), 40.0) * 0.28 * step(0.0, ndl);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.45;
        c = base * (amb + uLightColor * diff) + uLightColor * shine + vEmission + rim * (base * 0.5 + uAmbSky * 0.3);
        // Bright faces roll off by their brightest channel, so a lit pink stays pink instead of clipping white.
        float peak = max(c.r, max(c.g, c.b));
        if (peak > 0.8) c *= (0.8 + 0.2 * tanh((peak - 0.8) / 0.2)) / peak;
        c = mix(c, uFogColor, fog);
    } else if (uMode == 1) {
        c = mix(base + vEmission, uFogColor, fog);
    } else {
        c = (base + vEmission) * alpha * (1.0 - fog);
        alpha = 1.0;
    }
    frag = vec4(c, alpha);
}
)";

// One triangle covers the screen with no vertex buffer: vertex ids 0, 1 and 2 give (-1,-1), (3,-1)
// and (-1,3), and the parts outside the viewport are clipped away.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel is unprojected at the near and far planes, and the difference is its view direction,
// so the gradient follows the camera's pitch. Exponents below 1 make the colour leave the horizon
// quickly and settle towards the top or bottom. The dither stays within half an 8-bit step either
// way.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 frag;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55))
                      : mix(uHorizon, uBottom, pow(clamp(-y, 0.0, 1.0), 0.45));
    // Dither, so the dark gradient shows no bands.
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    frag = vec4(c + (n - 0.5) / 255.0, 1.0);
}
)";

// Positions are already in world space, so there is no model matrix and one buffer can serve many
// draws.
const char* kDynamicVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The disc fades with distance from the middle of the uv square: halfway out a is 0.5 and becomes
// 0.25 * 0.8 * 1.6 = 0.32, while the middle reaches 1.6 and is clamped to 1. A ribbon is full
// between v = 0.35 and 0.65 and fades to its two edges. Additive output is premultiplied to suit
// the ONE, ONE blend.
const char* kDynamicFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uShape;    // 0 soft disc, 1 ribbon
uniform int uAdditive;
out vec4 frag;
void main() {
    float a;
    if (uShape == 0) {
        float d = length(vUv * 2.0 - 1.0);
        a = clamp(1.0 - d, 0.0, 1.0);
        a = a * a * (0.6 + 0.4 * a) * 1.6;
    } else {
        float e = 1.0 - abs(vUv.y * 2.0 - 1.0);
        a = smoothstep(0.0, 0.7, e);
    }
    a = clamp(a * vColor.a, 0.0, 1.0);
    if (a <= 0.002) discard;
    frag = uAdditive == 1 ? vec4(vColor.rgb * a, 1.0) : vec4(vColor.rgb, a);
}
)";

// Overlay positions are pixels from the frame's bottom-left corner: on a 540x960 screen (270, 480)
// lands at clip (0, 0), the centre.
const char* kOverlayVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, so a white texture leaves the plain vertex colour.
const char* kOverlayFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() {
    frag = texture(uTex, vUv) * vColor;
}
)";

// Grows a streamed buffer when needed and re-specifies it (orphaning) before each upload.
void Stream(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // At least doubling keeps regrowth rare: from 1000 bytes, a need of 1200 gives 2000 and a need
    // of 5000 gives 5000. The capacity does not shrink.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Fresh storage lets the driver keep the old one for draws still queued, so the upload need
    // not wait for them. The buffer's name stays the same, so vertex arrays that refer to it
    // remain valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace

std::unique_ptr<GlBackend> GlBackend::Create() {
    // The version comes as major * 10 + minor, so 3.3 is 33. The query needs a current context.
    const int version = epoxy_gl_version();
    if (version < 33) {
        Log::Error("OpenGL 3.3 is needed; the context offers " + std::to_string(version / 10) + "." +
                   std::to_string(version % 10));
        return nullptr;
    }
    std::unique_ptr<GlBackend> b(new GlBackend());
    // A half-built backend is destroyed here; names still 0 are ignored by the glDelete calls.
    if (!b->Init()) return nullptr;
    return b;
}

bool GlBackend::Init() {
    // Stops at the first program that fails, before any buffer or texture is made.
    if (!m_mesh.Build("lit", kMeshVs, kMeshFs) || !m_sky.Build("sky", kSkyVs, kSkyFs) ||
        !m_dynamic.Build("particles", kDynamicVs, kDynamicFs) ||
        !m_overlay.Build("overlay", kOverlayVs, kOverlayFs))
        return false;
    glGenBuffers(1, &m_instanceVbo);
    // Holds no attributes; the core profile just refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &m_skyVao);

    glGenVertexArrays(1, &m_dynamicVao);
    glGenBuffers(1, &m_dynamicVbo);
    // glVertexAttribPointer records the buffer bound at that moment in the bound vertex array, so
    // both must be bound before the attributes are described. The locations match kDynamicVs.
    glBindVertexArray(m_dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_dynamicVbo);
    const GLsizei ds = sizeof(DynamicVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ds,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ds, reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ds,
                          reinterpret_cast<void*>(offsetof(DynamicVertex, color)));

    glGenVertexArrays(1, &m_overlayVao);
    glGenBuffers(1, &m_overlayVbo);
    // The same arrangement for kOverlayVs, with two-component positions.
    glBindVertexArray(m_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_overlayVbo);
    const GLsizei os = sizeof(Overlay::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, os,
                          reinterpret_cast<void*>(offsetof(Overlay::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, os,
                          reinterpret_cast<void*>(offsetof(Overlay::Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, os,
                          reinterpret_cast<void*>(offsetof(Overlay::Vertex, color)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    // Bound for overlay batches whose texture id is not in m_textures, so they show their vertex
    // colour alone.
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return glGetError() == GL_NO_ERROR;
}

// Needs the context still current. Textures that callers have not destroyed go too; the white one
// is deleted separately because it has no id in the map.
GlBackend::~GlBackend() {
    for (GLsync f : m_inFlight)
        glDeleteSync(f);
    for (auto& [id, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : m_textures)
        glDeleteTextures(1, &t);
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_instanceVbo);
    glDeleteBuffers(1, &m_dynamicVbo);
    glDeleteBuffers(1, &m_overlayVbo);
    glDeleteVertexArrays(1, &m_dynamicVao);
    glDeleteVertexArrays(1, &m_overlayVao);
    glDeleteVertexArrays(1, &m_skyVao);
}

// Returns the GPU copy of a mesh, made the first time its id is seen. Later changes to the
// vertices or indices under the same id are not picked up. The reference stays valid while other
// meshes are added, as unordered_map does not move its elements.
GlBackend::GpuMesh& GlBackend::Upload(const Mesh& mesh) {
    auto it = m_meshes.find(mesh.Id());
    if (it != m_meshes.end()) return it->second;
    // Asks for the id to be queued once the mesh is freed; Submit then deletes the GPU copy while
    // it has the context.
    mesh.WatchRelease(m_released);
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    const GLsizei vs = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The index buffer binding is part of the vertex array, so it must be made while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // The per-instance attributes read the shared instance buffer; their offsets are set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    for (GLuint loc = 3; loc <= 8; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    return m_meshes.emplace(mesh.Id(), g).first->second;
}

// Sets blending and depth writes together. Depth testing is left alone, so blended surfaces are
// still hidden by solid ones in front but do not hide what is drawn after them.
void GlBackend::SetBlend(uint8_t blend) {
    switch (static_cast<BlendMode>(blend)) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up properly: 0.5 over an opaque 1 stays
        // 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // Source alpha plays no part here; kMeshFs and kDynamicFs have already multiplied it in.
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
}

// Makes room for the fence Submit is about to add: with a bound of 2 and two fences queued, it
// waits for the older one, leaving one, and the new frame brings the count back to 2. Lowering the
// bound drains the surplus in the same loop.
void GlBackend::WaitForFrameSlot() {
    if (m_maxInFlight == 0) {
        for (GLsync f : m_inFlight)
            glDeleteSync(f);
        m_inFlight.clear();
        return;
    }
    while (m_inFlight.size() >= m_maxInFlight) {
        GLsync oldest = m_inFlight.front();
        m_inFlight.pop_front();
        // The flush bit makes sure the fence itself was handed to the rasteriser; a second at most, so a
        // lost context cannot hang the loop.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(oldest);
    }
}

void GlBackend::Submit(const RenderList& list) {
    WaitForFrameSlot();
    m_drawCalls = 0;
    // Deletion waits until here because the context is current and this frame's draws have not
    // begun. An id that was never uploaded, or is already gone, is skipped.
    for (uint32_t id : m_released->Take()) {
        auto it = m_meshes.find(id);
        if (it == m_meshes.end()) continue;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        m_meshes.erase(it);
    }
    // At least 1, because the overlay shader divides by this size.
    m_width = std::max(1, list.screenSize.x);
    m_height = std::max(1, list.screenSize.y);

    // Both uploads come before the first pass, since each pass reads its own range of the same
    // buffers.
    Stream(m_instanceVbo, m_instanceCapacity, list.instances.data(),
           list.instances.size() * sizeof(InstanceData));
    Stream(m_dynamicVbo, m_dynamicCapacity, list.dynamicVertices.data(),
           list.dynamicVertices.size() * sizeof(DynamicVertex));

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // glClear obeys the scissor box but not the viewport, so the scissor test must be off to reach
    // the whole window. The depth clear also relies on depth writes, which the previous frame left
    // on.
    if (Pillarboxed()) {
        // The window's sides beside the game's frame: the menu's night backdrop.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, m_window.x, m_window.y);
        glClearColor(kBackdrop.r, kBackdrop.g, kBackdrop.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // With no camera to clear the frame, it is blacked out here so the overlay does not land on
    // old pixels. The scissor keeps the clear off the backdrop.
    if (list.passes.empty()) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(FrameX(), FrameY(), m_width, m_height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(FrameX(), FrameY(), m_width, m_height);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    for (const CameraPass& pass : list.passes)
        DrawPass(list, pass);
    DrawOverlay(list);
    glBindVertexArray(0);
    // Placed after the overlay, so the fence signals only when the whole frame is done. A failed
    // fence (null) is not queued, and that frame goes uncounted.
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) m_inFlight.push_back(fence);
}

// Draws one camera: clear, sky, mesh batches, then particles and ribbons, which are tested against
// the depth the meshes wrote. Pass rectangles are relative to the game's frame, so the frame's
// offset in the window is added.
void GlBackend::DrawPass(const RenderList& list, const CameraPass& pass) {
    const GLint x = static_cast<GLint>(pass.pixelRect.x) + FrameX(),
                y = static_cast<GLint>(pass.pixelRect.y) + FrameY();
    const GLsizei w = static_cast<GLsizei>(pass.pixelRect.z), h = static_cast<GLsizei>(pass.pixelRect.w);
    glViewport(x, y, w, h);
    // Limits the clear to this camera's rectangle, so cameras beside or under it keep their
    // pixels.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // A depth clear does nothing while depth writes are off.
    glDepthMask(GL_TRUE);
    const EnvironmentSettings& env = pass.environment;
    const glm::mat4 viewProj = pass.projection * pass.view;
    switch (pass.clear) {
    case CameraClear::Sky:
        glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Color:
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);
    if (pass.clear == CameraClear::Sky) {
        // The sky neither tests nor writes depth, so everything drawn after it covers it, however
        // far away.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE); // the screen triangle is wound for plain clip space
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        m_sky.Use();
        m_sky.Set("uInvViewProj", glm::inverse(viewProj));
        m_sky.Set("uTop", glm::vec3(env.skyTop));
        m_sky.Set("uHorizon", glm::vec3(env.skyHorizon));
        m_sky.Set("uBottom", glm::vec3(env.skyBottom));
        glBindVertexArray(m_skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        ++m_drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn again at the same place shows over the first.
    glDepthFunc(GL_LEQUAL);

    m_mesh.Use();
    m_mesh.Set("uViewProj", viewProj);
    m_mesh.Set("uCamPos", pass.position);
    m_mesh.Set("uLightDir", pass.lightDirection);
    m_mesh.Set("uLightColor", pass.lightColor);
    m_mesh.Set("uAmbSky", glm::vec3(env.ambientSky));
    m_mesh.Set("uAmbGround", glm::vec3(env.ambientGround));
    m_mesh.Set("uAmbIntensity", env.ambientIntensity);
    m_mesh.Set("uFog", env.fog ? 1 : 0);
    m_mesh.Set("uFogColor", glm::vec3(env.fogColor));
    m_mesh.Set("uFogRange", glm::vec2(env.fogStart, env.fogEnd));
    // Matches no shader, so the first batch sets uMode; after that it is set only on a change.
    int mode = -1;
    const GLsizei is = sizeof(InstanceData);
    for (uint32_t i = pass.firstBatch; i < pass.firstBatch + pass.batchCount; ++i) {
        const DrawBatch& b = list.batches[i];
        // Empty batches are skipped before Upload, so they do not cause a mesh to be sent to the
        // GPU.
        if (!b.mesh || b.instanceCount == 0) continue;
        const Mesh::SubMesh range = b.mesh->GetSubMesh(b.subMesh);
        if (range.indexCount == 0) continue;
        GpuMesh& g = Upload(*b.mesh);
        // The enum's value goes straight into uMode, so its numbering must stay in step with the
        // modes in kMeshFs.
        const int m = static_cast<int>(b.shader);
        if (m != mode) {
            m_mesh.Set("uMode", m);
            mode = m;
        }
        SetBlend(static_cast<uint8_t>(b.blend));
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        // OpenGL 3.3 has no base-instance draw, so the attribute pointers are moved to the batch's
        // first instance instead. They must be set for every batch, as a mesh's vertex array still
        // holds the offsets of its last one. The matrix columns lie 16 bytes apart.
        const size_t base = size_t(b.firstInstance) * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                3 + c, 4, GL_FLOAT, GL_FALSE, is,
                reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, is,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, is,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
        // The index offset is in bytes: a firstIndex of 300 starts at byte 1200.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(size_t(range.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(b.instanceCount));
        ++m_drawCalls;
    }

    if (pass.dynamicCount > 0) {
        // Particles and ribbons show from both sides.
        glDisable(GL_CULL_FACE);
        m_dynamic.Use();
        m_dynamic.Set("uViewProj", viewProj);
        glBindVertexArray(m_dynamicVao);
        for (uint32_t i = pass.firstDynamic; i < pass.firstDynamic + pass.dynamicCount; ++i) {
            const DynamicDraw& d = list.dynamics[i];
            SetBlend(static_cast<uint8_t>(d.blend));
            m_dynamic.Set("uShape", d.shape == DynamicDraw::Shape::Disc ? 0 : 1);
            m_dynamic.Set("uAdditive", d.blend == BlendMode::Additive ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(d.firstVertex),
                         static_cast<GLsizei>(d.vertexCount));
            ++m_drawCalls;
        }
        glEnable(GL_CULL_FACE);
    }
    // Turns depth writes back on for the next clear.
    SetBlend(static_cast<uint8_t>(BlendMode::Opaque));
}

// Draws the 2D layer over the finished passes, in batch order and without depth, so later batches
// cover earlier ones.
void GlBackend::DrawOverlay(const RenderList& list) {
    const Overlay& o = list.overlay;
    if (o.Empty()) return;
    // The last pass may have left the viewport on a smaller rectangle.
    glViewport(FrameX(), FrameY(), m_width, m_height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlend(static_cast<uint8_t>(BlendMode::Alpha));
    Stream(m_overlayVbo, m_overlayCapacity, o.Vertices().data(),
           o.Vertices().size() * sizeof(Overlay::Vertex));
    m_overlay.Use();
    m_overlay.Set("uScreen", glm::vec2(m_width, m_height));
    m_overlay.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_overlayVao);
    for (const Overlay::Batch& b : o.Batches()) {
        auto it = m_textures.find(b.texture);
        glBindTexture(GL_TEXTURE_2D, it == m_textures.end() ? m_white : it->second);
        // A negative clip width means no clipping, while a width of 0 hides the batch. Clip boxes
        // are relative to the frame.
        if (b.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x + FrameX(), b.clip.y + FrameY(), b.clip.z, b.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
        ++m_drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    SetBlend(static_cast<uint8_t>(BlendMode::Opaque));
}

// Returns an id of the backend's own, not the GL name. Ids count up from 1, which leaves 0 to mean
// failure, and a destroyed texture's id is not handed out again. Null pixels reserve the storage
// with undefined content, to be filled through UpdateTexture.
uint32_t GlBackend::CreateTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping stops linear filtering at an edge from mixing in texels from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const uint32_t id = m_nextTexture++;
    m_textures[id] = t;
    return id;
}

void GlBackend::GenerateMipmaps(uint32_t id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    glBindTexture(GL_TEXTURE_2D, it->second);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Switched only now, because a mipmap filter on a texture without its smaller levels makes it
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

// Writes the full-size level only; a texture with mipmaps needs GenerateMipmaps again for the
// smaller levels to follow. The rectangle must lie inside the texture, or GL rejects the update.
void GlBackend::UpdateTexture(uint32_t id, int x, int y, int width, int height, const uint8_t* rgba) {
    auto it = m_textures.find(id);
    if (it == m_textures.end() || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Overlay batches that still carry the id fall back to the white texture.
void GlBackend::DestroyTexture(uint32_t id) {
    auto it = m_textures.find(id);
    if (it == m_textures.end()) return;
    glDeleteTextures(1, &it->second);
    m_textures.erase(it);
}

// Takes effect at the next Submit. Only the frame's position is used for drawing; the drawn size
// comes from the list's screenSize, so the two should agree.
void GlBackend::SetFrame(glm::ivec4 frame, glm::ivec2 window) {
    m_frame = frame;
    m_window = window;
}

// True when a frame is set and is smaller than the window in either direction: 540x960 in a
// 1920x960 window is, in a 540x960 window is not.
bool GlBackend::Pillarboxed() const {
    return m_frame.z > 0 && m_frame.w > 0 && (m_frame.z < m_window.x || m_frame.w < m_window.y);
}

// Without a pillarbox the frame starts at the window's corner, whatever position was set.
int GlBackend::FrameX() const {
    return Pillarboxed() ? m_frame.x : 0;
}

int GlBackend::FrameY() const {
    return Pillarboxed() ? m_frame.y : 0;
}

std::optional<Image> GlBackend::ReadPixels() {
    // The whole window, the backdrop beside a pillarboxed frame included.
    const int width = Pillarboxed() ? m_window.x : m_width;
    const int height = Pillarboxed() ? m_window.y : m_height;
    if (width <= 0 || height <= 0) return std::nullopt;
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> raw(img.rgba.size());
    // Rows are packed without padding, to match the stride used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return std::nullopt;
    // GL's rows start at the bottom; images start at the top.
    const size_t stride = size_t(width) * 4;
    // With 960 rows, image row 0 comes from raw row 959.
    for (int y = 0; y < height; ++y)
        std::memcpy(img.rgba.data() + size_t(y) * stride, raw.data() + size_t(height - 1 - y) * stride,
                    stride);
    // Blending leaves varying alpha in the framebuffer; the picture is made opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        img.rgba[i] = 255;
    return img;
}

} // namespace engine
