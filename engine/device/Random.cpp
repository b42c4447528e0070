/*
 * Expands a 64-bit seed into four state words and draws a repeatable stream of numbers from them.
 * The integer and float helpers all take their bits from NextU32, and each draw moves the state
 * on, so adding or reordering calls changes the results that follow.
 */
#include "engine/device/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

} // namespace

Random::Random(std::uint64_t seed) {
    Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix64(x);
    std::uint64_t b = SplitMix64(x);
    m_state[0] = static_cast<std::uint32_t>(a);
    m_state[1] = static_cast<std::uint32_t>(a >> 32);
    m_state[2] = static_cast<std::uint32_t>(b);
    m_state[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextU32() {
    std::uint32_t* s = m_state;
    std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int lo, int hiExclusive) {
    // An empty range returns without a draw, so the sequence does not advance.
    if (hiExclusive <= lo) return lo;
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hiExclusive) - lo);
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    std::uint64_t m = std::uint64_t(NextU32()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span: 4 for a span of 6. Redrawing while low is below it leaves every
        // result equally likely.
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = std::uint64_t(NextU32()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value01() {
    // Keeps 24 bits, which a float holds exactly, so the largest result is 16777215/16777216,
    // still below 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float lo, float hi) {
    float v = lo + (hi - lo) * Value01();
    if (hi > lo && v >= hi) v = std::nextafter(hi, lo); // rounding can land on hi
    return v;
}

Random& Random::Shared() {
    // The lambda runs once, on the first call.
    static Random shared([] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) | device();
    }());
    return shared;
}

} // namespace engine
