/*
 * Checks that a generator's sequence depends on its seed alone, for separate objects and for the
 * shared one, and that integer and float ranges include the lower bound and exclude the upper.
 * Seeds are fixed, so the statistical checks give the same result on each run.
 */
#include "engine/device/Random.h"

#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<std::uint32_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.NextU32());
        sb.push_back(b.NextU32());
        sc.push_back(c.NextU32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);

    // Reseeding the shared source replays it.
    Random::Shared().Seed(7);
    int first = Random::Shared().Range(0, 1000000);
    float second = Random::Shared().Value01();
    Random::Shared().Seed(7);
    EXPECT_EQ(Random::Shared().Range(0, 1000000), first);
    EXPECT_EQ(Random::Shared().Value01(), second);
}

TEST(Random, RangesStayInBoundsAndCoverThem) {
    Random r(1);
    std::vector<int> hits(6);
    for (int i = 0; i < 6000; ++i) {
        int v = r.Range(-3, 3);
        // Has to be an ASSERT: a value outside -3 to 2 would index outside the six counters below.
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        ++hits[v + 3];
    }
    for (int h : hits)
        EXPECT_GT(h, 800); // about 1000 each

    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    // This span is 4294967295, too large for a signed 32-bit int.
    int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);

    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float f = r.Value01();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
        sum += f;
        float g = r.Range(-2.f, 0.5f);
        ASSERT_GE(g, -2.f);
        ASSERT_LT(g, 0.5f);
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

} // namespace
} // namespace engine
