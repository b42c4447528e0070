/*
 * Pins down the axis convention, the parent and child arithmetic and the Euler conversion of
 * transforms. Forward is +z, right is +x and up is +y.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace engine;

namespace {
// Turns go through floating-point sines and cosines, so a quarter turn leaves tiny remainders
// where the exact answer is 0.
void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
} // namespace

TEST(Transform, PositiveTurnAboutUpTurnsForwardTowardRight) {
    World world;
    Transform& t = world.CreateObject()->GetTransform();
    t.Rotate({0, 1, 0}, 90.f);
    ExpectVec(t.Forward(), {1, 0, 0});
    ExpectVec(t.Right(), {0, 0, -1});
    t.Translate({0, 0, 2}); // along its own forward
    ExpectVec(t.GetPosition(), {2, 0, 0});
    t.Translate({0, 0, 2}, Space::World);
    ExpectVec(t.GetPosition(), {2, 0, 2});
}

TEST(Transform, ChildrenFollowTheirParentAndKeepWorldPoseWhenReparented) {
    World world;
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->GetTransform());
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    c.SetLocalPosition({0, 0, 1});
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalScale({2, 2, 2});
    p.SetLocalEulerAngles({0, 90, 0});
    // Scale, then turn, then move: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
    ExpectVec(c.GetPosition(), {12, 0, 0});
    c.SetParent(nullptr);
    ExpectVec(c.GetPosition(), {12, 0, 0});
    ExpectVec(c.GetLossyScale(), {2, 2, 2});
    c.SetParent(&p, false);
    ExpectVec(c.GetPosition(), p.TransformPoint(c.GetLocalPosition()));
    // Sets a world position under a turned and scaled parent, so the local position has to be
    // worked back through both.
    c.SetPosition({0, 0, 0});
    ExpectVec(c.GetPosition(), {0, 0, 0});
    EXPECT_EQ(p.Find("child"), &c);
}

TEST(Transform, EulerAnglesRoundTrip) {
    for (glm::vec3 e :
         {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(45, 0, 350), glm::vec3(300, 100, 5)}) {
        glm::vec3 back = Transform::ToEuler(Transform::FromEuler(e));
        glm::quat a = Transform::FromEuler(e), b = Transform::FromEuler(back);
        // Compares rotations because different angles can describe the same one. A quaternion and
        // its negative are also the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-5) << e.x << "," << e.y << "," << e.z;
    }
}
