#pragma once
#include <string>
#include <vector>

namespace songgen {

struct Effect {
    std::string name;
    std::vector<float> pcm; // interleaved stereo
};

// The game's short cues: a star lighting, the three-star cheer, the failed settlement and a diamond reward.
class SoundEffects {
public:
    static std::vector<Effect> Render(int rate);
};

} // namespace songgen
