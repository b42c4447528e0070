#include "game/import/SongAnalysis.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

#include <aubio/aubio.h>
#if TT_AUBIO_DLOPEN
#include <dlfcn.h>
#endif

#include "engine/core/Log.h"

namespace TernGames {
namespace {
// aubio's FFT plans are made by FFTW, whose planner is not thread-safe.
std::mutex& AubioSetup() {
    static std::mutex m;
    return m;
}

// The aubio calls the analysis makes. aubio pulls in well over a hundred libraries (codecs, FFT, video),
// whose loading and start-up cost every run of the program some 40 ms; only an import needs them, so the
// library is opened on the first analysis.
struct Aubio {
    decltype(&::new_aubio_pvoc) new_pvoc = nullptr;
    decltype(&::aubio_pvoc_do) pvoc_do = nullptr;
    decltype(&::del_aubio_pvoc) del_pvoc = nullptr;
    decltype(&::new_cvec) new_grain = nullptr;
    decltype(&::del_cvec) del_grain = nullptr;
    decltype(&::new_aubio_pitch) new_pitch = nullptr;
    decltype(&::aubio_pitch_do) pitch_do = nullptr;
    decltype(&::aubio_pitch_set_silence) pitch_set_silence = nullptr;
    decltype(&::aubio_pitch_get_confidence) pitch_get_confidence = nullptr;
    decltype(&::del_aubio_pitch) del_pitch = nullptr;
    decltype(&::new_fvec) new_vec = nullptr;
    decltype(&::del_fvec) del_vec = nullptr;
    bool ok = false;
};

// Null, logged once, when the library cannot be had. Call with AubioSetup() held.
const Aubio* LoadAubio() {
    static const Aubio loaded = [] {
        Aubio a;
#if TT_AUBIO_DLOPEN
        void* lib = nullptr;
        for (const char* name : {"libaubio.so.5", "libaubio.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) {
            engine::Log::Error(std::string("song analysis: aubio cannot be loaded: ") + dlerror());
            return a;
        }
        bool all = true;
        auto bind = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            all = all && fn;
        };
#else
        bool all = true;
        auto bind = [](auto&, const char*) {};
        a = Aubio{&::new_aubio_pvoc, &::aubio_pvoc_do, &::del_aubio_pvoc, &::new_cvec, &::del_cvec,
                  &::new_aubio_pitch, &::aubio_pitch_do, &::aubio_pitch_set_silence,
                  &::aubio_pitch_get_confidence, &::del_aubio_pitch, &::new_fvec, &::del_fvec, false};
#endif
        bind(a.new_pvoc, "new_aubio_pvoc");
        bind(a.pvoc_do, "aubio_pvoc_do");
        bind(a.del_pvoc, "del_aubio_pvoc");
        bind(a.new_grain, "new_cvec");
        bind(a.del_grain, "del_cvec");
        bind(a.new_pitch, "new_aubio_pitch");
        bind(a.pitch_do, "aubio_pitch_do");
        bind(a.pitch_set_silence, "aubio_pitch_set_silence");
        bind(a.pitch_get_confidence, "aubio_pitch_get_confidence");
        bind(a.del_pitch, "del_aubio_pitch");
        bind(a.new_vec, "new_fvec");
        bind(a.del_vec, "del_fvec");
        if (!all) engine::Log::Error("song analysis: the aubio library lacks a function the analysis needs");
        a.ok = all;
        return a;
    }();
    return loaded.ok ? &loaded : nullptr;
}
constexpr int kPitchEvery = 4; // pitch is read once every this many frames
} // namespace

// Frame 0 gives -latency, a slightly negative time. At 44100 Hz frame 100 is 100 / 86.13 - 0.0116,
// about 1.149 s.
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
    const Aubio* au = nullptr;
    {
        std::lock_guard lock(AubioSetup());
        au = LoadAubio();
        if (!au) return f;
        pvoc = au->new_pvoc(buf, hop);
        grain = au->new_grain(buf);
        pitch = au->new_pitch("yinfft", pitchBuf, pitchHop, rate);
        in = au->new_vec(hop);
        pin = au->new_vec(pitchHop);
        out = au->new_vec(1);
    }
    if (pvoc && grain && pitch && in && pin && out) {
        au->pitch_set_silence(pitch, -50.f);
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
            au->pvoc_do(pvoc, in, grain);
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
                au->pitch_do(pitch, pin, out);
                const float hz = out->data[0];
                lastPitch = (au->pitch_get_confidence(pitch) > 0.6f && hz > 40.f && hz < 4000.f) ? hz : 0.f;
            }
            f.pitch[i] = lastPitch;
        }
        for (auto* band : {&f.onset, &f.low, &f.mid})
            for (float& v : *band)
                if (!std::isfinite(v) || v < 0) v = 0;
    }
    std::lock_guard lock(AubioSetup());
    if (pvoc) au->del_pvoc(pvoc);
    if (grain) au->del_grain(grain);
    if (pitch) au->del_pitch(pitch);
    if (in) au->del_vec(in);
    if (pin) au->del_vec(pin);
    if (out) au->del_vec(out);
    return f;
}

} // namespace TernGames
