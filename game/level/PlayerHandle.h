#pragma once
#include <memory>

class IAnimationCmd {
public:
    virtual ~IAnimationCmd() = default;
    virtual void Excute() = 0;
};

// Each command calls the same-named operation of the roster's current character (nothing without one).
class IdleCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class JumpAirCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class JumpLandCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class JumpStartCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class RunCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class LandRunCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class ReadyRunCmd : public IAnimationCmd {
public:
    void Excute() override;
};
class DieCmd : public IAnimationCmd {
public:
    void Excute() override;
};

// The eight animation commands, owned by the character roster.
class PlayerHandle {
public:
    ::IdleCmd IdleCmd;
    ::JumpAirCmd JumpAirCmd;
    ::JumpLandCmd JumpLandCmd;
    ::JumpStartCmd JumpStartCmd;
    ::RunCmd RunCmd;
    ::LandRunCmd LandRunCmd;
    ::ReadyRunCmd ReadyRunCmd;
    ::DieCmd DieCmd;
};
