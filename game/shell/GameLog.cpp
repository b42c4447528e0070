/*
 * Writes a message to the engine log under its level's prefix when the shared DebugLevel is below
 * that method's threshold. At level 3, Info is dropped since 3 < 3 fails, while Warn passes with 3
 * < 4.
 */
#include "game/shell/GameLog.h"

#include <string>

#include "engine/core/Log.h"

namespace TernGameLibs {

engine::WorldLocal<int> GameLog::DebugLevel;

void GameLog::SetDebugLevel(EDebugLevel level) {
    DebugLevel = static_cast<int>(level);
}

void GameLog::Debug(std::string_view message) {
    if (DebugLevel < 2) engine::Log::Info("[DEBUG]--" + std::string(message));
}

void GameLog::Info(std::string_view message) {
    if (DebugLevel < 3) engine::Log::Info("[INFO]--" + std::string(message));
}

void GameLog::Warn(std::string_view message) {
    if (DebugLevel < 4) engine::Log::Warn("[WARN]--" + std::string(message));
}

void GameLog::Error(std::string_view message) {
    if (DebugLevel < 5) engine::Log::Error("[ERROR]--" + std::string(message));
}

} // namespace TernGameLibs
