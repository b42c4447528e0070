#pragma once
#include "engine/core/World.h"

class IPlayer;

// A finger that steers the runner toward the lane of the tile it will come down on next, no faster than
// a real finger (a full screen width in 0.15 s). It feeds the real input manager through touch events.
class ScriptedSteering {
public:
    explicit ScriptedSteering(engine::World& world);
    ~ScriptedSteering();
    ScriptedSteering(const ScriptedSteering&) = delete;
    ScriptedSteering& operator=(const ScriptedSteering&) = delete;

    void SetActive(bool active);
    // The world x the runner should be at now; false when there is nothing ahead to steer for.
    static bool TargetX(float& x);

private:
    void OnInput();

    engine::World& m_world;
    bool m_active = false;
    bool m_down = false;
    float m_fingerX = 0;
    float m_anchorFinger = 0; // finger x when it went down
    float m_anchorX = 0;      // runner x when it went down
    int m_sinceMove = 0;      // frames since the finger last moved
};
