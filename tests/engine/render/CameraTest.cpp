/*
 * Pins down the camera's conventions: forward is +Z with +X to the right and +Y up, clip depth
 * runs from -1 to 1, and screen points are pixels from the bottom left with z as the distance
 * ahead. MakeCamera puts each camera in the fixture's world with one fixed target size. The tests
 * then compare its matrices, screen conversions and rays with hand-worked numbers or with the
 * transform's own axes. The last test covers how Camera::Main chooses between cameras.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {
struct CameraTest : ::testing::Test {
    Camera* MakeCamera(glm::vec3 position, glm::vec3 euler) {
        GameObject* go = world.CreateObject("cam");
        go->GetTransform().SetLocalPosition(position);
        go->GetTransform().SetLocalEulerAngles(euler);
        Camera* c = go->AddComponent<Camera>();
        // The pixel values in the tests rest on this size: the centre is (270, 480) and the aspect
        // is 540 / 960 = 0.5625.
        c->SetTargetSize(540, 960);
        return c;
    }
    World world;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
} // namespace

TEST_F(CameraTest, ViewMatrixFlipsForwardIntoOpenGLsMinusZ) {
    Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0});
    const glm::mat4 v = c->ViewMatrix();
    ExpectNear(glm::vec3(v * glm::vec4(0, 0, 10, 1)), {0, 0, -10}, 1e-5f, "forward is -Z");
    ExpectNear(glm::vec3(v * glm::vec4(3, 0, 0, 1)), {3, 0, 0}, 1e-5f, "right stays +X (no mirror)");
    ExpectNear(glm::vec3(v * glm::vec4(0, 2, 0, 1)), {0, 2, 0}, 1e-5f, "up stays +Y");
    // Only z is negated, so the determinant is -1; a pure rotation would give +1.
    EXPECT_NEAR(glm::determinant(glm::mat3(v)), -1.f, 1e-5f) << "the flip is a reflection";
}

TEST_F(CameraTest, ViewFollowsThePoseAndIgnoresScale) {
    // A quarter turn about up looks along +X; the camera stands at (5, 2, 0).
    Camera* c = MakeCamera({5, 2, 0}, {0, 90, 0});
    // The scale must drop out of the view matrix, or the point 10 units ahead would not land at
    // exactly -10.
    c->GetTransform().SetLocalScale({3, 3, 3});
    const glm::mat4 v = c->ViewMatrix();
    ExpectNear(glm::vec3(v * glm::vec4(15, 2, 0, 1)), {0, 0, -10}, 1e-4f, "ahead");
    ExpectNear(glm::vec3(v * glm::vec4(5, 2, -4, 1)), {4, 0, 0}, 1e-4f, "-Z of the world is to the right");
}

TEST_F(CameraTest, ProjectionMapsNearAndFarToTheDepthRange) {
    Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0});
    c->nearClipPlane = 0.5f;
    c->farClipPlane = 200.f;
    const glm::mat4 vp = c->ViewProjectionMatrix();
    auto ndcZ = [&](float z) {
        glm::vec4 p = vp * glm::vec4(0, 0, z, 1);
        return p.z / p.w;
    };
    EXPECT_NEAR(ndcZ(0.5f), -1.f, 1e-4f);
    EXPECT_NEAR(ndcZ(200.f), 1.f, 1e-4f);
    EXPECT_NEAR(c->Aspect(), 540.f / 960.f, 1e-6f);
    // The top edge of the view is fieldOfView / 2 above forward.
    const float t = std::tan(glm::radians(30.f));
    // At distance 10 the half height of the view is 10 * tan(30°), about 5.77, so this point lies
    // on the top edge, where y / w is 1. The test leaves fieldOfView at its default and so relies
    // on that being 60 degrees.
    glm::vec4 top = vp * glm::vec4(0, t * 10.f, 10.f, 1);
    EXPECT_NEAR(top.y / top.w, 1.f, 1e-4f);
}

TEST_F(CameraTest, WorldToScreenUsesPixelsFromTheBottomLeft) {
    Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0});
    ExpectNear(c->WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-3f, "centre");
    const glm::vec3 right = c->WorldToScreenPoint({1, 0, 10});
    const glm::vec3 up = c->WorldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, 270.f);
    EXPECT_GT(up.y, 480.f) << "y grows upward";
    // Given as x, y, width and height in fractions of the target: the view starts at pixel 270 and
    // is 270 wide, so its centre is 270 + 135 = 405.
    c->viewport = {0.5f, 0.f, 0.5f, 1.f};
    EXPECT_NEAR(c->WorldToScreenPoint({0, 0, 10}).x, 405.f, 1e-3f) << "the viewport offsets the point";
}

TEST_F(CameraTest, ScreenAndWorldConversionsRoundTrip) {
    struct Case {
        glm::vec3 pos, euler;
        bool ortho;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{0, 4.2f, -6.4f}, {24, 0, 0}, false},
        {{-3, 7, 20}, {35, -120, 10}, false},
        {{1, 2, 3}, {90, 0, 0}, true},
    };
    const glm::vec3 screens[] = {{0, 0, 5}, {540, 960, 12}, {100, 800, 0.5f}, {270, 480, 80}};
    for (const Case& k : cases) {
        Camera* c = MakeCamera(k.pos, k.euler);
        c->orthographic = k.ortho;
        for (glm::vec3 s : screens) {
            const glm::vec3 w = c->ScreenToWorldPoint(s);
            ExpectNear(c->WorldToScreenPoint(w), s, 2e-2f, "screen -> world -> screen");
            // The round trip would still pass if both conversions shared an error, so z is also
            // measured along the transform's forward axis.
            const float along = glm::dot(w - c->GetTransform().GetPosition(), c->GetTransform().Forward());
            EXPECT_NEAR(along, s.z, 1e-3f) << "z is the distance in front of the camera";
        }
        // The cases share one world, so each camera is switched off before the next is made.
        c->GetGameObject()->SetActive(false);
    }
}

TEST_F(CameraTest, RayThroughTheCentreIsForward) {
    Camera* c = MakeCamera({0, 4, -6}, {24, 30, 0});
    Ray r = c->ScreenPointToRay({270, 480});
    ExpectNear(r.direction, c->GetTransform().Forward(), 1e-4f, "direction");
    Ray corner = c->ScreenPointToRay({0, 0});
    EXPECT_LT(glm::dot(corner.direction, c->GetTransform().Right()), 0.f) << "the bottom-left corner is left";
    EXPECT_LT(glm::dot(corner.direction, c->GetTransform().Up()), 0.f) << "and down";
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheLowestDepth) {
    Camera* a = MakeCamera({}, {});
    Camera* b = MakeCamera({}, {});
    a->depth = 5;
    b->depth = -1;
    EXPECT_EQ(Camera::Main(), b);
    // The tag outranks depth: a wins although its depth of 5 is higher than b's -1.
    a->GetGameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), b) << "a disabled camera is not the main one";
    ASSERT_EQ(Camera::AllCameras().size(), 1u);
}
