/*
 * Mono notes are panned into two interleaved stereo buffers, one dry and one for the reverb. When
 * every note is in, Finish adds the reverberated send to the dry signal, sets one gain for the
 * whole piece, bends loud samples under full scale and fades the end. All notes must be added
 * before Finish, because the gain depends on the full mix.
 */
#include "tools/songgen/MasterBus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/songgen/Reverb.h"

namespace songgen {
namespace {

constexpr double kTargetRms = 0.16;
constexpr double kMaxPeak = 1.25;
constexpr float kKnee = 0.8f;

} // namespace

MasterBus::MasterBus(std::int64_t frames, int rate)
    : m_frames(frames), m_rate(rate), m_dry(static_cast<size_t>(frames) * 2),
      m_send(static_cast<size_t>(frames) * 2) {}

void MasterBus::Add(const std::vector<float>& mono, const NoteEvent& note) {
    const std::int64_t at = std::llround(note.start * m_rate);
    // Constant power: the centre keeps unit gain on both sides.
    const double angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1) * std::numbers::pi / 4;
    const float left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2) * note.velocity;
    const float right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2) * note.velocity;
    // Trims samples before frame 0 or past the end: a note at frame -100 starts with its sample
    // 100. When nothing is left, the early return comes before a buffer index is formed.
    const std::int64_t first = std::max<std::int64_t>(0, -at);
    const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(mono.size()), m_frames - at);
    if (first >= last) return;
    float* dry = &m_dry[static_cast<size_t>(at + first) * 2];
    for (std::int64_t i = first; i < last; ++i, dry += 2) {
        dry[0] += mono[static_cast<size_t>(i)] * left;
        dry[1] += mono[static_cast<size_t>(i)] * right;
    }
    if (note.send <= 0) return;
    const float sendLeft = left * note.send, sendRight = right * note.send;
    float* send = &m_send[static_cast<size_t>(at + first) * 2];
    for (std::int64_t i = first; i < last; ++i, send += 2) {
        send[0] += mono[static_cast<size_t>(i)] * sendLeft;
        send[1] += mono[static_cast<size_t>(i)] * sendRight;
    }
}

std::vector<float> MasterBus::Finish(double tailSeconds) {
    Reverb room(m_rate);
    std::vector<float> out = room.Process(m_send);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = m_dry[i] + out[i] * 0.6f;

    // Level by loudness, but never push the peaks more than a little into the limiter (a lone click in
    // silence would otherwise be raised until its own echo clipped).
    double sum = 0, peak = 0;
    for (float x : out) {
        sum += static_cast<double>(x) * x;
        peak = std::max(peak, static_cast<double>(std::abs(x)));
    }
    const double rms = out.empty() ? 0 : std::sqrt(sum / static_cast<double>(out.size()));
    // The smaller of two gains wins: RMS 0.08 and peak 0.5 allow 2 and 2.5, giving 2. Near silence
    // the gain stays 1, which avoids dividing by zero.
    const float gain = rms > 1e-9 ? static_cast<float>(std::min(kTargetRms / rms, kMaxPeak / peak)) : 1.0f;
    for (float& x : out) {
        float y = x * gain, a = std::abs(y);
        // Up to the knee samples pass unchanged; above it tanh flattens them towards 1, so 1.25
        // becomes about 0.996.
        if (a > kKnee) y = std::copysign(kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee)), y);
        x = y;
    }

    // Fades over 60% of the tail, or the whole piece if that is shorter, and after levelling so
    // that it does not lower the measured loudness.
    const auto fade = std::min<std::int64_t>(m_frames, std::llround(tailSeconds * 0.6 * m_rate));
    for (std::int64_t i = 0; i < fade; ++i) {
        const std::int64_t f = m_frames - fade + i;
        const float g = static_cast<float>(fade - i) / static_cast<float>(fade);
        out[static_cast<size_t>(f) * 2] *= g;
        out[static_cast<size_t>(f) * 2 + 1] *= g;
    }
    return out;
}

} // namespace songgen
