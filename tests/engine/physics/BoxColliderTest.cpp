/*
 * Checks the axis-aligned box that a BoxCollider reports in world space. The tests create objects
 * in a World, set transform, size and centre directly or through a template, and compare the
 * result with values worked out by hand. The last test also asks the PhysicsWorld how many
 * colliders it holds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Allows a difference of 0.0001 on each axis, since turned boxes go through sines and cosines and
// don't come out exact.
void ExpectBounds(const Bounds& b, glm::vec3 min, glm::vec3 max) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], min[i], 1e-4f) << "min axis " << i;
        EXPECT_NEAR(b.max[i], max[i], 1e-4f) << "max axis " << i;
    }
}

} // namespace

TEST(BoxColliderTest, WorldBoundsFollowScaleTurnAndCentre) {
    struct Case {
        const char* what;
        glm::vec3 size, center, position, scale, euler;
        glm::vec3 min, max;
    };
    // In the scaled case x has half size 2 * 2 / 2 = 2 around 10, giving 8 to 12, and z has half
    // size 2 around 1, giving -1 to 3. The quarter turn carries the centre from z = 1 to x = 1 and
    // lays the length of 4 along x, again -1 to 3. The eighth turn reaches cos 45 + sin 45 =
    // 1.41421. The negative scale moves the centre to x = -1, and min must still be below max.
    const Case cases[] = {
        {"unit box at origin",
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {-.5f, -.5f, -.5f},
         {.5f, .5f, .5f}},
        {"scaled, centre in local units",
         {2, 1, 4},
         {0, 1, 1},
         {10, 0, 0},
         {2, 1, 1},
         {0, 0, 0},
         {8, .5f, -1},
         {12, 1.5f, 3}},
        {"quarter turn about up swaps x and z",
         {2, 1, 4},
         {0, 0, 1},
         {0, 0, 0},
         {1, 1, 1},
         {0, 90, 0},
         {-1, -.5f, -1},
         {3, .5f, 1}},
        {"eighth turn grows the box",
         {2, 2, 2},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0, 45, 0},
         {-1.41421f, -1, -1.41421f},
         {1.41421f, 1, 1.41421f}},
        {"negative scale still a proper box",
         {1, 1, 1},
         {1, 0, 0},
         {0, 0, 0},
         {-1, 1, 1},
         {0, 0, 0},
         {-1.5f, -.5f, -.5f},
         {-.5f, .5f, .5f}},
    };
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = world.CreateObject(c.what);
        go->GetTransform().SetLocalPosition(c.position);
        go->GetTransform().SetLocalScale(c.scale);
        go->GetTransform().SetLocalEulerAngles(c.euler);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(c.size);
        box->SetCenter(c.center);
        ExpectBounds(box->WorldBounds(), c.min, c.max);
    }
}

TEST(BoxColliderTest, ParentScaleAppliesToo) {
    World world;
    GameObject* root = world.CreateObject("MapParent");
    root->GetTransform().SetLocalPosition({0, 0, 100});
    root->GetTransform().SetLocalScale({1, 1, 2});
    GameObject* tile = world.CreateObject("Tile", &root->GetTransform());
    tile->GetTransform().SetLocalPosition({0, 0, 5});
    auto* box = tile->AddComponent<BoxCollider>();
    // The tile sits at z = 100 + 2 * 5 = 110. The box keeps its default size of 1, which the
    // parent doubles along z, so it runs from 109 to 111, while x and y stay at half a unit each
    // way.
    ExpectBounds(box->WorldBounds(), {-.5f, -.5f, 109}, {.5f, .5f, 111});
}

TEST(BoxColliderTest, TemplateFieldsSetSizeCentreAndEnabled) {
    // Comes before the first Instantiate, so that the type name in the templates can be resolved.
    BoxCollider::RegisterComponents();
    World world;
    // Supplies the templates from memory, so the test needs no files; for other names it returns
    // nothing.
    world.SetTextLoader([](const std::string& p) -> std::optional<std::string> {
        if (p == "InMap/Strip")
            return R"({"name": "Strip", "tag": "ObstacleRoad", "components": [
                {"type": "BoxCollider", "size": [1, 0.5, 8], "center": [0, 0.25, 0]}]})";
        if (p == "InMap/Off")
            return R"({"name": "Off", "components": [{"type": "BoxCollider", "enabled": false}]})";
        return std::nullopt;
    });
    GameObject* strip = world.Instantiate("InMap/Strip");
    ASSERT_NE(strip, nullptr);
    auto* box = strip->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), glm::vec3(1, .5f, 8));
    EXPECT_EQ(box->GetCenter(), glm::vec3(0, .25f, 0));
    EXPECT_TRUE(box->IsEnabled());
    // The template has no field for this, so it is what a collider is without being told.
    EXPECT_TRUE(box->IsTrigger());
    GameObject* off = world.Instantiate("InMap/Off");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->GetComponent<BoxCollider>()->IsEnabled());
    EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1u) << "the switched-off volume is not registered";
}
