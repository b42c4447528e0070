#pragma once
#include <memory>

#include "game/shell/IPlatformCall.h"
#include "game/shell/Singleton.h"

namespace TernGames {

// Holds the platform's IPlatformCall (PlatformCallLinux on this build). Tests may install their own.
class PlatformCallMgr : public TernGameLibs::Singleton<PlatformCallMgr> {
public:
    PlatformCallMgr();

    IPlatformCall& PlatformCall() { return *m_platformCall; }
    // Null goes back to the platform's own variant.
    void SetPlatformCall(std::unique_ptr<IPlatformCall> call);

private:
    std::unique_ptr<IPlatformCall> m_platformCall;
};

} // namespace TernGames
