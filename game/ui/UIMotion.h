#pragma once

namespace engine {
class GameObject;
}

namespace TernGames {

// The small motions the level screens share. Every tween targets the object it moves, so it dies with
// it, and runs on real time so a paused run still animates its dialogs.
class UIMotion {
public:
    static constexpr float kIntroTime = 0.25f;

    // Fades the object in from transparent and grows it from fromScale to full size, easing out.
    static void PopIn(engine::GameObject* go, float fromScale = 0.9f, float duration = kIntroTime);
    // Fades the object in from transparent.
    static void FadeIn(engine::GameObject* go, float duration = kIntroTime);
    // Breathes for ever between full size and `scale`, `period` seconds each way.
    static void Pulse(engine::GameObject* go, float scale, float period);
    // A ripple: grows from `fromScale` to `toScale` while fading out, then starts again.
    static void Ripple(engine::GameObject* go, float fromScale, float toScale, float period);
};

} // namespace TernGames
