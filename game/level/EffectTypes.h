#pragma once

// Registers the reward-flight components with the template system (TrackMover, ResourceTrackMoverManager).
void RegisterEffectTypes();
