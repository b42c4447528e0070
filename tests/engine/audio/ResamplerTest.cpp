/*
 * Compares the resampler with a result known in advance: a sine sampled at one rate must come out
 * as the same sine sampled at the other. A parameterised test does this for several pairs of
 * rates, and a plain test covers the output length, equal rates and empty input.
 */
#include "engine/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace engine {
namespace {

struct RateCase {
    int from;
    int to;
};

class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplerRates, ASineKeepsItsShapeAndItsPlaceInTime) {
    const auto [from, to] = GetParam();
    const double hz = 1000.0;
    const std::int64_t frames = from; // one second
    std::vector<float> in(static_cast<size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        float v =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / from));
        in[static_cast<size_t>(2 * i)] = v;
        // The second channel is the first one negated, so swapped or mixed channels would show as
        // a large error.
        in[static_cast<size_t>(2 * i + 1)] = -v;
    }
    auto out = Resampler::Process(in.data(), frames, 2, from, to);
    ASSERT_EQ(out.size(), static_cast<size_t>(to) * 2);
    // Away from the edges every output frame is the sine at exactly j / to seconds.
    double worst = 0;
    // Near the ends an output frame lacks input neighbours on one side, so 200 frames are left out
    // at each end.
    for (std::int64_t j = 200; j < to - 200; ++j) {
        double want = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(j) / to);
        worst = std::max(worst, std::abs(out[static_cast<size_t>(2 * j)] - want));
        worst = std::max(worst, std::abs(out[static_cast<size_t>(2 * j + 1)] + want));
    }
    EXPECT_LT(worst, 2e-3);
}

// 44100 to 48000 reduces to 160/147, but 44100 to 47999 only to 6857/6300, so its fractional
// positions take far longer to repeat.
INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{44100, 48000}, RateCase{48000, 44100},
                                           RateCase{22050, 44100}, RateCase{44100, 47999}));

TEST(Resampler, LengthIsRoundedAndSameRateCopies) {
    std::vector<float> in(1000, 0.25f);
    EXPECT_EQ(Resampler::Process(in.data(), 1000, 1, 44100, 48000).size(), 1088u); // 1088.4
    auto same = Resampler::Process(in.data(), 1000, 1, 44100, 44100);
    // Passing both end iterators makes the comparison fail on a different length too.
    EXPECT_TRUE(std::equal(same.begin(), same.end(), in.begin(), in.end()));
    EXPECT_TRUE(Resampler::Process(in.data(), 0, 1, 44100, 48000).empty());
}

} // namespace
} // namespace engine
