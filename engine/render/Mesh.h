#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"

namespace engine {

struct MeshVertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec2 uv{0.f};
};

// Where a backend hears which of the meshes it uploaded were freed, so it can drop their buffers. Only
// meshes handed to WatchRelease report here, so a run that uploads nothing (headless) keeps no ids.
class MeshReleaseQueue {
public:
    void Push(uint32_t id);
    std::vector<uint32_t> Take();
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_ids;
};

// Triangle geometry in the engine's axes (Y up, Z forward, X right). Triangles wind so that
// cross(b - a, c - a) points out of the surface; the GL backend accounts for the Z flip of its view space.
// A mesh is immutable once shared: backends upload it once, keyed by its id.
class Mesh {
public:
    struct SubMesh {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    uint32_t Id() const { return m_id; }
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Ranges of indices drawn with their own material; empty means one range over everything.
    std::vector<SubMesh> subMeshes;

    size_t SubMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh GetSubMesh(size_t i) const;
    const Bounds& GetBounds() const { return m_bounds; }
    void RecalculateBounds();

    // Adds a triangle, turning it so its winding agrees with its vertices' normals.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    uint32_t AddVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv = glm::vec2(0.f));

    // One piece of a merge: a mesh placed by a matrix, keeping its sub-meshes or folding into one.
    struct MergePart {
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 transform{1.f};
        int subMesh = -1; // -1: all of it
    };
    // Several meshes in one. With mergeSubMeshes every part lands in a single range, else each part gets
    // its own sub-mesh (in order), for drawing with one material per part.
    static std::shared_ptr<Mesh> Merge(const std::vector<MergePart>& parts, bool mergeSubMeshes);

    // The backend that uploaded this mesh: its queue gets the id when the mesh is freed (a queue already
    // gone is skipped). A copy is a new mesh and is watched by nobody.
    void WatchRelease(const std::shared_ptr<MeshReleaseQueue>& queue) const;

private:
    uint32_t m_id;
    Bounds m_bounds;
    mutable std::mutex m_watchMutex;
    mutable std::vector<std::weak_ptr<MeshReleaseQueue>> m_watchers;
};

} // namespace engine
