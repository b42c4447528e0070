#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace engine {
namespace {

using testing::ConstantClip;

// A device with a real output buffer: the mixer runs ahead of the speaker by up to one buffer, and the
// heard position must allow for it.
class BufferedDevice : public AudioDevice {
public:
    BufferedDevice() : AudioDevice(44100, 2) {
        m_mixer->SetClock([this] { return now; });
    }
    void Callback(int frames) {
        out.resize(static_cast<size_t>(frames) * 2);
        m_mixer->Mix(out.data(), frames);
    }
    double now = 0;
    std::vector<float> out;
};

TEST(Mixer, HeardPositionTrailsTheMixedBufferUntilItIsPlayed) {
    BufferedDevice device;
    AudioSource source(device);
    source.SetClip(ConstantClip(0.1f, 44100 * 60));
    source.SetTime(37.0);
    source.Play();
    const std::int64_t start = 37 * 44100;
    EXPECT_EQ(source.GetTimeSamples(), start);

    device.Callback(512); // mixed, about to be heard
    EXPECT_EQ(source.GetTimeSamples(), start);
    device.now = 256.0 / 44100;
    EXPECT_EQ(source.GetTimeSamples(), start + 256);
    // The clock never runs past what was mixed.
    device.now = 2000.0 / 44100;
    EXPECT_EQ(source.GetTimeSamples(), start + 512);

    device.Callback(512);
    EXPECT_EQ(source.GetTimeSamples(), start + 512);
    device.now += 100.0 / 44100;
    EXPECT_EQ(source.GetTimeSamples(), start + 612);
    EXPECT_NEAR(device.GetOutputTime(), 612.0 / 44100, 1e-9);

    // A seek is heard from its own position, not from the buffer mixed before it.
    source.SetTime(10.0);
    EXPECT_EQ(source.GetTimeSamples(), 10 * 44100);
}

TEST(Mixer, LoopingVoiceWrapsItsHeardPositionBackAcrossTheEnd) {
    BufferedDevice device;
    AudioSource source(device);
    source.SetClip(ConstantClip(0.1f, 1000));
    source.SetLoop(true);
    source.SetTimeSamples(900);
    source.Play();
    device.Callback(512); // mixes 900..999 and 0..411
    EXPECT_EQ(source.GetTimeSamples(), 900);
    device.now = 150.0 / 44100;
    EXPECT_EQ(source.GetTimeSamples(), 50);
}

TEST(Mixer, StereoClipsKeepTheirSidesAndMonoOutputsAverage) {
    Mixer stereoOut(44100, 2), monoOut(44100, 1);
    auto clip = AudioClip::Create("lr", {0.2f, -0.4f, 0.2f, -0.4f}, 2, 44100);
    for (Mixer* m : {&stereoOut, &monoOut}) {
        auto v = m->AddVoice();
        auto lock = m->Lock();
        v->clip = clip;
        v->playing = true;
    }
    float s[4] = {}, m[2] = {};
    stereoOut.Mix(s, 2);
    monoOut.Mix(m, 2);
    EXPECT_FLOAT_EQ(s[0], 0.2f);
    EXPECT_FLOAT_EQ(s[1], -0.4f);
    EXPECT_FLOAT_EQ(m[0], -0.1f);
}

TEST(Mixer, LoudSumsAreClippedToFullScale) {
    Mixer mixer(44100, 1);
    auto clip = ConstantClip(0.9f, 16);
    for (int i = 0; i < 2; ++i) {
        auto v = mixer.AddVoice();
        auto lock = mixer.Lock();
        v->clip = clip;
        v->playing = true;
    }
    float out[16];
    mixer.Mix(out, 16);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

} // namespace
} // namespace engine
