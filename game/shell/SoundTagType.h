/*
 * Keeps sound effect names as compile-time strings, so callers share one spelling; the values mix
 * snake_case and CamelCase, so copy none from the member's name.
 */
#pragma once

namespace TernGameLibs {

// Names of the sound effects.
struct SoundTagType {
    static constexpr const char* Settlement_Star = "settlement_star";
    static constexpr const char* Settlement_Fail = "SettlementFailed";
    static constexpr const char* cheer = "cheer";
    static constexpr const char* HitTurntable = "HitTurntable";
    static constexpr const char* Add_Diamond_Sound = "add_diamond";
};

} // namespace TernGameLibs
