#include "game/import/SongAnalysis.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <aubio/aubio.h>

namespace TernGames {
namespace {
// aubio's FFT plans are made by FFTW, whose planner is not thread-safe.
std::mutex& AubioSetup() {
    static std::mutex m;
    return m;
}
constexpr int kPitchEvery = 4; // pitch is read once every this many frames
} // namespace

double SongFeatures::FrameTime(double frame) const {
    return frameRate > 0 ? frame / frameRate - latency : 0.0;
}

SongFeatures SongAnalysis::Analyze(const MonoAudio& audio) {
    SongFeatures f;
    if (audio.rate <= 0 || audio.samples.empty()) return f;
    const uint_t hop = static_cast<uint_t>(std::max(64L, std::lround(audio.rate * 0.0116 / 32.0) * 32));
    const uint_t buf = hop * 4;
    const uint_t pitchHop = hop * kPitchEvery;
    const uint_t pitchBuf = pitchHop * 2;
    const uint_t rate = static_cast<uint_t>(audio.rate);
    aubio_pvoc_t* pvoc = nullptr;
    cvec_t* grain = nullptr;
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* pin = nullptr;
    fvec_t* out = nullptr;
    {
        std::lock_guard lock(AubioSetup());
        pvoc = new_aubio_pvoc(buf, hop);
        grain = new_cvec(buf);
        pitch = new_aubio_pitch("yinfft", pitchBuf, pitchHop, rate);
        in = new_fvec(hop);
        pin = new_fvec(pitchHop);
        out = new_fvec(1);
    }
    if (pvoc && grain && pitch && in && pin && out) {
        aubio_pitch_set_silence(pitch, -50.f);
        const size_t frames = audio.samples.size() / hop;
        f.frameRate = static_cast<double>(rate) / hop;
        f.seconds = audio.Seconds();
        // Frame i's window ends at sample (i + 1) * hop; the flux rises when an attack enters its later half.
        f.latency = (static_cast<double>(buf) * 0.5 - hop) / rate;
        f.onset.resize(frames);
        f.low.resize(frames);
        f.mid.resize(frames);
        // Log-compressed magnitudes: the flux then answers relative rises, quiet attacks as well as loud.
        const uint_t bins = buf / 2 + 1;
        const double binHz = static_cast<double>(rate) / buf;
        const uint_t lowEnd = std::min<uint_t>(bins, static_cast<uint_t>(150.0 / binHz) + 1);
        const uint_t midEnd = std::min<uint_t>(bins, static_cast<uint_t>(3000.0 / binHz) + 1);
        std::vector<float> last(bins, 0.f);
        f.energy.resize(frames);
        f.pitch.assign(frames, 0.f);
        float lastPitch = 0;
        for (size_t i = 0; i < frames; ++i) {
            const float* s = audio.samples.data() + i * hop;
            double sum = 0;
            for (uint_t k = 0; k < hop; ++k) {
                in->data[k] = s[k];
                sum += static_cast<double>(s[k]) * s[k];
            }
            f.energy[i] = static_cast<float>(std::sqrt(sum / hop));
            aubio_pvoc_do(pvoc, in, grain);
            float bands[3] = {0, 0, 0};
            for (uint_t k = 1; k < bins; ++k) {
                const float m = std::log1p(10.f * grain->norm[k]);
                const float rise = m - last[k];
                last[k] = m;
                if (rise > 0) bands[k < lowEnd ? 0 : k < midEnd ? 1 : 2] += rise;
            }
            // Each band's mean rise per bin: a kick's few low bins count as much as a hi-hat's many high ones.
            f.low[i] = bands[0] / static_cast<float>(lowEnd - 1);
            f.mid[i] = bands[1] / static_cast<float>(midEnd - lowEnd);
            f.onset[i] = f.low[i] + f.mid[i] + bands[2] / static_cast<float>(bins - midEnd);
            if (i % kPitchEvery == 0 && (i + kPitchEvery) * hop <= audio.samples.size()) {
                for (uint_t k = 0; k < pitchHop; ++k)
                    pin->data[k] = s[k];
                aubio_pitch_do(pitch, pin, out);
                const float hz = out->data[0];
                lastPitch = (aubio_pitch_get_confidence(pitch) > 0.6f && hz > 40.f && hz < 4000.f) ? hz : 0.f;
            }
            f.pitch[i] = lastPitch;
        }
        for (auto* band : {&f.onset, &f.low, &f.mid})
            for (float& v : *band)
                if (!std::isfinite(v) || v < 0) v = 0;
    }
    std::lock_guard lock(AubioSetup());
    if (pvoc) del_aubio_pvoc(pvoc);
    if (grain) del_cvec(grain);
    if (pitch) del_aubio_pitch(pitch);
    if (in) del_fvec(in);
    if (pin) del_fvec(pin);
    if (out) del_fvec(out);
    return f;
}

} // namespace TernGames
