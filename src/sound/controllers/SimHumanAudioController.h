// SimHumanAudioController: the audio controller of a soldier: footsteps by the ground under him,
// his stance and gait, crawling, gear rattle, splashes, clambering, stance changes, reloads,
// item switches and throws on eleven sound slots, the brass of a local player's weapon, the
// weapon in his hand, the lines the speech manager hands him, and his kills. A local player's
// sounds are 2D; everyone else's go through one mix-in target at the soldier, and only while a
// local player is within the footsteps' range.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/HumanSoundRecord.h"
#include "sound/controllers/AudioControllerWeapon.h"
#include "sound/controllers/KQAudioController.h"

class Emitter;
class FootstepManager;
class XBMixin3DTarget;

class SimHumanAudioController : public KQObjectAudioController {
public:
    // The killer id of a death with no one responsible.
    static constexpr std::int32_t kNoKiller = -1;
    static constexpr std::uint32_t kNumSlots = 11;
    enum Slot : std::uint32_t {
        kSlot_LeftFoot = 0,
        kSlot_RightFoot = 1,
        kSlot_Crawl = 2,
        kSlot_Flag18 = 3,
        kSlot_Water = 4,
        kSlot_Pulse = 5,
        kSlot_Stance = 6,
        kSlot_Item = 7,
        kSlot_Gear = 8,
    };
    // Footstep types: water, dense tall vegetation.
    static constexpr std::int32_t kWaterFootsteps = 8;
    static constexpr std::int32_t kVegetationFootsteps = 14;
    // The sound whose distances are the footsteps' (and the soldier's mix-in target's).
    static constexpr std::int32_t kFootstepDistancesSound = 422;
    static constexpr std::int32_t kPriorities = 7;
    static constexpr float kSoundLift = 0.5f;

    SimHumanAudioController();
    ~SimHumanAudioController() override;
    Kind GetKind() const override { return kKind_SimHuman; }

    // A soldier only; the local flag from whoever controls him.
    void AttachTo(IVokSimController* object) override;
    void Shutdown() override;
    void Reset() override;
    void Update(float dt) override;
    void SetPaused(bool pause) override;
    void RefreshSpatial() override;
    // Unsupported: an assertion.
    void StopAll() override;

    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                     std::uint32_t item) override;
    // The local player's brass, then the weapon stops.
    void StopFiring(std::uint32_t item) override;
    void SetPosition(const KQVector3& point) override;
    // A soldier's sound is not faded in or out.
    void Enable(float) override {}
    void Disable(float) override {}
    // The death is kept once; a later report of the same death changes nothing.
    void OnKilled(bool byTeammate, std::int32_t attackerID) override;
    // The frame's sounds from the record's changes since the last one.
    void UpdateHumanState(const HumanSoundRecord& record) override;

    // --- Speech.
    // The line plays at the head after the delay; a line already playing stays first.
    void Speak(Emitter* emitter, float delay) override;
    // The first line fades out (0.3 s), the second goes.
    void StopSpeaking(std::int32_t value) override;
    // The voice of his character (26: none).
    std::int32_t GetVoiceSet() const override;
    bool CanSpeak(std::int32_t priority) const override;
    float GetLastSpeechTime() const override { return mLastSpeechTime; }
    // The victim's death counts toward the kill cue.
    void NotifyCombatEvent(std::int32_t value) override;
    bool IsSpeaking() const override;
    float GetSpeechLevel() const override;
    // A new cue may start: no line plays.
    bool IsVoiceCueReady() const override { return !IsSpeaking(); }
    // The talk must not be interrupted by an idle fidget.
    bool IsTalking() const override;
    // The cue kind of the line heard now (-1: none, or a line without a kind).
    std::int32_t GetCurrentSpeechKind() const;
    // A line plays and is not fading out.
    bool HasCurrentSpeech() const;

    // --- What the frame works from.
    // 8 in water, 14 in dense tall vegetation, else the ground's from the surface table.
    static std::int32_t FootstepType(const HumanSoundRecord& record);
    // The stance change's sound (-1: none).
    static std::int32_t StanceSound(std::int32_t from, std::int32_t to);
    // The brass sound for the ground (-1, an assertion, for an impact class outside 0-5).
    static std::int32_t BrassSound(bool inWater, std::int32_t impactClass, class KQRandom& random);

    const AudioControllerWeapon& GetWeapon() const { return mWeapon; }
    bool IsLocal() const { return mLocal != 0; }
    bool IsKilled() const { return mKilled; }
    bool IsKilledByTeammate() const { return mKilledByTeammate; }
    std::int32_t GetKillerID() const { return mKillerID; }
    // The last record handed over, and how many came since the last reset.
    const HumanSoundRecord& GetLastRecord() const { return mLastRecord; }
    std::uint32_t GetRecordCount() const { return mRecordCount; }
    Emitter* GetSlot(std::uint32_t slot) const { return slot < kNumSlots ? mSlots[slot] : nullptr; }
    XBMixin3DTarget* GetMixinTarget() const { return mTarget; }
    const KQVector3& GetSoundPosition() const { return mSoundPosition; }
    std::int32_t GetStepCounter() const { return mStepCounter; }
    // The kill counter, its threshold, and the last kill cue asked (-1: none).
    std::int32_t GetKillCount() const { return mKillCount; }
    std::int32_t GetKillThreshold() const { return mKillThreshold; }
    std::int32_t GetLastKillCue() const { return mLastKillCue; }
    Emitter* GetSpeech(std::uint32_t index) const { return index < 2 ? mSpeech[index] : nullptr; }
    // The footsteps' squared range (0 before the footstep data is loaded).
    static float GetFootstepRangeSquared();

private:
    void PlayOnSlot(std::uint32_t slot, std::int32_t soundID, std::int16_t localVolume, bool ifFree = false,
                    std::uint32_t start = 0, std::uint32_t end = 0, std::int16_t remoteVolume = 0);
    bool IsSlotPlaying(std::uint32_t slot) const;
    void StopSlots();
    void GiveSlot(std::uint32_t slot);
    bool MakeTarget();
    void GiveTarget();
    void PlayFootstep(std::uint32_t slot);
    void PlayBrass(float delay);
    void GiveSpeech(std::uint32_t index);
    bool IsAudible() const;
    bool IsOwnerConditioned() const;
    float Now() const;
    static std::int32_t VoiceOf(const IVokSimController* object);

    std::int32_t mVoiceSet = kNoVoiceSet;
    float mLastSpeechTime = -1.0f;
    std::int32_t mKillCount = 0;
    std::int32_t mKillThreshold = 1;
    float mLastKillCueTime = 0.0f;
    std::int32_t mLastKillCue = -1;
    XBMixin3DTarget* mTarget = nullptr;
    Emitter* mSlots[kNumSlots] = {};
    std::int32_t mStepCounter = 0;
    std::int32_t mFootstepType = 0;
    std::uint8_t mLocal = 0;
    KQVector3 mSoundPosition{0.0f, 0.0f, 0.0f};
    HumanSoundRecord mLastRecord;
    AudioControllerWeapon mWeapon;
    Emitter* mSpeech[2] = {};
    std::uint32_t mRecordCount = 0;
    std::int32_t mKillerID = kNoKiller;
    bool mKilled = false;
    bool mKilledByTeammate = false;
};
