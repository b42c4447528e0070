/*
 * Turns the newest samples of a block into band magnitudes by windowing them, running a forward
 * real FFT and scaling the result. The window weights, scale, FFT state and work buffers live in a
 * plan that Compute keeps between calls and rebuilds when the size or window changes. Because
 * calls share those buffers, one Spectrum must not run Compute on two threads at once.
 */
#include "engine/audio/Spectrum.h"

#include <cmath>
#include <numbers>

#include <kiss_fftr.h>

namespace engine {

// Owns the FFT state and frees it, so a plan must not be copied.
struct Spectrum::Plan {
    int size = 0;
    FftWindow window = FftWindow::Rectangular;
    kiss_fftr_cfg cfg = nullptr;
    std::vector<float> coefficients;
    float scale = 0;
    std::vector<float> input;
    std::vector<kiss_fft_cpx> output;

    ~Plan() {
        if (cfg) kiss_fftr_free(cfg);
    }
};

namespace {

// Weight of sample i in a symmetric window: i runs to size - 1, where x reaches a full turn, so
// Hanning is 0 at both ends.
float WindowAt(FftWindow window, int i, int size) {
    const double x = 2.0 * std::numbers::pi * i / (size - 1);
    switch (window) {
    case FftWindow::Rectangular:
        return 1.0f;
    case FftWindow::Triangle:
        return static_cast<float>(1.0 - std::abs((i - (size - 1) / 2.0) / ((size - 1) / 2.0)));
    case FftWindow::Hamming:
        return static_cast<float>(0.54 - 0.46 * std::cos(x));
    case FftWindow::Hanning:
        return static_cast<float>(0.5 - 0.5 * std::cos(x));
    case FftWindow::Blackman:
        return static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x));
    case FftWindow::BlackmanHarris:
        return static_cast<float>(0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                                  0.01168 * std::cos(3 * x));
    }
    return 1.0f;
}

} // namespace

// Defined here because the unique_ptr needs the complete Plan to destroy it.
Spectrum::Spectrum() = default;
Spectrum::~Spectrum() = default;

bool Spectrum::IsValidSize(int bands) {
    // A power of two shares no bit with the number below it; 96 & 95 leaves 64, so 96 is refused.
    return bands >= 64 && bands <= 8192 && (bands & (bands - 1)) == 0;
}

std::vector<float> Spectrum::Compute(const std::vector<float>& samples, int bands, FftWindow window) {
    const int size = 2 * bands;
    if (!IsValidSize(bands) || samples.size() < static_cast<size_t>(size)) return {};
    if (!m_plan || m_plan->size != size || m_plan->window != window) {
        auto plan = std::make_unique<Plan>();
        plan->size = size;
        plan->window = window;
        plan->cfg = kiss_fftr_alloc(size, 0, nullptr, nullptr);
        // The new plan is still local here, so a failed allocation leaves the previous one usable.
        if (!plan->cfg) return {};
        plan->coefficients.resize(static_cast<size_t>(size));
        double sum = 0;
        for (int i = 0; i < size; ++i) {
            plan->coefficients[static_cast<size_t>(i)] = WindowAt(window, i, size);
            sum += plan->coefficients[static_cast<size_t>(i)];
        }
        // A sine's energy is split between two mirrored bins, hence the 2. With 128 rectangular
        // weights amplitude A gives 64 A in its bin, and 2 / 128 brings that back to A.
        plan->scale = static_cast<float>(2.0 / sum);
        plan->input.resize(static_cast<size_t>(size));
        // A real FFT of this size yields bands + 1 bins; the last, at Nyquist, is not returned.
        plan->output.resize(static_cast<size_t>(bands + 1));
        m_plan = std::move(plan);
    }
    Plan& p = *m_plan;
    const size_t offset = samples.size() - static_cast<size_t>(size);
    for (size_t i = 0; i < static_cast<size_t>(size); ++i)
        p.input[i] = samples[offset + i] * p.coefficients[i];
    kiss_fftr(p.cfg, p.input.data(), p.output.data());
    std::vector<float> magnitudes(static_cast<size_t>(bands));
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot(p.output[k].r, p.output[k].i) * p.scale;
    return magnitudes;
}

} // namespace engine
