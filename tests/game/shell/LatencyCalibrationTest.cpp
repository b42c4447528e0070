/*
 * Feeds made-up tap times to the calibration and checks its verdict and the offset it returns.
 * Each row gives one timing error per beat; the parameterised test turns the errors into absolute
 * times on the click track, taps them in and compares the evaluation with the row. A separate test
 * taps just beyond both ends of the track.
 */
#include "game/shell/LatencyCalibration.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include <string>
#include <vector>

using TernGameLibs::LatencyCalibration;

namespace {

constexpr double kBeat = 0.6; // 100 BPM
constexpr double kFirst = 2.0;

struct TapSet {
    std::string name;
    std::vector<double> errorsMs; // one per beat; NaN for a beat not tapped
    bool accepted;
    double offsetMs; // the median of the taps' errors (the human jitter's median is +1 ms)
};

const double kMiss = std::nan("");

class Calibration : public ::testing::TestWithParam<TapSet> {};

TEST_P(Calibration, TakesTheMedianWhenTheTapsAgree) {
    const TapSet& set = GetParam();
    LatencyCalibration c(kFirst, kBeat);
    // Beat k sounds at kFirst + k * kBeat seconds, so beat 2 with an error of 80 ms is tapped at
    // 2.0 + 1.2 + 0.08 = 3.28.
    for (size_t k = 0; k < set.errorsMs.size(); ++k)
        if (!std::isnan(set.errorsMs[k]))
            c.Tap(kFirst + static_cast<double>(k) * kBeat + set.errorsMs[k] / 1000.0);
    auto r = c.Evaluate();
    EXPECT_EQ(r.accepted, set.accepted) << set.name << " spread " << r.spreadMs;
    // Rejected rows carry 0 as a filler, since their offset is not compared.
    if (set.accepted) {
        EXPECT_NEAR(r.offsetMs, set.offsetMs, 0.01) << set.name;
    }
}

std::vector<double> Steady(double ms, std::vector<double> jitter = {}) {
    std::vector<double> v(LatencyCalibration::kBeats, ms);
    for (size_t i = 0; i < v.size() && i < jitter.size(); ++i)
        v[i] += jitter[i];
    return v;
}

const std::vector<double> kHumanJitter = {-12, 8, 3, -5, 10, -7, 0, 4, -9, 6, -2, 11, -4, 2, -10, 5};
const std::vector<double> kWild = {-150, 90,  30,  -200, 180,  -60, 0,    140,
                                   -90,  220, -20, 110,  -240, 20,  -100, 50};

INSTANTIATE_TEST_SUITE_P(
    TapSets, Calibration,
    ::testing::Values(TapSet{"on the beat", Steady(0, kHumanJitter), true, 1.0},
                      TapSet{"late by 80 ms", Steady(80, kHumanJitter), true, 81.0},
                      TapSet{"early by 40 ms", Steady(-40), true, -40},
                      TapSet{"noisy", Steady(0, kWild), false, 0},
                      TapSet{"a missed tap",
                             [] {
                                 auto v = Steady(80, kHumanJitter);
                                 // Without the -7 of beat 5, fifteen errors are left and the
                                 // eighth in order is 2, hence 82 and not 81.
                                 v[5] = kMiss;
                                 return v;
                             }(),
                             true, 82.0},
                      TapSet{"one wild tap among steady ones",
                             [] {
                                 auto v = Steady(80, kHumanJitter);
                                 // The 6 of this beat drops out and -240 joins at the low end, so
                                 // the middle pair moves from 0 and 2 to -2 and 0, giving 79.
                                 // Counted as 360 ms late, the tap would have left the median at
                                 // 81.
                                 v[9] = 80 + 280; // nearer the next beat: 240 ms early for it
                                 return v;
                             }(),
                             true, 79.0},
                      TapSet{"too few taps", {80, 80, kMiss, kMiss, kMiss, kMiss, 80, 80, 80}, false, 0}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Calibration, TapsOutsideTheClickTrackAreIgnored) {
    LatencyCalibration c(kFirst, kBeat);
    c.Tap(kFirst - kBeat);
    // The last beat has index kBeats - 1, so this tap falls one whole beat after it.
    c.Tap(kFirst + LatencyCalibration::kBeats * kBeat);
    EXPECT_EQ(c.Evaluate().taps, 0);
}

} // namespace
