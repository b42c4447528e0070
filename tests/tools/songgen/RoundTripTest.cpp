/*
 * Follows songs from score through synthesis, MP3 encoding and decoding, and compares the result
 * with the score or the original samples. Some tests do the whole trip in memory; others read
 * files the build generated, so those must exist and be current. The streaming test plays the same
 * file twice, once streamed and once fully decoded, through separate devices and compares the
 * mixed output. Sample vectors are interleaved stereo, so frame counts are half the vector sizes.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mp3Decoder.h"
#include "tests/tools/songgen/SongGenTestFiles.h"
#include "tools/songgen/ChartBuilder.h"
#include "tools/songgen/Mp3Encoder.h"
#include "tools/songgen/SongSynth.h"
#include "tools/songgen/SongTable.h"
#include "tools/songgen/SoundEffects.h"

namespace songgen {
namespace {

using testing::LoadScore;
using testing::ReadText;
using testing::SongScore;

constexpr int kRate = 44100;
// Samples per channel in one MPEG-1 Layer III frame, about 26 ms at 44100 Hz.
constexpr int kMp3Frame = 1152;

// Looks at the first channel only. The earliest of equal peaks wins, and an empty or silent clip
// gives 0.
std::int64_t LoudestFrame(const engine::AudioClip& clip) {
    std::int64_t best = 0;
    float peak = 0;
    for (std::int64_t i = 0; i < clip.GetFrames(); ++i) {
        float a = std::abs(clip.Sample(i, 0));
        if (a > peak) {
            peak = a;
            best = i;
        }
    }
    return best;
}

// Songs and charts are synthesised into the songs folder (the built-in ones are copied on); effects and
// the table rows go straight to the built-in resources.
std::string GeneratedFile(const std::string& relative) {
    // rfind with position 0 matches only at the start, so this is a prefix test.
    const bool song = relative.rfind("Sounds/Songs/", 0) == 0 || relative.rfind("Notes/", 0) == 0;
    return std::string(TT_BINARY_DIR) + (song ? "/songs/" : "/generated/") + relative;
}

TEST(RoundTrip, AClickAtOneSecondDecodesAtOneSecondWithNoEncoderDelayLeft) {
    Score score = LoadScore(TT_FIXTURES_DIR "/songgen/click.score");
    auto chart = ChartBuilder::Build(score);
    ASSERT_EQ(chart.size(), 1u);
    EXPECT_EQ(chart[0].startMs, 1000);
    auto mp3 = Mp3Encoder::Encode(SongSynth::Render(score, chart, kRate), 2, kRate, 128);
    ASSERT_FALSE(mp3.empty());

    // At the file's own rate and converted to another device rate, the click stays put.
    for (int rate : {44100, 48000}) {
        auto clip = engine::Mp3Decoder::DecodeBytes(mp3, "click", rate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetFrequency(), rate);
        // The length must match exactly at each rate, so padding added by the encoder has to be
        // trimmed too.
        EXPECT_EQ(clip->GetFrames(), score.LengthFrames(rate)) << rate;
        const double at = static_cast<double>(LoudestFrame(*clip)) / rate;
        // One millisecond is about 44 samples at 44100 Hz; a single MP3 frame of delay left in
        // would miss by 26 ms.
        EXPECT_NEAR(at, 1.000, 0.001) << rate;
    }
}

TEST(RoundTrip, GeneratedSongsDecodeToTheScoresLength) {
    for (const char* song : {"song01", "song06"}) {
        Score score = LoadScore(SongScore(song));
        auto clip = engine::Mp3Decoder::DecodeFile(
            GeneratedFile(std::string("Sounds/Songs/") + song + ".mp3"), kRate);
        ASSERT_NE(clip, nullptr) << song;
        EXPECT_EQ(clip->GetChannels(), 2);
        // These files may differ from the score's length by up to one MP3 frame.
        EXPECT_LE(std::abs(clip->GetFrames() - score.LengthFrames(kRate)), kMp3Frame) << song;
    }
}

TEST(RoundTrip, ALongSongDecodedInPartsMatchesWhatWasSynthesised) {
    Score score = LoadScore(SongScore("song02"));
    auto pcm = SongSynth::Render(score, ChartBuilder::Build(score), kRate);
    auto clip = engine::Mp3Decoder::DecodeFile(GeneratedFile("Sounds/Songs/song02.mp3"), kRate);
    ASSERT_NE(clip, nullptr);
    // Equal sizes are asserted first because the loop below indexes both buffers with the same
    // positions.
    ASSERT_EQ(static_cast<size_t>(clip->GetFrames()) * 2, pcm.size());
    // Quarter by quarter, so a part decoded out of place anywhere would show.
    const auto& got = clip->GetData();
    const size_t quarter = pcm.size() / 4;
    for (size_t q = 0; q < 4; ++q) {
        double signal = 0, noise = 0;
        for (size_t i = q * quarter; i < (q + 1) * quarter; ++i) {
            signal += static_cast<double>(pcm[i]) * pcm[i];
            noise += (static_cast<double>(got[i]) - pcm[i]) * (static_cast<double>(got[i]) - pcm[i]);
        }
        // The floor on noise avoids dividing by zero when the samples are identical. The 20 dB
        // limit asks for a signal with more than 100 times the energy of the error.
        const double snr = 10 * std::log10(signal / std::max(noise, 1e-12));
        EXPECT_GT(snr, 20.0) << "quarter " << q;
    }
}

// Plays a clip through a mixer of its own rate and hands back what was mixed.
class Playback : public engine::AudioDevice {
public:
    // The base device is built first, so the source can attach to it.
    explicit Playback(std::shared_ptr<const engine::AudioClip> clip) : AudioDevice(kRate, 2), source(*this) {
        source.SetClip(std::move(clip));
    }
    // Mixes in blocks of at most 512 frames. One second at 44100 takes 86 full blocks and a last
    // one of 68. Each call carries on from where the source stands.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames; done += 512)
            m_mixer->Mix(out.data() + done * 2, std::min(512, frames - done));
        return out;
    }
    engine::AudioSource source;
};

// The length of want sets the range, so got must be at least as long.
double SnrDb(const std::vector<float>& want, const std::vector<float>& got) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        signal += static_cast<double>(want[i]) * want[i];
        noise += (static_cast<double>(got[i]) - want[i]) * (static_cast<double>(got[i]) - want[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-20));
}

TEST(RoundTrip, ASongStreamsFromItsFileAndLandsOnTheSampleAfterASeek) {
    const std::string path = GeneratedFile("Sounds/Songs/song02.mp3");
    auto streamed = engine::Mp3Decoder::OpenFile(path, "song02", kRate);
    auto decoded = engine::Mp3Decoder::DecodeFile(path, kRate);
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(streamed->IsStreamed());
    EXPECT_EQ(streamed->GetFrames(), decoded->GetFrames());
    EXPECT_EQ(streamed->GetChannels(), 2);
    // A short sound stays decoded.
    auto star =
        engine::Mp3Decoder::OpenFile(GeneratedFile("Sounds/SoundFX/settlement_star.mp3"), "star", kRate);
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->IsStreamed());

    // Each clip gets its own device and source, so neither playback can affect the other's
    // position or output.
    Playback a(streamed), b(decoded);
    // The list covers the start, a jump forward, a jump back and a point near the end. With 1.5 s
    // left there, the one second mixed below still fits inside the song.
    for (double at : {0.0, 37.25, 12.5, decoded->GetLength() - 1.5}) {
        a.source.SetTime(at);
        b.source.SetTime(at);
        a.source.Play();
        b.source.Play();
        auto want = b.Mix(kRate);
        auto got = a.Mix(kRate);
        EXPECT_EQ(a.source.GetTimeSamples(), b.source.GetTimeSamples()) << at;
        // One sample early or late would leave the high notes far apart.
        std::vector<float> shifted(got.begin() + 2, got.end());
        shifted.insert(shifted.end(), {0.0f, 0.0f});
        // 60 dB means the error has less than a millionth of the signal's energy. The second check
        // shows the comparison is sharp enough: moving the output by one stereo frame must cost
        // more than 20 dB.
        EXPECT_GT(SnrDb(want, got), 60.0) << at;
        EXPECT_GT(SnrDb(want, got), SnrDb(want, shifted) + 20.0) << at;
    }
}

// Rebuilds charts, table rows and effects from the current code and scores, so stale build output
// fails here as well as a wrong result.
TEST(RoundTrip, GeneratedChartsAndRowsMatchTheScores) {
    std::vector<Score> scores;
    for (int i = 1; i <= 6; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "song%02d", i);
        scores.push_back(LoadScore(SongScore(name)));
        EXPECT_EQ(ReadText(GeneratedFile(std::string("Notes/") + name + ".txt")),
                  ChartBuilder::ToText(ChartBuilder::Build(scores.back())))
            << name;
    }
    // The rows are compared as one text, so the scores must have been collected in song order, 1
    // to 6.
    EXPECT_EQ(ReadText(GeneratedFile("Tables/SongRows.txt")), SongTable::ToText(scores));
    for (const auto& e : SoundEffects::Render(kRate)) {
        auto clip = engine::Mp3Decoder::DecodeFile(GeneratedFile("Sounds/SoundFX/" + e.name + ".mp3"), kRate);
        ASSERT_NE(clip, nullptr) << e.name;
        // Effects must decode to exactly their synthesised length, with no frame of tolerance.
        EXPECT_EQ(clip->GetFrames(), static_cast<std::int64_t>(e.pcm.size() / 2)) << e.name;
    }
}

TEST(RoundTrip, SynthesisIsDeterministic) {
    Score score = LoadScore(TT_FIXTURES_DIR "/songgen/kinds.score");
    score.sounds["melody"] = "bell";
    auto chart = ChartBuilder::Build(score);
    auto a = SongSynth::Render(score, chart, kRate);
    auto b = SongSynth::Render(score, chart, kRate);
    // Rendering and encoding are checked separately, so a failure shows which of the two varies
    // between runs.
    EXPECT_EQ(a, b);
    EXPECT_EQ(Mp3Encoder::Encode(a, 2, kRate, 128), Mp3Encoder::Encode(b, 2, kRate, 128));
}

} // namespace
} // namespace songgen
