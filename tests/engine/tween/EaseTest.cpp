/*
 * Checks the easing curves through ApplyEase alone: their ends, some hand-worked values, and the
 * overshoot of the Back curves.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace engine;

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
    // Walks the enum by number, so a curve is covered only if its value lies between Linear and
    // InOutBounce and the values have no gaps.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 0.f), 0.f, 1e-5f) << "ease " << e;
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 1.f), 1.f, 1e-5f) << "ease " << e;
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 1.5f), 1.f, 1e-5f) << "progress is clamped";
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // For example OutQuad at 0.5 is 1 - 0.5 x 0.5 = 0.75, and InOutCubic at 0.25 is 4 x 0.25^3 =
    // 0.0625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ApplyEase(c.ease, c.t), c.value, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, OutBackOvershootsBeforeSettling) {
    // The peak lies inside the curve, so it is searched for in steps of 0.01.
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, ApplyEase(Ease::OutBack, i / 100.f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0.f) << "InBack pulls back first";
}
