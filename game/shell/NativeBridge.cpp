/*
 * Starts with a NativeActivityLinux and builds a fresh one when given null, so Activity() can
 * dereference without a check.
 */
#include "game/shell/NativeBridge.h"

#include "game/shell/NativeActivityLinux.h"

namespace TernGames {

NativeBridge::NativeBridge() : m_activity(std::make_unique<NativeActivityLinux>()) {}

void NativeBridge::SetActivity(std::unique_ptr<INativeActivity> activity) {
    m_activity = activity ? std::move(activity) : std::make_unique<NativeActivityLinux>();
}

} // namespace TernGames
