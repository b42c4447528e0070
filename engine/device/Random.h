#pragma once
#include <cstdint>

namespace engine {

// A small, fast generator (xoshiro128**) that gives the same sequence for the same seed on every
// platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed);

    void Seed(std::uint64_t seed);
    // Uniform in [lo, hiExclusive); lo when the range is empty.
    int Range(int lo, int hiExclusive);
    // Uniform in [lo, hi).
    float Range(float lo, float hi);
    // Uniform in [0, 1).
    float Value01();
    std::uint32_t NextU32();

    // The process-wide source; seeded from the system at start, tests seed it.
    static Random& Shared();

private:
    std::uint32_t m_state[4];
};

} // namespace engine
