// Decoding a three-minute song, and the mixer's cost for one device buffer.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "tools/songgen/ChartBuilder.h"
#include "tools/songgen/Mp3Encoder.h"
#include "tools/songgen/SongSynth.h"

namespace {

constexpr int kRate = 44100;

// The longest demo song, rendered and repeated to three minutes, as MP3.
const std::vector<std::uint8_t>& ThreeMinuteMp3() {
    // Built on the first call only. The benchmark takes its reference before the timed loop, so
    // rendering and encoding never count as decoding time.
    static const std::vector<std::uint8_t> mp3 = [] {
        std::ifstream in(TT_SOURCE_DIR "/content/songs/song06.score");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto score = songgen::Score::Parse(text.str(), error);
        auto pcm = songgen::SongSynth::Render(*score, songgen::ChartBuilder::Build(*score), kRate);
        std::vector<float> three;
        // The target is 180 * 44100 * 2 = 15,876,000 interleaved stereo samples. Whole copies of
        // the song are appended until that is reached, so the render must yield at least one
        // sample for the loop to end.
        while (three.size() < static_cast<size_t>(180 * kRate * 2))
            three.insert(three.end(), pcm.begin(), pcm.end());
        // Cuts the last copy short, so the length is exactly three minutes whatever the song's own
        // length.
        three.resize(static_cast<size_t>(180 * kRate * 2));
        return songgen::Mp3Encoder::Encode(three, 2, kRate, 128);
    }();
    return mp3;
}

void BM_DecodeThreeMinutes(benchmark::State& state) {
    const auto& mp3 = ThreeMinuteMp3();
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto clip = engine::Mp3Decoder::DecodeBytes(mp3, "three", rate);
        benchmark::DoNotOptimize(clip);
    }
    state.SetLabel(rate == kRate ? "at the file's rate" : "converted to 48 kHz");
}
BENCHMARK(BM_DecodeThreeMinutes)
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::shared_ptr<engine::AudioClip> Tone(int channels, double seconds) {
    // The frame count is truncated before it is multiplied by the channels, so the buffer always
    // holds whole frames: 2.0 s in stereo gives 88,200 frames and 176,400 samples.
    engine::SampleBuffer pcm(static_cast<size_t>(seconds * kRate) * static_cast<size_t>(channels));
    // A repeatable noise-like signal from -0.5 up to just under 0.5, without a random generator.
    // Sample 1 is 7919 % 2000 = 1919, which gives 0.9595 - 0.5 = 0.4595.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>((i * 7919) % 2000) / 2000.0f - 0.5f;
    return engine::AudioClip::Create("tone", std::move(pcm), channels, kRate);
}

void BM_MixOneBuffer(benchmark::State& state) {
    engine::NullAudioDevice device(kRate);
    engine::AudioSource music(device), fx1(device), fx2(device), fx3(device);
    music.SetClip(Tone(2, 180));
    music.SetTime(37);
    for (auto* fx : {&fx1, &fx2, &fx3}) {
        fx->SetClip(Tone(2, 2.0));
        // Two seconds last only about 172 buffers of 512 frames. Looping keeps all the voices
        // sounding however many iterations the benchmark picks.
        fx->SetLoop(true);
        fx->SetVolume(0.7f);
    }
    music.SetLoop(true);
    for (auto* s : {&music, &fx1, &fx2, &fx3})
        s->Play();
    std::vector<float> out(512 * 2);
    auto& mixer = *device.GetMixer();
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("music and three effects, 512 frames");
}
BENCHMARK(BM_MixOneBuffer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Spectrum512(benchmark::State& state) {
    engine::NullAudioDevice device(kRate);
    engine::AudioSource music(device);
    music.SetClip(Tone(2, 10));
    music.Play();
    // Moves playback one second in before timing. The loop never advances the device, so each
    // iteration analyses the same position.
    device.Advance(1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(music.GetSpectrumData(512, 0, engine::FftWindow::BlackmanHarris));
}
BENCHMARK(BM_Spectrum512)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
