#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Mixer(int frequency, int channels)
    : m_frequency(frequency > 0 ? frequency : 44100), m_channels(std::clamp(channels, 1, 2)) {}

std::shared_ptr<Mixer::Voice> Mixer::AddVoice() {
    auto voice = std::make_shared<Voice>();
    std::lock_guard lock(m_mutex);
    m_voices.push_back(voice);
    return voice;
}

void Mixer::RemoveVoice(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(m_mutex);
    std::erase(m_voices, voice);
}

void Mixer::SetListenerVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::GetListenerVolume() const {
    std::lock_guard lock(m_mutex);
    return m_listenerVolume;
}

namespace {

// Each callback pulls the model a twentieth of the way to what it observed, so callback jitter averages out;
// an observation further off than this is a stall (or a first start) and restarts the model there.
constexpr double kSmoothing = 0.05;
constexpr double kStallSeconds = 0.01;
// Critically damped with the smoothing above.
constexpr double kRateSmoothing = kSmoothing * kSmoothing / (2 - kSmoothing);
constexpr double kMaxPaceError = 0.1;

// The gains of a line fitted by least squares through the first n callbacks since the model started. A
// device's pace may be a few percent off its nominal rate; fitting the start instead of smoothing toward a
// nominal pace finds it within a few callbacks, so the start has no lag that grows into a false stall.
double StartSmoothing(int n) {
    return 2.0 * (2 * n - 1) / (static_cast<double>(n) * (n + 1));
}
double StartRateSmoothing(int n) {
    return 6.0 / (static_cast<double>(n) * (n + 1));
}

} // namespace

void Mixer::SetClock(std::function<double()> clock, int latencyFrames) {
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
    m_latencyFrames = std::max(0, latencyFrames);
    m_anchored = false;
    m_fitted = 0;
    m_heardRate = m_frequency;
    m_lineRate = m_frequency;
    m_heardFloor = static_cast<double>(m_mixedFrames);
}

double Mixer::HeardOutputFrame() const {
    const auto mixed = static_cast<double>(m_mixedFrames);
    if (!m_clock || !m_anchored) return mixed;
    double heard = m_lineFrame + (m_clock() - m_anchorClock) * m_lineRate;
    heard = std::clamp(heard, m_heardFloor, mixed);
    m_heardFloor = heard;
    return heard;
}

double Mixer::HeardPace() const {
    return m_clock && m_anchored ? m_lineRate / m_frequency : 1.0;
}

double Mixer::PendingFrames() const {
    return static_cast<double>(m_mixedFrames) - HeardOutputFrame();
}

double Mixer::HeardFrame(const Voice& voice) const {
    double at = static_cast<double>(voice.frame) + voice.fraction;
    if (!voice.clip || voice.mixedSinceSeek == 0) return at;
    double step = static_cast<double>(voice.clip->GetFrequency()) / m_frequency;
    at -= std::min(PendingFrames(), static_cast<double>(voice.mixedSinceSeek)) * step;
    if (at < 0) {
        double len = static_cast<double>(voice.clip->GetFrames());
        at = voice.loop && len > 0 ? std::fmod(at, len) + len : 0;
    }
    return at;
}

bool Mixer::IsHeardSinceSeek(const Voice& voice) const {
    return voice.playing && static_cast<double>(voice.mixedSinceSeek) > PendingFrames();
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * m_channels, 0.0f);
    std::lock_guard lock(m_mutex);
    if (frames <= 0) return;
    float listener = m_listenerVolume;
    for (auto& voice : m_voices)
        if (voice->playing && voice->clip) MixVoice(*voice, out, frames, listener);
    for (size_t i = 0, n = static_cast<size_t>(frames) * m_channels; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (m_clock) {
        // What was mixed before this buffer, less what the device still holds, is being heard now.
        const double now = m_clock();
        const double observed = static_cast<double>(m_mixedFrames) - m_latencyFrames;
        const double elapsed = now - m_anchorClock;
        const double predicted = m_anchorFrame + elapsed * m_heardRate;
        const double error = observed - predicted;
        // Where the answered line stands now, before the model moves (answers are clamped from it).
        const double answered = m_lineFrame + elapsed * m_lineRate;
        const bool restart = !m_anchored || std::abs(error) > kStallSeconds * m_frequency;
        if (restart) {
            m_anchorFrame = observed;
            // A stall keeps the pace found; a start that is not yet settled fits it again from here.
            if (m_fitted < kFitCallbacks) {
                m_fitted = 1;
                m_heardRate = m_frequency;
            }
        } else {
            // An alpha-beta filter: the position, and the pace the device really plays at (a card's crystal,
            // or a driver that sleeps in whole milliseconds, is not exactly its nominal rate).
            m_fitted = std::min(m_fitted + 1, kFitCallbacks);
            const double alpha = std::max(kSmoothing, StartSmoothing(m_fitted));
            const double beta = std::max(kRateSmoothing, StartRateSmoothing(m_fitted));
            m_anchorFrame = predicted + error * alpha;
            if (elapsed > 0)
                m_heardRate =
                    std::clamp(m_heardRate + beta * error / elapsed, m_frequency * (1 - kMaxPaceError),
                               m_frequency * (1 + kMaxPaceError));
        }
        m_anchorClock = now;
        m_anchored = true;
        // The answer does not jump to the model's corrected position: it bends toward where the model will be
        // by the next callback, so the heard position moves smoothly and its rate is the pace a follower must
        // keep. After a stall it restarts on the model (and holds, not running backward, until it is there).
        const double interval = static_cast<double>(frames) / m_heardRate;
        m_lineFrame = restart ? m_anchorFrame : answered;
        m_lineRate = restart
                         ? m_heardRate
                         : std::clamp((m_anchorFrame + m_heardRate * interval - answered) / interval,
                                      m_frequency * (1 - kMaxPaceError), m_frequency * (1 + kMaxPaceError));
    }
    m_mixedFrames += frames;
}

void Mixer::MixVoice(Voice& v, float* out, int frames, float listener) {
    const AudioClip& clip = *v.clip;
    const std::int64_t length = clip.GetFrames();
    if (length <= 0 || (clip.IsStreamed() && !v.stream)) {
        v.playing = false;
        return;
    }
    const float* data = clip.GetData().data();
    const int inCh = clip.GetChannels();
    // Frames from f on: straight from a decoded clip, through the decoded window of a streamed one.
    auto framesAt = [&](std::int64_t f, std::int64_t want, std::int64_t& got) -> const float* {
        if (v.stream) return v.stream->Fetch(f, want, got);
        got = std::min(want, length - f);
        return data + f * inCh;
    };
    const float to = v.volume * v.gain * listener;
    const float from = v.appliedGain < 0 ? to : v.appliedGain;
    const float slope = (to - from) / static_cast<float>(frames);
    auto put = [&](int i, float left, float right) {
        float g = from + slope * static_cast<float>(i + 1);
        if (m_channels == 2) {
            out[2 * i] += left * g;
            out[2 * i + 1] += right * g;
        } else {
            out[i] += 0.5f * (left + right) * g;
        }
    };

    int mixed = 0;
    if (clip.GetFrequency() == m_frequency && v.fraction == 0) {
        // Same rate: copy frame by frame, exact to the sample.
        while (mixed < frames) {
            std::int64_t avail = 0;
            const float* src =
                framesAt(v.frame, std::min<std::int64_t>(length - v.frame, frames - mixed), avail);
            if (avail <= 0) {
                // The audio ran out before its recorded length (a damaged stream): it ends here.
                v.frame = length;
                break;
            }
            int n = static_cast<int>(avail);
            if (inCh == 2)
                for (int i = 0; i < n; ++i)
                    put(mixed + i, src[2 * i], src[2 * i + 1]);
            else
                for (int i = 0; i < n; ++i)
                    put(mixed + i, src[i], src[i]);
            mixed += n;
            v.frame += n;
            if (v.frame >= length) {
                if (!v.loop) break;
                v.frame = 0;
            }
        }
    } else {
        // Another rate: step through the clip with linear interpolation.
        const double step = static_cast<double>(clip.GetFrequency()) / m_frequency;
        while (mixed < frames && v.frame < length) {
            std::int64_t got = 0;
            const float* p0 = framesAt(v.frame, 2, got);
            if (got <= 0) {
                v.frame = length;
                break;
            }
            // Read before the next fetch, which may move a stream's window.
            float l0 = p0[0], r0 = p0[inCh - 1];
            float l1 = 0.0f, r1 = 0.0f;
            std::int64_t next = v.frame + 1;
            if (next >= length) next = v.loop ? 0 : -1;
            if (got >= 2 && next == v.frame + 1) {
                l1 = p0[inCh];
                r1 = p0[2 * inCh - 1];
            } else if (next >= 0) {
                if (const float* p1 = framesAt(next, 1, got); got > 0) {
                    l1 = p1[0];
                    r1 = p1[inCh - 1];
                }
            }
            float f = static_cast<float>(v.fraction);
            put(mixed, l0 + (l1 - l0) * f, r0 + (r1 - r0) * f);
            ++mixed;
            v.fraction += step;
            while (v.fraction >= 1.0) {
                v.fraction -= 1.0;
                if (++v.frame >= length) {
                    if (!v.loop) break;
                    v.frame = 0;
                }
            }
        }
    }
    v.appliedGain = to;
    v.mixedSinceSeek += mixed;
    if (v.frame >= length) {
        // Finished: like a source that reached its end, it rewinds and stops.
        v.playing = false;
        v.frame = 0;
        v.fraction = 0;
        v.mixedSinceSeek = 0;
    }
}

} // namespace engine
