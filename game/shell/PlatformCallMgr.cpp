/*
 * Keeps its call object non-null from construction on, since PlatformCall() dereferences it
 * unchecked; null is replaced by a new PlatformCallLinux.
 */
#include "game/shell/PlatformCallMgr.h"

#include "game/shell/PlatformCallLinux.h"

namespace TernGames {

PlatformCallMgr::PlatformCallMgr() : m_platformCall(std::make_unique<PlatformCallLinux>()) {}

void PlatformCallMgr::SetPlatformCall(std::unique_ptr<IPlatformCall> call) {
    m_platformCall = call ? std::move(call) : std::make_unique<PlatformCallLinux>();
}

} // namespace TernGames
