/*
 * Chooses the activity class at compile time and makes one when the bridge is constructed.
 */
#include "game/shell/NativeBridge.h"

#ifdef __EMSCRIPTEN__
#include "game/shell/NativeActivityWeb.h"
#else
#include "game/shell/NativeActivityLinux.h"
#endif

namespace TernGames {

namespace {
// This build's platform.
std::unique_ptr<INativeActivity> PlatformActivity() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<NativeActivityWeb>();
#else
    return std::make_unique<NativeActivityLinux>();
#endif
}
} // namespace

NativeBridge::NativeBridge() : m_activity(PlatformActivity()) {}

// The old activity is destroyed here, so references taken from Activity() earlier must not be used
// afterwards.
void NativeBridge::SetActivity(std::unique_ptr<INativeActivity> activity) {
    m_activity = activity ? std::move(activity) : PlatformActivity();
}

} // namespace TernGames
