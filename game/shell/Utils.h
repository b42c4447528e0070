#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/device/LocalTime.h"

namespace engine {
class Material;
}

namespace TernGameLibs {

// Date, device and small level helpers shared across the game.
class Utils {
public:
    // time0 is later than time1 and falls on a later calendar date.
    // Plain replacement of every occurrence; no format characters are read.
    static void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
    static bool IsNewerDay(const engine::LocalTime& time0, const engine::LocalTime& time1);

    // 1 below 2 GB of memory, 2 below 3 GB, 3 below 4 GB, else 4.
    static int DeviceLevel();
    // Screens wider than 0.6 of their height are tablets.
    static bool IsPad();

    // Screens at least twice as tall as wide push some top-row UI down (MoveDownUI).
    static bool IsTallScreen();
    // Lowers a rect-transform-like UI rectangle by downValue on tall screens. Any type with
    // GetAnchoredPosition() returning a vector with a float y, and SetAnchoredPosition(that vector), serves.
    template <class Rect> static void MoveDownUI(Rect* rect, float downValue) {
        if (!rect || !IsTallScreen()) return;
        auto position = rect->GetAnchoredPosition();
        position.y -= downValue;
        rect->SetAnchoredPosition(position);
    }

    // Road length covered in deltaTime: deltaTime * bpm / minLength (0, logged, for a zero minLength).
    static float ComputeFowardLength(float deltaTime, float bpm, float minLength);

    // Whole seconds from 2020-1-1 00:00 local time to now.
    static std::int64_t SecondsSinceFirstOpenEpoch();
    // Stores the seconds since the epoch under key when nothing is stored yet, or when the stored value lies
    // in the future (the clock was set back).
    static void SetTimeWhenFirstOpen(const std::string& key);
    static void ForceSetTimeFirstOpen(const std::string& key);
    // Seconds since the stored first-open time.
    static std::int64_t GetTimeByFirstOpen(const std::string& key);

    // Lock type 1 is open; otherwise the flag under prefName + id must be 1, or for lock type 6 (timed) the
    // first-open time under key must be at least lockNum seconds ago.
    static bool CheckUnlock(const std::string& prefName, int id, int lockType, int lockNum,
                            const std::string& key);

    // Sets a material's float property by name.
    using FloatSetter = std::function<void(std::string_view name, float value)>;
    // Runs the loading stripe without end: "_Offset" sweeps from -0.3 by speed a frame and wraps after 0.6,
    // toggling "_Reverse" between 0 and 1 at each wrap. Start it on the object that owns the material.
    static engine::Routine LoadingTexture(FloatSetter setFloat, float speed);
    // The same on a material, kept alive while the routine runs.
    static engine::Routine LoadingTexture(std::shared_ptr<engine::Material> material, float speed);
};

} // namespace TernGameLibs
