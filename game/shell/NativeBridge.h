#pragma once
#include <memory>

#include "game/shell/INativeActivity.h"
#include "game/shell/Singleton.h"

namespace TernGames {

// Where game code reaches the app's activity (NativeActivityLinux on this build). Tests may install their
// own.
class NativeBridge : public TernGameLibs::Singleton<NativeBridge> {
public:
    NativeBridge();

    INativeActivity& Activity() { return *m_activity; }
    // Null goes back to the platform's own activity.
    void SetActivity(std::unique_ptr<INativeActivity> activity);

private:
    std::unique_ptr<INativeActivity> m_activity;
};

} // namespace TernGames
