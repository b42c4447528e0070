#pragma once

// Object tags of the level's pieces; the runner's contact handler dispatches on them.
namespace ObjTagType {
inline constexpr const char* SoundRoad = "SoundRoad";
inline constexpr const char* ObstacleRoad = "ObstacleRoad";
inline constexpr const char* ObstacleSide = "ObstacleSide";
inline constexpr const char* Player = "Player";
inline constexpr const char* MusicNote = "MusicNote";
inline constexpr const char* Box = "Box";
inline constexpr const char* Flag = "Flag";
} // namespace ObjTagType

// Kinds of road piece; the name of each is also its template's ("InMap/" + name).
enum class ObstacleType {
    SoundRoad = 1001,
    ObstacleRoad = 1002,
    ObstacleOverSide = 1003,
    Box = 2001,
    Flag = 2002
};

const char* ObstacleTypeName(ObstacleType type);
