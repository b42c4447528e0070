#pragma once
#include <cstdint>

namespace songgen {

// A small deterministic noise source (xorshift32), so every build synthesises the same bytes.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

    std::uint32_t NextBits() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    double Unit() { return (NextBits() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [-1, 1).
    float Signed() { return static_cast<float>(Unit() * 2.0 - 1.0); }

private:
    std::uint32_t m_state;
};

} // namespace songgen
