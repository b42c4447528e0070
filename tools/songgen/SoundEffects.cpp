/*
 * Synthesises four short stereo cues as sample buffers. Each builder opens a bus of fixed length,
 * adds sounds at set times and returns the finished mix. Pitched notes and claps go through Play,
 * which renders an instrument, while the crowd voices and whistles are computed sample by sample
 * and added directly. Random variation comes from noise sources seeded with constants.
 */
#include "tools/songgen/SoundEffects.h"

#include <cmath>
#include <numbers>

#include "tools/songgen/Biquad.h"
#include "tools/songgen/Instrument.h"
#include "tools/songgen/MasterBus.h"
#include "tools/songgen/Noise.h"

namespace songgen {
namespace {

NoteEvent Note(double start, double duration, double pitch, float velocity, float pan = 0,
               float send = 0.25f) {
    NoteEvent n;
    n.start = start;
    n.duration = duration;
    n.pitch = pitch;
    n.velocity = velocity;
    n.pan = pan;
    n.send = send;
    return n;
}

// The instrument sees velocity 1 while the bus gets the event with its real velocity, so loudness
// is not handed to both.
void Play(MasterBus& bus, const char* kind, const NoteEvent& n, int rate) {
    NoteEvent unit = n;
    unit.velocity = 1;
    bus.Add(Instrument(kind).Render(unit, rate), n);
}

std::vector<float> Star(int rate) {
    const double length = 1.1;
    MasterBus bus(std::llround(length * rate), rate);
    Play(bus, "bell", Note(0.00, 0.35, 84, 0.7f, -0.2f), rate);
    Play(bus, "bell", Note(0.07, 0.35, 91, 0.6f, 0.2f), rate);
    Play(bus, "bell", Note(0.14, 0.45, 96, 0.6f), rate);
    Noise rng(7);
    // Six plucks start 60 ms apart, from 0.05 to 0.35 s, overlapping the bells.
    for (int i = 0; i < 6; ++i)
        Play(bus, "pluck", Note(0.05 + 0.06 * i, 0.1, 100 + 8 * rng.Unit(), 0.18f, rng.Signed() * 0.8f, 0.4f),
             rate);
    return bus.Finish(0.5);
}

std::vector<float> Diamond(int rate) {
    const double length = 0.7;
    MasterBus bus(std::llround(length * rate), rate);
    Play(bus, "bell", Note(0.00, 0.2, 88, 0.6f, -0.15f), rate);
    Play(bus, "bell", Note(0.06, 0.2, 95, 0.55f, 0.15f), rate);
    Play(bus, "bell", Note(0.12, 0.25, 100, 0.5f), rate);
    Play(bus, "glass", Note(0.05, 0.2, 100, 0.25f, 0, 0.4f), rate);
    return bus.Finish(0.35);
}

std::vector<float> Failed(int rate) {
    const double length = 2.2;
    MasterBus bus(std::llround(length * rate), rate);
    const double pitches[] = {67, 66, 65};
    // Each step lasts 0.26 s of its 0.3 s slot, leaving a short gap before the next; the last note
    // then falls on 0.9 s.
    for (int i = 0; i < 3; ++i)
        Play(bus, "square", Note(0.3 * i, 0.26, pitches[i], 0.7f), rate);
    Play(bus, "square", Note(0.9, 0.8, 64, 0.75f), rate);
    // Spreads the chord by pitch: 52 left, 55 almost centred, 59 right.
    for (double p : {52.0, 55.0, 59.0})
        Play(bus, "warm", Note(0.9, 0.8, p, 0.35f, p == 55 ? 0.01f : p < 55 ? -0.4f : 0.4f), rate);
    return bus.Finish(0.4);
}

// A crowd: formant-filtered noise voices swelling and fading, scattered claps and a couple of whistles.
std::vector<float> Cheer(int rate) {
    const double length = 3.0;
    MasterBus bus(std::llround(length * rate), rate);
    Noise rng(2024);
    for (int v = 0; v < 24; ++v) {
        const double f1 = 500 + 400 * rng.Unit(), f2 = 1100 + 700 * rng.Unit();
        const double wobble = 3 + 4 * rng.Unit(), phase = rng.Unit() * 6.28;
        const double onset = 0.05 * rng.Unit();
        // Filters are made anew for each voice because they carry state from sample to sample.
        Biquad a(Biquad::Kind::BandPass, f1, 3.0, rate), b(Biquad::Kind::BandPass, f2, 4.0, rate);
        Noise voice(static_cast<std::uint32_t>(1000 + v));
        // Shortened by the onset so every voice ends with the bus: an onset of 0.04 s leaves 2.96
        // s.
        std::vector<float> mono(static_cast<size_t>((length - onset) * rate));
        for (size_t i = 0; i < mono.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            // Swells with a 0.12 s time constant, then fades from 0.8 s. The fade starts at
            // exactly 1, so there is no jump; by 1.5 s it is down to about 0.37.
            double env = (1 - std::exp(-t / 0.12)) * (t < 0.8 ? 1.0 : std::exp(-(t - 0.8) / 0.7));
            double am = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * wobble * t + phase);
            float n = voice.Signed();
            mono[i] = static_cast<float>((a.Process(n) + 0.6 * b.Process(n)) * env * am * 0.9);
        }
        // The samples are already rendered, so duration and pitch are zero and the event gives
        // only start, level, pan and send.
        bus.Add(mono, Note(onset, 0, 0, 1, rng.Signed() * 0.9f, 0.3f));
    }
    for (int c = 0; c < 45; ++c) {
        double at = 0.1 + 1.9 * rng.Unit();
        // Claps from 1.2 s on are cut to 60%, thinning out with the voices.
        float vel = static_cast<float>(0.25 + 0.25 * rng.Unit()) * static_cast<float>(at < 1.2 ? 1.0 : 0.6);
        Play(bus, "clap", Note(at, 0.1, 0, vel, rng.Signed() * 0.9f, 0.3f), rate);
    }
    for (double start : {0.2, 0.9}) {
        std::vector<float> whistle(static_cast<size_t>(0.5 * rate));
        double phase = 0;
        for (size_t i = 0; i < whistle.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            double hz = 1900 + 900 * std::min(1.0, t / 0.25) + 40 * std::sin(2 * std::numbers::pi * 7 * t);
            // Phase is summed step by step because the frequency moves, gliding from 1900 to 2800
            // Hz in 0.25 s with a 40 Hz vibrato. Using sin(2 * pi * hz * t) instead would distort
            // the glide.
            phase += 2 * std::numbers::pi * hz / rate;
            double env = std::min(1.0, t / 0.03) * (t < 0.35 ? 1.0 : std::exp(-(t - 0.35) / 0.05));
            whistle[i] = static_cast<float>(std::sin(phase) * env * 0.12);
        }
        bus.Add(whistle, Note(start, 0, 0, 1, start < 0.5 ? -0.5f : 0.6f, 0.3f));
    }
    return bus.Finish(0.8);
}

} // namespace

// The names become the output file names, so changing one renames the file.
std::vector<Effect> SoundEffects::Render(int rate) {
    return {{"settlement_star", Star(rate)},
            {"cheer", Cheer(rate)},
            {"SettlementFailed", Failed(rate)},
            {"add_diamond", Diamond(rate)}};
}

} // namespace songgen
