/*
 * Compares streamed clips, which are decoded while they play, with clips held fully decoded. Both
 * take their samples from Value, one through a fake decoder and the other from a full buffer, and
 * they play on separate outputs mixed by hand. The outputs must be given the same commands and the
 * same frame counts in the same order, because the results are compared for exact equality.
 * Further tests check how much decoded audio a stream holds, its spectrum, and streams that end
 * early or cannot be opened.
 */
#include "engine/audio/StreamBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Every sample says which frame and channel it is, so a frame out of place anywhere shows.
float Value(std::int64_t frame, int channel) {
    // Values run from -0.5 to 0.499; frame 1 of channel 1 gives 10 / 2000 - 0.5 = -0.495. As 1999
    // is prime and does not divide 7, a channel repeats only after 1999 frames.
    return static_cast<float>((frame * 7 + channel * 3) % 1999) / 2000.0f - 0.5f;
}

// A source that decodes `available` frames of Value (fewer than the clip's length for a damaged file).
class NumberedStream : public AudioStream {
public:
    NumberedStream(std::int64_t available, int channels, int* seeks)
        : m_available(available), m_channels(channels), m_seeks(seeks) {}
    // The position moves even when the seek fails, and Read then delivers nothing from there.
    // Seeking exactly to the end succeeds.
    bool Seek(std::int64_t frame) override {
        if (m_seeks) ++*m_seeks;
        m_pos = frame;
        return frame <= m_available;
    }
    std::int64_t Read(float* out, std::int64_t frames) override {
        // With 100 frames available and the position at 90, a request for 512 delivers 10. Past
        // the end the difference is negative, and the outer max turns it into 0.
        const std::int64_t n = std::max<std::int64_t>(0, std::min(frames, m_available - m_pos));
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = Value(m_pos + i, c);
        m_pos += n;
        return n;
    }

private:
    std::int64_t m_available;
    int m_channels;
    int* m_seeks;
    std::int64_t m_pos = 0;
};

// `frames` is the length the clip claims and `available` what its decoder really delivers; a
// negative value makes them equal.
std::shared_ptr<AudioClip> Streamed(std::int64_t frames, int channels, int rate, std::int64_t available = -1,
                                    int* seeks = nullptr) {
    if (available < 0) available = frames;
    // Captures by value because the factory may be called after this function has returned. Only
    // the pointer `seeks` is copied, so the counter must outlive the clip and its streams.
    return AudioClip::CreateStreamed("streamed", frames, channels, rate, [=] {
        return std::make_unique<NumberedStream>(available, channels, seeks);
    });
}

std::shared_ptr<AudioClip> Decoded(std::int64_t frames, int channels, int rate) {
    SampleBuffer pcm(static_cast<size_t>(frames * channels));
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(f * channels + c)] = Value(f, c);
    return AudioClip::Create("decoded", std::move(pcm), channels, rate);
}

// An output the test mixes by hand, one callback's buffer at a time.
class HandDevice : public AudioDevice {
public:
    HandDevice() : AudioDevice(44100, 2) {}
    // Returns a reference to the one buffer, which the next call overwrites, so a result has to be
    // used before mixing again.
    const std::vector<float>& Mix(int frames) {
        out.resize(static_cast<size_t>(frames) * 2);
        m_mixer->Mix(out.data(), frames);
        return out;
    }
    std::vector<float> out;
};

struct Case {
    int channels;
    int rate; // 44100 copies sample for sample; another rate goes through the interpolating path
};

class StreamedClipTest : public ::testing::TestWithParam<Case> {};

TEST_P(StreamedClipTest, PlaysLikeItsDecodedTwinThroughSeeksLoopsAndTheEnd) {
    const Case c = GetParam();
    // A minute is far longer than the stream's window, which another test here holds below 1 MB,
    // or about 3 s of stereo at 44100 Hz. The seeks to 41.3 s and back to 2.0 s therefore land
    // outside what is already decoded.
    const std::int64_t frames = static_cast<std::int64_t>(c.rate) * 60;
    HandDevice streamOut, decodedOut;
    AudioSource streamed(streamOut), decoded(decodedOut);
    streamed.SetClip(Streamed(frames, c.channels, c.rate));
    decoded.SetClip(Decoded(frames, c.channels, c.rate));
    auto both = [&](auto&& f) {
        f(streamed);
        f(decoded);
    };
    // An ASSERT inside a lambda leaves only the lambda, so after a mismatch the later stages still
    // run and report under their own names.
    auto compare = [&](int callbacks, const char* what) {
        for (int i = 0; i < callbacks; ++i) {
            ASSERT_EQ(streamOut.Mix(512), decodedOut.Mix(512)) << what << " callback " << i;
            ASSERT_EQ(streamed.GetTimeSamples(), decoded.GetTimeSamples()) << what;
            ASSERT_EQ(streamed.IsPlaying(), decoded.IsPlaying()) << what;
        }
    };
    both([](AudioSource& s) { s.Play(); });
    compare(200, "from the start");
    both([](AudioSource& s) { s.SetTime(41.3); });
    EXPECT_EQ(streamed.GetTimeSamples(), std::llround(41.3 * c.rate));
    compare(100, "after a seek forward");
    both([](AudioSource& s) { s.SetTime(2.0); });
    compare(50, "after a seek back");
    both([](AudioSource& s) {
        s.SetLoop(true);
        // 0.1 s remains, and 100 callbacks of 512 frames last about 1.16 s, so the run crosses the
        // end once and goes on from the start.
        s.SetTime(59.9);
    });
    compare(100, "across the loop");
    both([](AudioSource& s) {
        s.SetLoop(false);
        // 0.05 s is 2205 output frames, used up in the fifth of the 20 callbacks; the rest compare
        // both outputs after the stop.
        s.SetTime(59.95);
    });
    compare(20, "to the end");
    EXPECT_FALSE(streamed.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamedClipTest,
                         ::testing::Values(Case{2, 44100}, Case{1, 44100}, Case{2, 32000}, Case{1, 48000}));

TEST(StreamedClip, HoldsOneWindowOfDecodedMusicHoweverLongItPlays) {
    // The count covers other clips too, so the checks use the difference from this starting value.
    const std::int64_t before = AudioClip::DecodedBytes();
    HandDevice out;
    int seeks = 0;
    {
        AudioSource source(out);
        // Ten minutes of stereo would be 200 MB decoded.
        source.SetClip(Streamed(44100LL * 600, 2, 44100, -1, &seeks));
        // Measured before Play: the window already exists once the clip is set, and it must not
        // grow during playback.
        const std::int64_t window = AudioClip::DecodedBytes() - before;
        EXPECT_EQ(window, StreamBuffer::kCapacityFrames * 2 * static_cast<std::int64_t>(sizeof(float)));
        EXPECT_LT(window, 1 << 20);
        source.Play();
        // The division rounds down to 25839 callbacks, 864 frames short of the end; the ten extra
        // ones carry playback past it.
        for (int i = 0; i < 44100 * 600 / 1024 + 10; ++i)
            out.Mix(1024);
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(AudioClip::DecodedBytes() - before, window);
        // A fresh decoder stands at the start and decodes straight on.
        EXPECT_EQ(seeks, 0);
        // Taking the clip away must free the window while the source itself still lives.
        source.SetClip(nullptr);
        EXPECT_EQ(AudioClip::DecodedBytes(), before);
    }
    EXPECT_EQ(AudioClip::DecodedBytes(), before);
}

TEST(StreamedClip, SpectrumReadsTheFramesJustHeard) {
    HandDevice streamOut, decodedOut;
    AudioSource streamed(streamOut), decoded(decodedOut);
    streamed.SetClip(Streamed(44100 * 20, 2, 44100));
    decoded.SetClip(Decoded(44100 * 20, 2, 44100));
    for (AudioSource* s : {&streamed, &decoded}) {
        s->SetTime(7.5);
        s->Play();
    }
    // 40 x 512 = 20480 frames, enough to fill the 16384 samples behind 8192 bands.
    for (int i = 0; i < 40; ++i) {
        streamOut.Mix(512);
        decodedOut.Mix(512);
    }
    for (int bands : {64, 1024, 8192})
        EXPECT_EQ(streamed.GetSpectrumData(bands, 1, FftWindow::BlackmanHarris),
                  decoded.GetSpectrumData(bands, 1, FftWindow::BlackmanHarris))
            << bands;
}

TEST(StreamedClip, AStreamThatEndsEarlyOrCannotOpenStopsTheChannel) {
    HandDevice out;
    AudioSource source(out);
    source.SetClip(Streamed(44100 * 10, 2, 44100, 44100 * 4));
    source.Play();
    // 430 callbacks are just under 5 s: beyond the 4 s the decoder delivers but well before the
    // claimed 10 s, so only the early end can stop the source.
    for (int i = 0; i < 44100 * 5 / 512; ++i)
        out.Mix(512);
    EXPECT_FALSE(source.IsPlaying());

    LogCapture log;
    source.SetClip(AudioClip::CreateStreamed("gone", 44100 * 10, 2, 44100, [] {
        Log::Error("cannot open gone");
        return std::unique_ptr<AudioStream>();
    }));
    // The message is there before Play, so the factory has already been called by this point.
    EXPECT_TRUE(log.Contains("cannot open gone"));
    // Looping must not keep a stream without data going: a single callback stops the source and
    // yields 512 x 2 = 1024 zeros.
    source.SetLoop(true);
    source.Play();
    const auto& mixed = out.Mix(512);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(mixed, std::vector<float>(1024, 0.0f));
    // Streamed clips refuse three channels just as decoded ones do.
    EXPECT_EQ(AudioClip::CreateStreamed("bad", 100, 3, 44100, [] { return std::unique_ptr<AudioStream>(); }),
              nullptr);
}

} // namespace
} // namespace engine
