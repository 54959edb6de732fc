// SimHumanAudioController: the audio controller of a soldier: the firing sounds of the weapon in
// his hand, his frame as the sound record describes it, his death (by a teammate or not, and by
// whom) and the voice queries his motion and AI ask. No voice plays yet, so the voice queries
// answer silence.
#pragma once

#include <cstdint>

#include "sound/HumanSoundRecord.h"
#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class SimHumanAudioController : public KQObjectAudioController {
public:
    // The killer id of a death with no one responsible.
    static constexpr std::int32_t kNoKiller = -1;

    Kind GetKind() const override { return kKind_SimHuman; }
    void Reset() override;
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    // The weapon stops whatever item it fired.
    void StopFiring(std::uint32_t item) override;
    // The death is kept once; a later report of the same death changes nothing.
    void OnKilled(bool byTeammate, std::int32_t attackerID) override;
    void UpdateHumanState(const HumanSoundRecord& record) override;
    // A soldier's sound is not faded in or out.
    void Enable(float) override {}
    void Disable(float) override {}
    void UpdatePropagation(const ISoundPropagation& world) override { mWeapon.UpdatePropagation(world); }
    bool IsSpeaking() const override { return false; }
    float GetSpeechLevel() const override { return 0.0f; }
    // Ready for a new cue while no voice plays.
    bool IsVoiceCueReady() const override { return !IsSpeaking(); }
    bool IsTalking() const override { return false; }

    const AudioControllerWeapon& GetWeapon() const { return mWeapon; }
    bool IsKilled() const { return mKilled; }
    bool IsKilledByTeammate() const { return mKilledByTeammate; }
    std::int32_t GetKillerID() const { return mKillerID; }
    // The last record handed over, and how many came since the last reset.
    const HumanSoundRecord& GetLastRecord() const { return mLastRecord; }
    std::uint32_t GetRecordCount() const { return mRecordCount; }

private:
    AudioControllerWeapon mWeapon;
    HumanSoundRecord mLastRecord;
    std::uint32_t mRecordCount = 0;
    std::int32_t mKillerID = kNoKiller;
    bool mKilled = false;
    bool mKilledByTeammate = false;
};
