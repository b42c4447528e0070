/*
 * Checks the built-in shapes for size, unit normals and outward winding, then checks that merging
 * keeps those properties. Winding is tested in two ways: against the stored normals, which also
 * works for open shapes, and against the shape's centre, which does not depend on the normals.
 * Both go through the index list three at a time.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Primitives.h"

using namespace engine;

namespace {
// Every triangle winds so that cross(b - a, c - a) points the way its vertices' normals do.
int InsideOutTriangles(const Mesh& m) {
    int bad = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area; with almost none, its direction
        // means nothing.
        if (glm::length(face) < 1e-9f) continue; // a pole's degenerate triangle
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.f) ++bad;
    }
    return bad;
}
} // namespace

TEST(PrimitivesTest, EveryPrimitiveHasItsDocumentedSizeAndFacesOutward) {
    struct Case {
        const char* name;
        std::vector<float> params;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {"box", {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"roundedBox", {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"roundedBox", {0.1f, 2, 2.4f, 0.4f, 3.f}, {-1.2f, -0.2f, -1.5f}, {1.2f, 0.2f, 1.5f}},
        {"sphere", {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {}, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        {"cylinder", {}, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        {"plane", {4}, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto m = Primitives::Build(c.name, c.params);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(InsideOutTriangles(*m), 0) << c.name;
        const Bounds& b = m->GetBounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.min[i], 2e-3f) << c.name << " axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], 2e-3f) << c.name << " axis " << i;
        }
        for (const MeshVertex& v : m->vertices)
            EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f) << c.name;
    }
    // Kept out of the table because only its x range is checked: it runs from 0 to the width of
    // 1.2 instead of being centred.
    auto flag = Primitives::Build("flag", {1.2f, 0.8f, 0.1f});
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(InsideOutTriangles(*flag), 0);
    EXPECT_NEAR(flag->GetBounds().min.x, 0.f, 1e-5f) << "the flag starts at its pole";
    EXPECT_NEAR(flag->GetBounds().max.x, 1.2f, 1e-5f);
    EXPECT_EQ(Primitives::Build("teapot", {}), nullptr);
}

TEST(PrimitivesTest, ClosedPrimitivesFaceAwayFromTheirCentre) {
    for (const char* name : {"box", "roundedBox", "sphere", "capsule", "cylinder"}) {
        auto m = Primitives::Build(name, {});
        int inward = 0;
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const glm::vec3 a = m->vertices[m->indices[i]].position,
                            b = m->vertices[m->indices[i + 1]].position,
                            c = m->vertices[m->indices[i + 2]].position;
            const glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-9f) continue;
            // These shapes are convex and centred on the origin, so a triangle's middle point also
            // serves as its outward direction. This catches a shape whose winding and normals are
            // both reversed, which InsideOutTriangles would accept.
            if (glm::dot(face, (a + b + c) / 3.f) <= 0.f) ++inward;
        }
        EXPECT_EQ(inward, 0) << name;
    }
}

TEST(PrimitivesTest, MergingAppliesTransformsAndKeepsPartsAsSubMeshes) {
    std::shared_ptr<const Mesh> box = Primitives::Box();
    const glm::mat4 right = glm::translate(glm::mat4(1.f), {3, 0, 0});
    // Spans x from -3.5 to -2.5 and y from -1 to 1. The negative scale reverses the winding, so
    // Merge has to turn these triangles round again.
    const glm::mat4 mirrored = glm::scale(glm::translate(glm::mat4(1.f), {-3, 0, 0}), {-1, 2, 1});
    auto merged = Mesh::Merge({{box, glm::mat4(1.f)}, {box, right}, {box, mirrored}}, false);
    EXPECT_EQ(merged->vertices.size(), 3 * box->vertices.size());
    EXPECT_EQ(merged->SubMeshCount(), 3u);
    // Parts keep their order in the index list, so the second starts right after the first box's
    // indices.
    EXPECT_EQ(merged->GetSubMesh(1).firstIndex, box->indices.size());
    EXPECT_NEAR(merged->GetBounds().max.x, 3.5f, 1e-5f);
    EXPECT_NEAR(merged->GetBounds().min.x, -3.5f, 1e-5f);
    EXPECT_NEAR(merged->GetBounds().max.y, 1.f, 1e-5f);
    EXPECT_EQ(InsideOutTriangles(*merged), 0) << "a mirrored part still faces outward";
    EXPECT_NE(merged->Id(), box->Id());

    // With true, the parts become one sub-mesh that covers the indices of both boxes.
    auto single = Mesh::Merge({{box, glm::mat4(1.f)}, {box, right}}, true);
    EXPECT_EQ(single->SubMeshCount(), 1u);
    EXPECT_EQ(single->GetSubMesh(0).indexCount, 2 * box->indices.size());
}
