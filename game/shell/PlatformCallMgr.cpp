/*
 * Chooses the platform-call class at compile time and makes one when the manager is constructed.
 */
#include "game/shell/PlatformCallMgr.h"

#ifdef __EMSCRIPTEN__
#include "game/shell/PlatformCallWeb.h"
#else
#include "game/shell/PlatformCallLinux.h"
#endif

namespace TernGames {

namespace {
// This build's platform.
std::unique_ptr<IPlatformCall> ThisPlatformCall() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<PlatformCallWeb>();
#else
    return std::make_unique<PlatformCallLinux>();
#endif
}
} // namespace

PlatformCallMgr::PlatformCallMgr() : m_platformCall(ThisPlatformCall()) {}

// Replacing the object destroys the old one, so a reference kept from PlatformCall() ends here.
void PlatformCallMgr::SetPlatformCall(std::unique_ptr<IPlatformCall> call) {
    m_platformCall = call ? std::move(call) : ThisPlatformCall();
}

} // namespace TernGames
