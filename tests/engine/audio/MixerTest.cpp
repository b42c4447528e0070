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

// A sound card that plays steadily, holds `latency` frames ahead of each buffer it asks for, and calls back
// at jittered times around when it needs the next buffer.
class ScriptedCard : public AudioDevice {
public:
    static constexpr int kLatency = 1024;
    static constexpr int kBuffer = 512;
    ScriptedCard() : AudioDevice(44100, 2) {
        m_mixer->SetClock([this] { return now; }, kLatency);
    }
    // The frame really being heard now, by the card's steady clock since `start`.
    double Truth() const { return start + (now - startClock) * 44100 * speed - kLatency; }
    double speed = 1.0; // the card's real pace over its nominal rate
    void Callback() {
        out.resize(kBuffer * 2);
        m_mixer->Mix(out.data(), kBuffer);
    }
    double now = 0;
    double start = 0, startClock = 0;
    std::vector<float> out;
};

TEST(Mixer, HeardPositionFollowsACardWithJitteredCallbacksThroughAStallASeekAndAPause) {
    struct Case {
        const char* what;
        double speed;
    };
    const Case cases[] = {
        {"on its nominal rate", 1.0},
        {"0.1% slow", 0.999},
        {"a driver sleeping in whole milliseconds, 3.6% fast", 1.036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCard card;
        card.speed = c.speed;
        AudioSource source(card);
        source.SetClip(ConstantClip(0.1f, 44100 * 120));
        source.Play();
        std::uint32_t seed = 7;
        auto jitter = [&] { // within +-1.5 ms
            seed = seed * 1664525u + 1013904223u;
            return (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.003;
        };
        double lastOutput = 0, lastMusic = 0, worst = 0;
        // Callbacks k from `from` to `to`, with the position read every 0.25 ms in between.
        int timeline = 0; // the callback the card's current timeline began with
        auto run = [&](int from, int to, int settle) {
            for (int k = from; k < to; ++k) {
                const double due =
                    card.startClock + (k - timeline) * double(ScriptedCard::kBuffer) / (44100 * c.speed);
                const double at = due + jitter();
                for (; card.now < at; card.now += 0.00025) {
                    const double output = card.GetOutputTime() * 44100;
                    const double music = source.GetTime();
                    ASSERT_GE(output, lastOutput) << "the heard position never runs backward";
                    ASSERT_GE(music, lastMusic);
                    lastOutput = output;
                    lastMusic = music;
                    if (k - from > settle) worst = std::max(worst, std::abs(output - card.Truth()) / 44.1);
                }
                card.now = std::max(card.now, at);
                card.Callback();
            }
        };
        run(0, 400, 20);
        EXPECT_LT(worst, 1.0)
            << "ms off the card's own clock from the twentieth callback, jittered by 1.5 ms";
        EXPECT_NEAR(source.GetPace(), c.speed, 0.003)
            << "the card's real pace is found, give or take the jitter";

        // A stall: no callback for 200 ms. The position stops at what was mixed, then picks up the card's
        // new timeline.
        const double mixed = static_cast<double>(400 * ScriptedCard::kBuffer);
        card.now += 0.2;
        EXPECT_LE(card.GetOutputTime() * 44100, mixed);
        // The card starts again with its latency's worth of silence ahead of the next buffer.
        card.startClock = card.now;
        card.start = mixed;
        timeline = 400;
        worst = 0;
        run(400, 800, 8);
        EXPECT_LT(worst, 1.0) << "ms, after the stall, which keeps the pace found";

        // A seek holds at the new position until it is heard, then moves on from it.
        source.SetTime(30.0);
        lastMusic = 30.0;
        EXPECT_EQ(source.GetTime(), 30.0);
        EXPECT_FALSE(source.IsHeardSinceSeek());
        run(800, 810, 1000);
        EXPECT_TRUE(source.IsHeardSinceSeek());
        EXPECT_GT(source.GetTime(), 30.0);
        EXPECT_LT(source.GetTime(), 30.0 + 10 * 512.0 / 44100);

        // A pause keeps the position heard, not the one mixed ahead of it, and play resumes there.
        const double heard = source.GetTime();
        source.Pause();
        EXPECT_NEAR(source.GetTime(), heard, 1.0 / 44100);
        card.now += 1.0;
        EXPECT_NEAR(source.GetTime(), heard, 1.0 / 44100);
        source.Play();
        EXPECT_NEAR(source.GetTime(), heard, 1.0 / 44100);
    }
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
