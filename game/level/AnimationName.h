#pragma once

// The runner's animation controller: triggers and the "RunSpeed" float parameter.
namespace AnimationName {
inline constexpr const char* JumpStart = "JumpStart";
inline constexpr const char* JumpAir = "JumpAir";
inline constexpr const char* Run = "Run";
inline constexpr const char* JumpLand = "JumpLand";
inline constexpr const char* Idle = "Idle";
inline constexpr const char* RunSpeed = "RunSpeed";
inline constexpr const char* LandRun = "LandRun";
inline constexpr const char* ReadyRun = "ReadyRun";
inline constexpr const char* Die = "Die";
} // namespace AnimationName

class IPlayerAnim {};
