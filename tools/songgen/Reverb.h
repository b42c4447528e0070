#pragma once
#include <cstddef>
#include <vector>

namespace songgen {

// A small room (parallel damped combs into series allpasses, offset between the sides for width). Mono in,
// stereo out, deterministic.
class Reverb {
public:
    explicit Reverb(int rate);
    // Reads the interleaved stereo send, returns the interleaved stereo wet signal.
    std::vector<float> Process(const std::vector<float>& send);

private:
    struct Line {
        std::vector<float> buffer;
        size_t pos = 0;
        float store = 0;
    };
    std::vector<Line> m_combs[2];
    std::vector<Line> m_allpasses[2];
};

} // namespace songgen
