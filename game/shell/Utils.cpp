/*
 * Gathers stateless helpers: text replacement, calendar and device checks, unlock rules and a
 * loading stripe animation. The first-open functions keep a time in the preference store as
 * seconds since the start of 2020, and CheckUnlock reads it back through GetTimeByFirstOpen for
 * timed locks. The rest work from their arguments or from what the device reports at the moment of
 * the call.
 */
#include "game/shell/Utils.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "game/shell/GameLog.h"

namespace TernGameLibs {

// Builds the result in a new string and goes on searching behind each match in the source, so text
// put in by `to` is not searched again: replacing "a" with "aa" in "aba" gives "aabaa".
void Utils::ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (text.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

namespace {
// The first-open clock counts from "2020-1-1", local time.
constexpr engine::LocalTime kFirstOpenEpoch{2020, 1, 1};
constexpr int kLockOpen = 1;
constexpr int kLockTimed = 6;
} // namespace

bool Utils::IsNewerDay(const engine::LocalTime& time0, const engine::LocalTime& time1) {
    // Once time0 is known to be later, the first differing part of the date decides. January 1 at
    // 00:05 is a newer day than December 31 at 23:55, while two times on the same date give false.
    if (!(time0 > time1)) return false;
    if (time0.year != time1.year) return time0.year > time1.year;
    if (time0.month != time1.month) return time0.month > time1.month;
    return time0.day > time1.day;
}

int Utils::DeviceLevel() {
    const int memorySize = engine::Device::MemoryMB();
    // Divided as float so that part gigabytes count: 3000 MB is about 2.93 and gets level 2, 3072
    // MB is exactly 3 and gets level 3.
    const float memorySizeG = static_cast<float>(memorySize) / 1024.f;
    int level = 4;
    if (memorySizeG < 2)
        level = 1;
    else if (memorySizeG < 3)
        level = 2;
    else if (memorySizeG < 4)
        level = 3;
    GameLog::Debug("DeviceLevel:{0}, memorySize:{1}, memorySizeG:{2}", level, memorySize, memorySizeG);
    return level;
}

bool Utils::IsPad() {
    const int h = engine::Device::ScreenHeight();
    if (h <= 0) return false;
    // The bound is strict: 1536 x 2048 gives 0.75 and passes, 1080 x 1920 gives 0.5625 and does
    // not.
    return static_cast<float>(engine::Device::ScreenWidth()) / static_cast<float>(h) > 0.6f;
}

bool Utils::IsTallScreen() {
    const int w = engine::Device::ScreenWidth();
    if (w <= 0) return false;
    return static_cast<float>(engine::Device::ScreenHeight()) / static_cast<float>(w) >= 2.0f;
}

float Utils::ComputeFowardLength(float deltaTime, float bpm, float minLength) {
    if (minLength == 0) {
        engine::Log::Error("ComputeFowardLength: minLength is 0");
        return 0;
    }
    return deltaTime * bpm / minLength;
}

std::int64_t Utils::SecondsSinceFirstOpenEpoch() {
    return engine::Device::LocalNow().CivilSeconds() - kFirstOpenEpoch.CivilSeconds();
}

// The store keeps these as floats, so values round to a few seconds; comparing in float keeps a value
// stored a moment ago from looking like it lies in the future.
void Utils::SetTimeWhenFirstOpen(const std::string& key) {
    const float stored = engine::Prefs().GetFloat(key, 0.f);
    const float now = static_cast<float>(SecondsSinceFirstOpenEpoch());
    // Zero doubles as "nothing stored", so a valid earlier time is kept however often this is
    // called.
    if (stored == 0.f || stored > now) engine::Prefs().SetFloat(key, now);
}

void Utils::ForceSetTimeFirstOpen(const std::string& key) {
    engine::Prefs().SetFloat(key, static_cast<float>(SecondsSinceFirstOpenEpoch()));
}

std::int64_t Utils::GetTimeByFirstOpen(const std::string& key) {
    // A key that was never stored reads as 0, which yields the whole time since the epoch;
    // SetTimeWhenFirstOpen has to run first for the count to begin at the first open.
    const float stored = engine::Prefs().GetFloat(key, 0.f);
    return SecondsSinceFirstOpenEpoch() - static_cast<std::int64_t>(stored);
}

bool Utils::CheckUnlock(const std::string& prefName, int id, int lockType, int lockNum,
                        const std::string& key) {
    if (lockType == kLockOpen) return true;
    const bool unlocked = engine::Prefs().GetInt(prefName + std::to_string(id), 0) == 1;
    // The flag is enough by itself, so a timed lock can also be opened early; otherwise a lockNum
    // of 86400 opens it one day after the stored time.
    if (lockType == kLockTimed) return unlocked || GetTimeByFirstOpen(key) >= lockNum;
    return unlocked;
}

engine::Routine Utils::LoadingTexture(std::shared_ptr<engine::Material> material, float speed) {
    // An empty setter sends the null case to the other overload, which warns and ends the routine.
    if (!material) return LoadingTexture(FloatSetter{}, speed);
    return LoadingTexture(
        FloatSetter([material](std::string_view name, float value) { material->SetFloat(name, value); }),
        speed);
}

engine::Routine Utils::LoadingTexture(FloatSetter setFloat, float speed) {
    if (!setFloat) {
        engine::Log::Warn("LoadingTexture: no material");
        co_return;
    }
    float offset = -0.3f;
    float reverse = 0;
    setFloat("_Reverse", reverse);
    for (;;) {
        setFloat("_Offset", offset);
        offset += speed;
        // Checked before the next write, so a value past 0.6 is not shown: with speed 0.5 the
        // offsets written are -0.3, 0.2 and then -0.3 again. A speed of zero or less never wraps.
        if (offset > 0.6f) {
            offset = -0.3f;
            reverse = reverse == 0 ? 1.f : 0.f;
            setFloat("_Reverse", reverse);
        }
        co_await engine::NextFrame();
    }
}

} // namespace TernGameLibs
