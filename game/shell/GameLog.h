#pragma once
#include <string_view>

#include "engine/core/WorldState.h"
#include "game/shell/Format.h"

namespace TernGameLibs {

enum class EDebugLevel { Debug = 1, Info = 2, Warn = 3, Error = 4, Exception = 5 };

// The game's levelled log. A message is written when DebugLevel is below its level's threshold: with
// Error set (the level after start-up) only errors are written; Exception silences everything.
class GameLog {
public:
    static engine::WorldLocal<int> DebugLevel; // 0 in a new world: everything is written until start-up sets it

    // The level goes back to 0 with the last world (and after every test).
    static void SetDebugLevel(EDebugLevel level);

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view) {}

    template <class A0, class... A> static void Debug(std::string_view fmt, const A0& a0, const A&... args) {
        if (DebugLevel < 2) Debug(Format(fmt, a0, args...));
    }
    template <class A0, class... A> static void Info(std::string_view fmt, const A0& a0, const A&... args) {
        if (DebugLevel < 3) Info(Format(fmt, a0, args...));
    }
    template <class A0, class... A> static void Warn(std::string_view fmt, const A0& a0, const A&... args) {
        if (DebugLevel < 4) Warn(Format(fmt, a0, args...));
    }
    template <class A0, class... A> static void Error(std::string_view fmt, const A0& a0, const A&... args) {
        if (DebugLevel < 5) Error(Format(fmt, a0, args...));
    }
};

} // namespace TernGameLibs
