#pragma once
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Test audio with known answers, written as 16-bit WAV.
namespace synth {

constexpr int kRate = 44100;

// Adds a sine burst of 1102 samples, about 25 ms, that has decayed to roughly 2 percent by its
// end, so cutting it off there makes no second audible onset.
inline void AddClick(std::vector<float>& s, double at, double hz = 1500.0, float gain = 0.8f) {
    const long first = std::lround(at * kRate);
    for (long i = 0; i < kRate / 40; ++i) {
        const long k = first + i;
        // A click running past the end of the buffer is cut short, while one that starts before
        // time 0 adds nothing at all.
        if (k < 0 || k >= static_cast<long>(s.size())) break;
        const double t = static_cast<double>(i) / kRate;
        s[static_cast<size_t>(k)] += gain * static_cast<float>(std::exp(-t * 150.0) * std::sin(2 * M_PI * hz * t));
    }
}

// Clicks on every beat from `start` seconds; the times of the clicks are returned.
inline std::vector<double> ClickTrack(std::vector<float>& s, double bpm, double start, double end) {
    std::vector<double> at;
    // The end is exclusive, and bpm must be positive or time would not move forward. At 120 BPM
    // the step is 0.5 s. A time is returned even if its click lies beyond the buffer, so the
    // buffer should cover the range.
    for (double t = start; t < end; t += 60.0 / bpm) {
        AddClick(s, t);
        at.push_back(t);
    }
    return at;
}

inline std::vector<float> Silence(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate)); }

// The fixed default seed gives the same noise on every run, which keeps tests that use it
// repeatable.
inline std::vector<float> WhiteNoise(double seconds, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (auto& v : s)
        v = u(rng);
    return s;
}

// A tune: a tone on every beat whose pitch walks a scale, with a long held tone every eighth bar, so lanes,
// heights and holds all appear.
inline std::vector<float> Tune(double bpm, double seconds) {
    auto s = Silence(seconds);
    const double beat = 60.0 / bpm;
    const double scale[] = {220, 247, 277, 294, 330, 370, 415, 440, 392, 349, 330, 294};
    int k = 0;
    for (double t = 0.5; t < seconds - 1; t += beat, ++k) {
        // Beat 28 of each 32 is held for 3.5 beats. The extra 3 added below plus the loop's own
        // step move on to beat 32, so the next tone starts half a beat after the held one ends.
        const bool hold = k % 32 == 28;
        const double len = hold ? 3.5 * beat : 0.18;
        // Each pitch lasts two beats, and the scale repeats after 24.
        const double hz = scale[(k / 2) % 12];
        const long first = std::lround(t * kRate);
        for (long i = 0; i < static_cast<long>(len * kRate); ++i) {
            const size_t at = static_cast<size_t>(first + i);
            if (at >= s.size()) break;
            const double x = static_cast<double>(i) / kRate;
            // A held tone rises to its level within 5 ms and stays there; a short one starts at
            // full level and fades.
            const double env = hold ? std::min(1.0, x * 200) * 0.6 : std::exp(-x * 12);
            s[at] += static_cast<float>(0.5 * env * std::sin(2 * M_PI * hz * x));
        }
        AddClick(s, t, 3000, 0.5f);
        if (hold) {
            t += 3 * beat;
            k += 3;
        }
    }
    return s;
}

// Drum sounds: a kick (a sine falling from 150 to 50 Hz), a snare (noise over a 190 Hz body) and a hi-hat
// (bright noise, short).
inline void AddKick(std::vector<float>& s, double at, float gain = 0.9f) {
    const long first = std::lround(at * kRate);
    double phase = 0;
    for (long i = 0; i < kRate / 5; ++i) {
        const long k = first + i;
        if (k < 0 || k >= static_cast<long>(s.size())) break;
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * M_PI * (50.0 + 100.0 * std::exp(-t * 30.0)) / kRate;
        s[static_cast<size_t>(k)] += gain * static_cast<float>(std::exp(-t * 18.0) * std::sin(phase));
    }
}

inline void AddSnare(std::vector<float>& s, double at, unsigned seed, float gain = 0.6f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const long first = std::lround(at * kRate);
    float lp = 0;
    for (long i = 0; i < kRate / 6; ++i) {
        const long k = first + i;
        if (k < 0 || k >= static_cast<long>(s.size())) break;
        const double t = static_cast<double>(i) / kRate;
        lp += 0.5f * (u(rng) - lp); // noise with its top octave softened
        const double body = 0.5 * std::sin(2 * M_PI * 190.0 * t) * std::exp(-t * 35.0);
        s[static_cast<size_t>(k)] += gain * static_cast<float>(lp * std::exp(-t * 22.0) + body);
    }
}

inline void AddHat(std::vector<float>& s, double at, unsigned seed, float gain = 0.25f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const long first = std::lround(at * kRate);
    float prev = 0;
    for (long i = 0; i < kRate / 30; ++i) {
        const long k = first + i;
        if (k < 0 || k >= static_cast<long>(s.size())) break;
        const double t = static_cast<double>(i) / kRate;
        const float v = u(rng);
        s[static_cast<size_t>(k)] += gain * static_cast<float>((v - prev) * std::exp(-t * 90.0)); // high-passed
        prev = v;
    }
}

// A drum pattern over one bar: one string per drum, one character per step ('x' hit, anything else rest),
// `steps` steps to a beat. Swing delays every second step by `swing` of a step.
struct DrumPattern {
    const char* name;
    int steps;
    const char* kick;
    const char* snare;
    const char* hat;
    double swing = 0;
};

// The pattern looped at `bpm` from `start` seconds to `seconds`, with a bass note under every kick so
// the track is not only drums; the times of the beats are returned.
inline std::vector<double> DrumLoop(std::vector<float>& s, const DrumPattern& p, double bpm, double start,
                                    double seconds) {
    std::vector<double> beats;
    const double beat = 60.0 / bpm, step = beat / p.steps;
    const size_t barSteps = std::string(p.kick).size();
    unsigned seed = 11;
    size_t k = 0;
    for (double t0 = start; t0 < seconds - 0.5; t0 += step, ++k) {
        const size_t i = k % barSteps;
        if (i % static_cast<size_t>(p.steps) == 0) beats.push_back(t0);
        const double t = t0 + ((i % 2 == 1) ? p.swing * step : 0.0);
        if (p.kick[i] == 'x') AddKick(s, t);
        if (p.snare[i] == 'x') AddSnare(s, t, ++seed);
        if (p.hat[i] == 'x') AddHat(s, t, ++seed);
    }
    return beats;
}

// Fields are written straight from memory, which matches WAV's little-endian layout only on a
// little-endian machine. Returns false if the file cannot be opened or closed.
inline bool WriteWav(const std::string& path, const std::vector<float>& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 36 header bytes follow it, then the samples
    // at 2 bytes each.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float v : s) {
        // Overlapping clicks and tones can add up to more than 1, and without this limit the
        // 16-bit conversion would wrap to the opposite sign.
        const float c = v > 1.f ? 1.f : (v < -1.f ? -1.f : v);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
    }
    // Buffered data may reach the disk only here, so a full disk can first show up as a failed
    // close.
    return std::fclose(f) == 0;
}

} // namespace synth
