#pragma once

namespace engine {

// Easing curves: progress 0..1 in, eased progress out (the Back curves overshoot, the Bounce ones bounce).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress for t in 0..1 (t is clamped); 0 maps to 0 and 1 to 1 for every curve.
float ApplyEase(Ease ease, float t);

} // namespace engine
