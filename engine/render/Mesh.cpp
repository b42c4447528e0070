/*
 * Builds, copies and merges triangle geometry, and reports freed meshes by id. Every constructed
 * mesh, a copy included, takes a fresh id from one atomic counter; its destructor pushes that id
 * to the queues registered through WatchRelease that still exist, where Take collects it. Changing
 * vertices leaves the bounds as they were until RecalculateBounds runs, which Merge does for its
 * result.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {
std::atomic<uint32_t> g_nextId{1};
} // namespace

void MeshReleaseQueue::Push(uint32_t id) {
    std::lock_guard lock(m_mutex);
    m_ids.push_back(id);
}

std::vector<uint32_t> MeshReleaseQueue::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> out;
    // Swapping under the lock hands over the list and empties the queue in one step, so an id
    // pushed meanwhile lands in this batch or the next, never in both.
    out.swap(m_ids);
    return out;
}

size_t MeshReleaseQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_ids.size();
}

Mesh::Mesh() : m_id(g_nextId++) {}

Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices(other.vertices), indices(other.indices), subMeshes(other.subMeshes),
      m_id(g_nextId++), m_bounds(other.m_bounds) {}

Mesh::~Mesh() {
    std::lock_guard lock(m_watchMutex);
    for (const auto& watcher : m_watchers)
        if (auto queue = watcher.lock()) queue->Push(m_id);
}

void Mesh::WatchRelease(const std::shared_ptr<MeshReleaseQueue>& queue) const {
    if (!queue) return;
    std::lock_guard lock(m_watchMutex);
    // A queue registered twice would receive the id twice when the mesh is freed.
    for (const auto& watcher : m_watchers)
        if (watcher.lock() == queue) return;
    m_watchers.push_back(queue);
}

Mesh::SubMesh Mesh::GetSubMesh(size_t i) const {
    // Without listed ranges any i yields the whole index list; with them, an i past the end yields
    // a range of zero indices.
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
    return i < subMeshes.size() ? subMeshes[i] : SubMesh{};
}

void Mesh::RecalculateBounds() {
    m_bounds = Bounds{};
    for (auto& v : vertices)
        m_bounds.Encapsulate(v.position);
}

uint32_t Mesh::AddVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const glm::vec3& pa = vertices[a].position;
    // For corners (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); with normals of (0,0,-1)
    // the dot is -3, so b and c trade places. A zero dot keeps the given order. All three vertices
    // must already exist.
    const glm::vec3 face = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
    const glm::vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (glm::dot(face, n) < 0.f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

std::shared_ptr<Mesh> Mesh::Merge(const std::vector<MergePart>& parts, bool mergeSubMeshes) {
    auto out = std::make_shared<Mesh>();
    out->name = "merged";
    for (const MergePart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale,
        // where the plain matrix would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        // A mirroring matrix turns every triangle inside out; swapping two corners keeps them outward.
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0.f;
        // Each part counts its indices from 0: after a part of 24 vertices, index 5 of the next
        // becomes 29. All vertices are copied even for a single sub-mesh, so this one offset fits.
        const uint32_t base = static_cast<uint32_t>(out->vertices.size());
        for (const MeshVertex& v : m.vertices) {
            MeshVertex w = v;
            w.position = glm::vec3(part.transform * glm::vec4(v.position, 1.f));
            glm::vec3 n = normalMatrix * v.normal;
            float len = glm::length(n);
            w.normal = len > 0.f ? n / len : v.normal;
            out->vertices.push_back(w);
        }
        const uint32_t first = static_cast<uint32_t>(out->indices.size());
        const size_t from = part.subMesh < 0 ? 0 : static_cast<size_t>(part.subMesh);
        const size_t to = part.subMesh < 0 ? m.SubMeshCount() : from + 1;
        for (size_t s = from; s < to && s < m.SubMeshCount(); ++s) {
            SubMesh sm = m.GetSubMesh(s);
            // Indices that do not fill a triangle are dropped: a range of 7 gives two triangles.
            for (uint32_t i = 0; i + 2 < sm.indexCount; i += 3) {
                uint32_t a = m.indices[sm.firstIndex + i] + base;
                uint32_t b = m.indices[sm.firstIndex + i + 1] + base;
                uint32_t c = m.indices[sm.firstIndex + i + 2] + base;
                if (mirrored) std::swap(b, c);
                out->indices.insert(out->indices.end(), {a, b, c});
            }
        }
        if (!mergeSubMeshes)
            out->subMeshes.push_back({first, static_cast<uint32_t>(out->indices.size()) - first});
    }
    out->RecalculateBounds();
    return out;
}

} // namespace engine
