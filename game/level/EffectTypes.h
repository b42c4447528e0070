#pragma once

// Registers the reward-flight components with the template system (TrackMover, ResourceTrackMoverManager).
struct EffectTypes {
    static void RegisterComponents();
};
