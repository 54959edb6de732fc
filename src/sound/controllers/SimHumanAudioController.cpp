#include "sound/controllers/SimHumanAudioController.h"

void SimHumanAudioController::Reset() {
    KQAudioController::Reset();
    mWeapon.Reset();
    mLastRecord = HumanSoundRecord{};
    mRecordCount = 0;
    mKillerID = kNoKiller;
    mKilled = false;
    mKilledByTeammate = false;
}

void SimHumanAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                          std::uint32_t item) {
    mWeapon.Start(option, point, localPlayer, item);
}

void SimHumanAudioController::StopFiring(std::uint32_t) { mWeapon.Stop(); }

void SimHumanAudioController::OnKilled(bool byTeammate, std::int32_t attackerID) {
    if (mKilled) return;
    mKilled = true;
    mKilledByTeammate = byTeammate;
    mKillerID = attackerID;
}

void SimHumanAudioController::UpdateHumanState(const HumanSoundRecord& record) {
    mLastRecord = record;
    ++mRecordCount;
}
