#pragma once
#include <memory>
#include <vector>

namespace engine {

enum class FftWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

// Magnitude spectrum of a block of samples through a real FFT. For n bands it reads 2n samples, so band k
// covers frequency k x rate / (2n): the bands span 0 up to the Nyquist frequency. Magnitudes are scaled so a
// sine of amplitude A centred on a band reads A there.
class Spectrum {
public:
    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // Band counts the analyser accepts: powers of two from 64 to 8192.
    static bool IsValidSize(int bands);

    // `samples` holds 2 x bands samples, oldest first. Empty when bands is not a valid size or too few
    // samples were given.
    std::vector<float> Compute(const std::vector<float>& samples, int bands, FftWindow window);

private:
    struct Plan;
    std::unique_ptr<Plan> m_plan;
};

} // namespace engine
