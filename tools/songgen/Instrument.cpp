/*
 * Synthesises one note of a named kind into a buffer of samples. Render picks a branch by kind,
 * sizes the buffer, and loops over it combining oscillators, filtered noise and envelopes. The
 * helpers carry their state from sample to sample, so each must be advanced exactly once per
 * output sample. Velocity enters only as a final linear factor.
 */
#include "tools/songgen/Instrument.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "tools/songgen/Biquad.h"
#include "tools/songgen/Noise.h"

namespace songgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Pitch 69 is 440 Hz and 12 steps make an octave, so 81 gives 880. Fractions are allowed.
double Hz(double pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0);
}

// Sine of a phase in cycles, by polynomial: plenty for synthesis and free of the maths library's per-call
// cost.
double Sine(double cycles) {
    // The cast truncates towards zero, so the next line steps down once for negative input. For
    // -0.25 cycles, x becomes 0.75, then -0.25, and the result is -1.
    double whole = static_cast<double>(static_cast<long long>(cycles));
    double x = cycles - (whole > cycles ? whole - 1 : whole); // 0..1
    x = x < 0.5 ? x : x - 1.0;                                // -0.5..0.5
    double y = x * (8.0 - 16.0 * std::abs(x));                // parabola through the sine's zeros and peaks
    return y * (0.775 + 0.225 * std::abs(y));                 // one refinement step
}

// tanh by rational approximation, exact enough for soft saturation.
double SoftClip(double x) {
    // At 3 the formula gives 3 * 36 / 108 = 1, so the clamp joins the curve without a jump.
    x = std::clamp(x, -3.0, 3.0);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

// Band-limited correction for the jumps of a naive sawtooth or square.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// e^(-t/tau) advanced a sample at a time.
struct Decay {
    double value, factor;
    // The time constant tau is in seconds: after tau the value has dropped to about 0.37 of its
    // start.
    Decay(double tau, int rate, double start = 1.0) : value(start), factor(std::exp(-1.0 / (tau * rate))) {}
    double Next() {
        double v = value;
        value *= factor;
        return v;
    }
};

// Full level until the note's end, then an exponential release.
struct Release {
    size_t endSample;
    Decay decay;
    Release(double duration, double tau, int rate)
        : endSample(static_cast<size_t>(duration * rate)), decay(tau, rate) {}
    // The index only decides when the release begins; the fall itself advances per call, so calls
    // must go through the samples in order without repeats.
    double At(size_t i) { return i < endSample ? 1.0 : decay.Next(); }
};

// A sine partial kept by rotation, so a note of many harmonics costs a few multiplies a sample.
struct Partial {
    double c = 1, s = 0, rc = 1, rs = 0, amp = 0, decay = 1;
    Partial(double hz, double amplitude, double tau, int rate)
        : rc(std::cos(kTwoPi * hz / rate)), rs(std::sin(kTwoPi * hz / rate)), amp(amplitude),
          decay(std::exp(-1.0 / (tau * rate))) {}
    double Next() {
        double v = s * amp;
        // The new cosine waits in a temporary because the sine on the next line still needs the
        // old one.
        double nc = c * rc - s * rs;
        s = c * rs + s * rc;
        c = nc;
        amp *= decay;
        return v;
    }
};

struct Phase {
    double value = 0;
    double Advance(double step) {
        double v = value;
        value += step;
        // Removes all whole cycles, keeping the phase in [0, 1) for non-negative steps, the range
        // PolyBlep expects.
        if (value >= 1) value -= static_cast<double>(static_cast<long long>(value));
        return v;
    }
};

// Noise depends on the note alone, not on when it plays, so equal notes sound equal and can be rendered once.
std::uint32_t SeedFor(const NoteEvent& n, int rate) {
    // Velocity and kind are left out, so the same note played louder gets the same noise, only
    // scaled.
    return static_cast<std::uint32_t>(std::llround(n.duration * rate)) * 2654435761u ^
           static_cast<std::uint32_t>(n.pitch * 977.0);
}

// Must match the branches in Render: a name listed here without a branch would come back as an
// empty buffer.
const std::set<std::string> kKinds = {"kick",   "snare", "clap",  "hat",       "openhat",
                                      "round",  "saw",   "warm",  "glass",     "bell",
                                      "square", "flute", "pluck", "woodblock", "click"};

} // namespace

bool Instrument::IsKnown(const std::string& kind) {
    return kKinds.contains(kind);
}

std::vector<float> Instrument::Render(const NoteEvent& n, int rate) const {
    const double f = Hz(n.pitch);
    // Very short or zero durations are raised to 10 ms for the sustained kinds. The drum and click
    // branches have fixed lengths and ignore d.
    const double d = std::max(n.duration, 0.01);
    const double v = n.velocity;
    Noise noise(SeedFor(n, rate));
    auto make = [rate](double seconds) {
        return std::vector<float>(static_cast<size_t>(seconds * rate) + 1);
    };
    std::vector<float> out;

    if (m_kind == "kick") {
        out = make(0.5);
        Decay sweep(0.03, rate), body(0.3, rate), click(0.002, rate);
        Phase phase;
        // Scales the clipped curve so that an input peak of 1 comes out as 1 before velocity.
        const double norm = 1 / SoftClip(1.3);
        for (auto& o : out) {
            // The pitch falls from 160 Hz towards 45 Hz. Summing the changing step in the phase
            // keeps the wave continuous while it sweeps.
            double x = Sine(phase.Advance((45 + 115 * sweep.Next()) / rate)) * body.Next() +
                       noise.Signed() * 0.3 * click.Next();
            o = static_cast<float>(SoftClip(1.3 * x) * norm * v);
        }
    } else if (m_kind == "snare") {
        out = make(0.3);
        Biquad hp(Biquad::Kind::HighPass, 1500, 0.7, rate);
        Decay low(0.05, rate), high(0.03, rate), hiss(0.09, rate);
        Phase p1, p2;
        for (auto& o : out) {
            double tone = 0.5 * Sine(p1.Advance(185.0 / rate)) * low.Next() +
                          0.2 * Sine(p2.Advance(330.0 / rate)) * high.Next();
            o = static_cast<float>((tone + hp.Process(noise.Signed()) * 0.7 * hiss.Next()) * v);
        }
    } else if (m_kind == "clap") {
        out = make(0.4);
        Biquad bp(Biquad::Kind::BandPass, 1300, 1.0, rate);
        // Three bursts 11 ms apart, at samples 0, 485 and 970 for a rate of 44100.
        const size_t starts[] = {0, static_cast<size_t>(0.011 * rate), static_cast<size_t>(0.022 * rate)};
        Decay bursts[] = {Decay(0.006, rate), Decay(0.006, rate), Decay(0.006, rate)};
        Decay tail(0.12, rate, 0.6);
        for (size_t i = 0; i < out.size(); ++i) {
            double env = 0;
            for (int k = 0; k < 3; ++k)
                if (i >= starts[k]) env += bursts[k].Next();
            if (i >= starts[2]) env += tail.Next();
            out[i] = static_cast<float>(bp.Process(noise.Signed()) * env * 1.6 * v);
        }
    } else if (m_kind == "hat" || m_kind == "openhat") {
        const bool open = m_kind == "openhat";
        out = make(open ? 0.5 : 0.12);
        Biquad hp(Biquad::Kind::HighPass, 7500, 0.7, rate);
        Decay env(open ? 0.12 : 0.022, rate);
        for (auto& o : out)
            o = static_cast<float>(hp.Process(noise.Signed()) * env.Next() * v);
    } else if (m_kind == "round" || m_kind == "saw") {
        // The extra 0.25 s holds the release; at 0.04 s per time constant that is over six of
        // them, leaving about 0.2 per cent.
        out = make(d + 0.25);
        Phase phase;
        Decay settle(0.15, rate), cutoff(0.09, rate);
        Release release(d, 0.04, rate);
        double lp1 = 0, lp2 = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            // A linear 4 ms rise avoids a click at the start, then the level settles from 1
            // towards 0.75.
            double env = std::min(1.0, static_cast<double>(i) / (0.004 * rate)) *
                         (0.75 + 0.25 * settle.Next()) * release.At(i);
            double p = phase.Advance(f / rate), x;
            if (m_kind == "round") {
                x = SoftClip(1.2 * (Sine(p) + 0.3 * Sine(2 * p) + 0.1 * Sine(3 * p)));
            } else {
                x = 2 * p - 1 - PolyBlep(p, f / rate);
                // Opening filter: the coefficient of a one-pole at 180 Hz + 1500 Hz x decay, near enough.
                double a = kTwoPi * (180 + 1500 * cutoff.Next()) / rate;
                // Keeps the coefficient below 1 however high the cutoff. At 44100 the first value
                // is about 0.239, which becomes 0.193.
                a = a / (1 + a);
                lp1 += a * (x - lp1);
                lp2 += a * (lp1 - lp2);
                x = lp2 * 1.4;
            }
            out[i] = static_cast<float>(x * env * v);
        }
    } else if (m_kind == "warm") {
        out = make(d + 1.8);
        Phase p1, p2;
        // Starts the second oscillator away from the first, so their jumps do not coincide at the
        // beginning.
        p2.value = 0.37;
        // Detunes by 0.07 of a semitone each way. At 440 Hz the pair sits near 441.8 and 438.2,
        // which beat about 3.6 times a second.
        const double f1 = f * std::pow(2.0, 0.07 / 12), f2 = f * std::pow(2.0, -0.07 / 12);
        const double a = 1 - std::exp(-kTwoPi * 1200 / rate);
        Decay attack(0.1, rate);
        Release release(d, 0.35, rate);
        double lp1 = 0, lp2 = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double q1 = p1.Advance(f1 / rate), q2 = p2.Advance(f2 / rate);
            double x = (2 * q1 - 1 - PolyBlep(q1, f1 / rate)) + (2 * q2 - 1 - PolyBlep(q2, f2 / rate));
            lp1 += a * (x - lp1);
            lp2 += a * (lp1 - lp2);
            // One minus a decay rises from 0 towards 1, serving as a soft attack.
            out[i] = static_cast<float>(lp2 * 0.5 * (1 - attack.Next()) * release.At(i) * v);
        }
    } else if (m_kind == "glass") {
        out = make(d + 1.5);
        Phase phase;
        Decay attack(0.01, rate), fall(0.8, rate);
        Release release(d, 0.4, rate);
        for (size_t i = 0; i < out.size(); ++i) {
            double p = phase.Advance(f / rate);
            // The triangle starts at its peak of 1, but the attack factor is 0 on the first
            // sample, so there is no click.
            double x = (4 * std::abs(p - 0.5) - 1) + 0.3 * Sine(2 * p);
            out[i] = static_cast<float>(x * 0.6 * (1 - attack.Next()) * (0.5 + 0.5 * fall.Next()) *
                                        release.At(i) * v);
        }
    } else if (m_kind == "bell") {
        out = make(d + 0.9);
        Phase carrier, modulator, tine;
        Decay index(0.25, rate), ring(1.2, rate), shine(0.15, rate);
        Release release(d, 0.15, rate);
        // The added sample keeps the division below away from zero at very low rates.
        const size_t attack = static_cast<size_t>(0.002 * rate) + 1;
        for (size_t i = 0; i < out.size(); ++i) {
            double m = Sine(modulator.Advance(2 * f / rate)) * (0.4 + 2.0 * index.Next());
            // The modulation m is in radians and is divided down to cycles. The sum can be
            // negative, which Sine accepts.
            double x = Sine(carrier.Advance(f / rate) + m / kTwoPi) +
                       0.15 * Sine(tine.Advance(4 * f / rate)) * shine.Next();
            double env = std::min(1.0, static_cast<double>(i) / attack) * ring.Next() * release.At(i);
            out[i] = static_cast<float>(x * 0.5 * env * v);
        }
    } else if (m_kind == "square" || m_kind == "flute") {
        const bool flute = m_kind == "flute";
        out = make(d + (flute ? 0.6 : 0.4));
        Phase phase, vibrato;
        Biquad breath(Biquad::Kind::BandPass, std::min(2 * f, 6000.0), 2.0, rate);
        const double a = 1 - std::exp(-kTwoPi * 2800 / rate);
        Decay attack(flute ? 0.02 : 0.003, rate), settle(0.1, rate);
        Release release(d, flute ? 0.12 : 0.08, rate);
        const double depth = flute ? 0.1 : 0.12, delay = flute ? 0.15 : 0.2;
        double lp1 = 0, lp2 = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            double vib = depth * Sine(vibrato.Advance((flute ? 5.0 : 5.5) / rate)) *
                         std::clamp((t - delay) / 0.3, 0.0, 1.0);
            // This varying step must drive both the phase and PolyBlep, or the correction would
            // miss the real width of the jump.
            double dt = f * (1 + vib * 0.0578) / rate; // 2^(vib/12) for small vib
            double p = phase.Advance(dt), x, level;
            if (flute) {
                x = Sine(p) + 0.2 * Sine(2 * p) + 0.06 * Sine(3 * p) + breath.Process(noise.Signed()) * 0.5;
                level = 0.5;
            } else {
                // The wave rises at phase 0 and falls at 0.5, hence one correction added and one,
                // shifted by half a cycle, subtracted.
                x = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(std::fmod(p + 0.5, 1.0), dt);
                lp1 += a * (x - lp1);
                lp2 += a * (lp1 - lp2);
                x = lp2;
                level = 0.4 * (0.8 + 0.2 * settle.Next());
            }
            out[i] = static_cast<float>(x * level * (1 - attack.Next()) * release.At(i) * v);
        }
    } else if (m_kind == "pluck" || m_kind == "woodblock") {
        const bool wood = m_kind == "woodblock";
        out = make(wood ? 0.2 : std::min(d, 1.5) + 0.4);
        std::vector<Partial> partials;
        if (wood) {
            partials.emplace_back(f, 1.0, 0.03, rate);
            partials.emplace_back(f * 2.76, 0.5, 0.015, rate);
        } else {
            // Harmonics stop short of half the rate to avoid aliasing. At 44100 the limit is 19845
            // Hz, so a 4000 Hz note gets four. Higher ones start quieter and fade faster.
            for (int k = 1; k <= 10 && k * f < 0.45 * rate; ++k)
                partials.emplace_back(k * f, 1.0 / std::pow(k, 1.3), 0.9 / (1 + 0.7 * (k - 1)), rate);
        }
        Decay click(0.0015, rate);
        // A woodblock's release point of 1 s lies beyond its 0.2 s buffer, so only its partials
        // shape the fade.
        Release release(wood ? 1.0 : d, 0.08, rate);
        for (size_t i = 0; i < out.size(); ++i) {
            double x = 0;
            for (auto& p : partials)
                x += p.Next();
            x += noise.Signed() * 0.2 * click.Next();
            out[i] = static_cast<float>(x * 0.5 * release.At(i) * v);
        }
    } else if (m_kind == "click") {
        // Ten time constants of the tone's 1.5 ms decay, by which point it has all but vanished.
        out = make(0.015);
        Partial tone(3000, 1.0, 0.0015, rate);
        for (auto& o : out)
            o = static_cast<float>(tone.Next() * v);
    }
    // An unknown kind matches no branch and returns an empty buffer.
    return out;
}

} // namespace songgen
