/*
 * Checks the spectrum both through a playing source and directly on a block of samples. The peak
 * tests use sines that fall exactly on a band, then expect the largest value in that band and a
 * height equal to the sine's amplitude after volume. The remaining tests cover refused requests
 * and sources that have played nothing yet.
 */
#include "engine/audio/Spectrum.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

using testing::SineClip;

// Gives the first index on a tie and 0 for an empty or all-zero input, so a result of 0 does not
// by itself prove a peak.
size_t PeakBin(const std::vector<float>& s) {
    return static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin());
}

struct PeakCase {
    int bands;
    int bin;
};

class SpectrumPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(SpectrumPeak, ASineOfAKnownFrequencyPeaksInItsBand) {
    const auto [bands, bin] = GetParam();
    const int rate = 44100;
    // Band k is k x rate / (2 x bands) Hz.
    const double hz = static_cast<double>(bin) * rate / (2.0 * bands);
    NullAudioDevice device(rate);
    AudioSource source(device);
    source.SetClip(SineClip(hz, 3.0, rate, 0.5f));
    source.SetTime(1.0);
    source.Play();
    // Half a second is 22050 frames, more than the 4096 samples that make up a block for 2048
    // bands, so the block lies wholly inside the sine.
    device.Advance(0.5);
    auto s = source.GetSpectrumData(bands, 0, FftWindow::BlackmanHarris);
    ASSERT_EQ(s.size(), static_cast<size_t>(bands));
    EXPECT_EQ(PeakBin(s), static_cast<size_t>(bin));
    EXPECT_NEAR(s[static_cast<size_t>(bin)], 0.5f, 0.01f);
    // The window keeps the leakage far from the peak low.
    EXPECT_LT(s[static_cast<size_t>(bin) + bands / 8], 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Bands, SpectrumPeak,
                         ::testing::Values(PeakCase{64, 10}, PeakCase{512, 100}, PeakCase{2048, 700}));

TEST(Spectrum, BandCountsThatAreNotAPowerOfTwoGiveNothingAndLog) {
    NullAudioDevice device;
    AudioSource source(device);
    source.SetClip(SineClip(440, 2.0));
    source.Play();
    device.Advance(0.5);
    LogCapture log;
    EXPECT_TRUE(source.GetSpectrumData(100, 0, FftWindow::BlackmanHarris).empty());
    // 16384 is a power of two but is refused with the same message, so there is an upper limit as
    // well.
    EXPECT_TRUE(source.GetSpectrumData(16384, 0, FftWindow::BlackmanHarris).empty());
    EXPECT_EQ(log.Count("power of two"), 2u);
    EXPECT_TRUE(source.GetSpectrumData(512, 2, FftWindow::BlackmanHarris).empty());
    EXPECT_TRUE(log.Contains("channel 2"));
    EXPECT_EQ(source.GetSpectrumData(512, 0, FftWindow::BlackmanHarris).size(), 512u);
}

TEST(Spectrum, ASilentOrStoppedSourceReadsZero) {
    NullAudioDevice device;
    AudioSource source(device);
    source.SetClip(SineClip(440, 2.0));
    // A source that is not playing gives a full-size result of zeros, whereas a refused request
    // gives an empty one, so a caller can tell them apart.
    auto s = source.GetSpectrumData(256, 0, FftWindow::BlackmanHarris);
    ASSERT_EQ(s.size(), 256u);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 0.0f);

    // Right after the start only the samples heard so far count: nothing from before frame 0.
    source.Play();
    s = source.GetSpectrumData(256, 0, FftWindow::BlackmanHarris);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 0.0f);
}

TEST(Spectrum, TheAnalyserFollowsWhatIsHeardOnEachChannel) {
    // Left channel at band 40, right channel silent.
    const int rate = 44100, bands = 512;
    const double hz = 40.0 * rate / (2.0 * bands);
    auto mono = SineClip(hz, 2.0, rate, 0.5f);
    // The buffer starts as zeros and the loop writes only the even indices, which leaves the right
    // channel silent.
    SampleBuffer stereo(static_cast<size_t>(mono->GetFrames()) * 2, 0.0f);
    for (std::int64_t i = 0; i < mono->GetFrames(); ++i)
        stereo[static_cast<size_t>(2 * i)] = mono->Sample(i, 0);
    NullAudioDevice device(rate);
    AudioSource source(device);
    source.SetClip(AudioClip::Create("left", std::move(stereo), 2, rate));
    source.SetVolume(0.5f);
    source.Play();
    device.Advance(0.5);
    auto left = source.GetSpectrumData(bands, 0, FftWindow::BlackmanHarris);
    auto right = source.GetSpectrumData(bands, 1, FftWindow::BlackmanHarris);
    EXPECT_EQ(PeakBin(left), 40u);
    // The spectrum is taken after the source's volume: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(left[40], 0.25f, 0.01f);
    EXPECT_EQ(*std::max_element(right.begin(), right.end()), 0.0f);
}

TEST(Spectrum, EveryWindowFindsThePeak) {
    // 64 whole cycles fit into the 1024 samples, so the sine sits exactly on band 64 and even the
    // rectangular window does not smear it.
    std::vector<float> block(1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] =
            static_cast<float>(std::sin(2 * std::numbers::pi * 64.0 * static_cast<double>(i) / 1024.0));
    Spectrum spectrum;
    for (FftWindow w : {FftWindow::Rectangular, FftWindow::Triangle, FftWindow::Hamming, FftWindow::Hanning,
                        FftWindow::Blackman, FftWindow::BlackmanHarris}) {
        auto s = spectrum.Compute(block, 512, w);
        ASSERT_EQ(s.size(), 512u);
        EXPECT_EQ(PeakBin(s), 64u);
        // The sine has amplitude 1 and must read close to 1 under each window, so the level a
        // window takes away has to be made up for.
        EXPECT_NEAR(s[64], 1.0f, 0.02f);
    }
    // 512 bands were computed from 1024 samples above; a block of 100 is too short and gives an
    // empty result.
    EXPECT_TRUE(spectrum.Compute(std::vector<float>(100), 512, FftWindow::Hanning).empty());
}

} // namespace
} // namespace engine
