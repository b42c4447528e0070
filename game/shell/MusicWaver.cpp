/*
 * Draws a spectrum as bars of filled images. Enabling the component starts the Draw routine, which
 * calls DrawOnce every second frame: it fetches samples, groups them into bands, and SetFills
 * turns each band into a fill for the main image and its mirrors. Mode 0 uses bands that double in
 * width, every other mode equal ones.
 */
#include "game/shell/MusicWaver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/shell/SoundManager.h"

namespace TernGameLibs {

namespace {
// Stops at the end of the spectrum, so a short or empty one adds nothing instead of reading past
// it.
float SumRange(const std::vector<float>& spectrum, size_t from, size_t count) {
    float sum = 0.f;
    for (size_t k = from; k < from + count && k < spectrum.size(); ++k)
        sum += spectrum[k];
    return sum;
}

void SetFill(const engine::ObjectRef& ref, float fill) {
    engine::GameObject* go = ref.Get();
    if (auto* img = go ? go->GetComponent<engine::ui::Image>() : nullptr) img->SetFillAmount(fill);
}
} // namespace

void MusicWaver::Fields(engine::FieldVisitor& v) {
    v("musicNoteImgs", musicNoteImgs);
    v("mirrorMusicNoteImgs", mirrorMusicNoteImgs);
    v("mirrorMusicNoteImgs2", mirrorMusicNoteImgs2);
    v("mode", mode);
    v("allSize", allSize);
}

void MusicWaver::OnEnable() {
    // Enabling again would otherwise leave two routines drawing the same bars.
    if (enumerator) StopRoutine(enumerator);
    enumerator = StartRoutine(Draw());
}

void MusicWaver::OnDestroy() {
    if (enumerator) StopRoutine(enumerator);
    enumerator = {};
}

std::vector<float> MusicWaver::EqualBands(const std::vector<float>& spectrum, int bars) {
    std::vector<float> out;
    if (bars <= 0) return out;
    // Integer division: 10 bars take 25 samples each, and samples from 250 up are not used.
    const size_t width = static_cast<size_t>(256 / bars);
    out.reserve(static_cast<size_t>(bars));
    for (int i = 0; i < bars; ++i)
        out.push_back(SumRange(spectrum, static_cast<size_t>(i) * width, width));
    return out;
}

MusicWaver::OctaveLayout MusicWaver::Octaves(int bars) {
    OctaveLayout layout;
    if (bars < 0 || bars > 11) return layout; // 2^12 is past the largest spectrum
    int size = 1 << bars;
    int width = 1;
    // Doubles both until the size reaches 128: 5 bars go from size 32, width 1 to size 128, width
    // 4.
    while (size < 128) {
        size *= 2;
        width *= 2;
    }
    layout.size = size;
    layout.width = width;
    return layout;
}

std::vector<float> MusicWaver::OctaveBands(const std::vector<float>& spectrum, int bars, int width) {
    std::vector<float> out;
    if (bars <= 0 || width <= 0) return out;
    out.reserve(static_cast<size_t>(bars));
    size_t w = static_cast<size_t>(width);
    // Starting at w - 1 makes the bands adjoin: width 4 covers samples 3 to 6, then 7 to 14, then
    // 15 to 30.
    for (int i = 0; i < bars; ++i, w *= 2)
        out.push_back(SumRange(spectrum, w - 1, w));
    return out;
}

float MusicWaver::Fill(float bandValue, float allSize) {
    // Written as negated comparisons so that NaN gives 0 as well.
    if (!(allSize > 0.f) || !(bandValue > 0.f)) return 0.f;
    // The floor makes the fill move in steps: a band of 0.1 with allSize 100 gives 19, so a fill
    // of 0.76.
    const float size = std::floor(std::log(bandValue + 1.f) * allSize * 2.f);
    return std::clamp(4.f * size / allSize, 0.f, 1.f);
}

void MusicWaver::SetFills(const std::vector<float>& bands) {
    const size_t n = musicNoteImgs.size();
    for (size_t i = 0; i < n; ++i) {
        // Images without a band are set to 0, so an empty spectrum clears the bars instead of
        // freezing them.
        const float fill = i < bands.size() ? Fill(bands[i], allSize) : 0.f;
        SetFill(musicNoteImgs[i], fill);
        if (i < mirrorMusicNoteImgs.size()) SetFill(mirrorMusicNoteImgs[i], fill);
        if (i < mirrorMusicNoteImgs2.size()) SetFill(mirrorMusicNoteImgs2[i], fill);
    }
}

bool MusicWaver::DrawOnce() {
    const int bars = BarCount();
    SoundManager* sound = SoundManager::TryInstance();
    if (mode != 0) {
        std::vector<float> spectrum = sound ? sound->GetSpectrumData(kEqualSamples) : std::vector<float>{};
        SetFills(EqualBands(spectrum, bars));
        return true;
    }
    const OctaveLayout layout = Octaves(bars);
    // False ends the Draw routine; it starts again at the next OnEnable.
    if (layout.size <= 0 || layout.size > kMaxOctaveSamples) return false;
    std::vector<float> spectrum = sound ? sound->GetSpectrumData(layout.size) : std::vector<float>{};
    SetFills(spectrum.empty() ? std::vector<float>{} : OctaveBands(spectrum, bars, layout.width));
    return true;
}

engine::Routine MusicWaver::Draw() {
    for (;;) {
        if (!DrawOnce()) co_return;
        co_await engine::NextFrame(); // one frame computes, the next rests
        co_await engine::NextFrame();
    }
}

} // namespace TernGameLibs
