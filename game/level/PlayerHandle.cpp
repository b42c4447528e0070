/*
 * Every command goes through one helper that looks up the roster's current character at the moment
 * of the call, so a command kept across a change of character acts on the new one.
 */
#include "game/level/PlayerHandle.h"

#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"

namespace {
template <void (IPlayer::*Op)()> void Call() {
    if (IPlayer* p = PlayerMgr::Instance().CurrentPlayer()) (p->*Op)();
}
} // namespace

void IdleCmd::Excute() {
    Call<&IPlayer::Idle>();
}
void JumpAirCmd::Excute() {
    Call<&IPlayer::JumpAir>();
}
void JumpLandCmd::Excute() {
    Call<&IPlayer::JumpLand>();
}
void JumpStartCmd::Excute() {
    Call<&IPlayer::JumpStart>();
}
void RunCmd::Excute() {
    Call<&IPlayer::Run>();
}
void LandRunCmd::Excute() {
    Call<&IPlayer::LandRun>();
}
void ReadyRunCmd::Excute() {
    Call<&IPlayer::ReadyRun>();
}
void DieCmd::Excute() {
    Call<&IPlayer::Die>();
}
