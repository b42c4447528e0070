#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// Only a backend that uploaded a mesh hears of its release; meshes nobody uploaded (every mesh of a
// headless run) leave nothing behind, however many come and go.
TEST(MeshRelease, OnlyWatchedMeshesReportAndOnlyOnce) {
    auto queue = std::make_shared<MeshReleaseQueue>();
    uint32_t watchedId = 0, copyId = 0;
    {
        auto watched = std::make_shared<Mesh>();
        watched->WatchRelease(queue);
        watched->WatchRelease(queue); // uploaded again after a context loss: still one report
        watchedId = watched->Id();
        Mesh copy(*watched); // a new mesh the backend has not seen
        copyId = copy.Id();
        EXPECT_NE(copyId, watchedId);
        for (int i = 0; i < 10000; ++i)
            Mesh unwatched;
        EXPECT_EQ(queue->Size(), 0u) << "nothing freed yet that the backend uploaded";
    }
    EXPECT_EQ(queue->Take(), std::vector<uint32_t>{watchedId});
    EXPECT_EQ(queue->Size(), 0u) << "taken ids are gone";

    // A second backend that uploaded the same mesh hears of it too.
    auto other = std::make_shared<MeshReleaseQueue>();
    uint32_t sharedId = 0;
    {
        Mesh mesh;
        mesh.WatchRelease(queue);
        mesh.WatchRelease(other);
        sharedId = mesh.Id();
    }
    EXPECT_EQ(queue->Take(), std::vector<uint32_t>{sharedId});
    EXPECT_EQ(other->Take(), std::vector<uint32_t>{sharedId});
}

TEST(MeshRelease, ABackendGoneBeforeItsMeshesIsSkipped) {
    auto mesh = std::make_unique<Mesh>();
    auto queue = std::make_shared<MeshReleaseQueue>();
    mesh->WatchRelease(queue);
    std::weak_ptr<MeshReleaseQueue> gone = queue;
    queue.reset();
    ASSERT_TRUE(gone.expired()) << "the mesh does not keep its backend's queue alive";
    mesh.reset(); // must not touch the freed queue (the sanitiser build checks)
}

} // namespace
