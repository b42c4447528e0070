/*
 * Computes filter coefficients once in the constructor and then filters a signal sample by sample.
 * Each object remembers its last two inputs and outputs, so it serves one continuous signal.
 */
#pragma once
#include <cmath>
#include <numbers>

namespace songgen {

// A second-order filter section (the usual cookbook forms), for shaping noise into drums and breath.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    // Needs a positive q and hz between 0 and half the rate, which keeps alpha positive and the
    // filter stable.
    Biquad(Kind kind, double hz, double q, int rate) {
        const double w = 2 * std::numbers::pi * hz / rate;
        const double alpha = std::sin(w) / (2 * q), cw = std::cos(w);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case Kind::LowPass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
            break;
        case Kind::HighPass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
            break;
        case Kind::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
        }
        const double a0 = 1 + alpha;
        // Dividing by a0 here saves a division per sample in Process.
        m_b0 = b0 / a0, m_b1 = b1 / a0, m_b2 = b2 / a0;
        m_a1 = -2 * cw / a0, m_a2 = (1 - alpha) / a0;
    }

    float Process(float x) {
        double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        // The older values must shift before the newer ones overwrite them.
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        return static_cast<float>(y);
    }

private:
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

} // namespace songgen
