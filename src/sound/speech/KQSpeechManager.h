// KQSpeechManager: the squad's speech: picks a line from the cue matrices for a situation,
// picks who says it and plays it on his audio controller or as a 2D voice; runs the squad's
// combat chatter, the enemies' banter near the listener and the radio's squelch clicks.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQArray.h"
#include "core/containers/KQMap.h"
#include "core/containers/KQMemoryPool.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "sound/controllers/IKQSpeechRequests.h"
#include "sound/speech/CueMatrixEntry.h"

class AudioEmitterList;
class Emitter;
class IVokSimController;
class KQAudioController;
class KQAudioControllerMgr;
class KQGameMessage;
class KQRandom;
class KorrinIncapEvent;
class SpeechEmitter;
class VokSoundMgr;

// A looked-up line: the sound id (-1: none), its channel and priority.
struct SpeechCue {
    std::int32_t mSoundID = -1;
    std::int32_t mChannel = 2;
    std::int32_t mPriority = -1;
};

class KQSpeechManager final : public IKQSpeechRequests {
public:
    enum Channel : std::int32_t {
        kSpeechChannel_Command = 0,
        kSpeechChannel_Radio = 1,
        kSpeechChannel_Voice = 2,
        kSpeechChannel_Own = 3,
    };
    static constexpr std::uint32_t kRadioTimers = 12;
    static constexpr float kRadioTimerFree = 1024.0f;
    static constexpr std::int32_t kSquadRows = 16;
    static constexpr std::int32_t kSquadCueTypes = 35;
    static constexpr std::int32_t kEnemySets = 3;
    static constexpr std::int32_t kEnemyCueTypes = 24;
    static constexpr std::int32_t kDialogueRows = 11;
    static constexpr std::int32_t kDialogueTypes = 2;
    static constexpr std::int32_t kCommandVoiceSet = 11;
    static constexpr std::int32_t kFallbackRow = 15;
    static constexpr std::int32_t kGenericSpotTypes = 23;
    static constexpr std::int32_t kMissionSpotLines = 101;
    static constexpr std::int32_t kSpotVoiceRows = 11;
    // The highest sound id of the wave banks.
    static constexpr std::int32_t kLastSoundID = 2976;
    // Squad cue types the manager asks for itself.
    static constexpr std::int32_t kCue_Death = 3;
    static constexpr std::int32_t kCue_Acknowledge = 11;
    static constexpr std::int32_t kCue_Heal = 12;
    static constexpr std::int32_t kCue_Chatter = 15;
    static constexpr std::int32_t kCue_Pain = 16;
    static constexpr std::int32_t kCue_CommandLine = 34;
    static constexpr std::int32_t kCommandLineSound = 2419;

    // The manager speaks through the sound manager and draws from the random stream.
    KQSpeechManager(VokSoundMgr* sound, KQRandom& random);
    ~KQSpeechManager();
    KQSpeechManager(const KQSpeechManager&) = delete;
    KQSpeechManager& operator=(const KQSpeechManager&) = delete;

    // --- The sound manager's calls.
    void Initialize();
    void Reset();
    void Update();
    void RefreshPropagation();
    void SetSuspended(bool suspended);
    void AddCombatNoise(const KQVector3& a, const KQVector3& b);
    // The line of a mission's story: a named cue, or a spot callout for a name with "_SPOT_".
    void SpeakNamedCue(std::int32_t speakerID, KQString name);
    // The sound manager hands back every speech emitter it releases.
    void FreeSpeechEmitter(Emitter* emitter);
    // A controller drops a speech emitter: off the list (and so back to the pool).
    bool RemoveSpeechEmitter(Emitter* emitter);
    // Emitters of the speech list from its pool.
    bool IsSpeechEmitterListed(const Emitter* emitter) const;

    // --- The soldiers' calls.
    void SpeakSquadCue(KQAudioController* controller, std::int32_t cueType, float delay);
    void SpeakDialogue(KQAudioController* speaker, KQAudioController* subject, std::int32_t type, float delay);
    void OnHumanKilled(bool friendlyFire, std::int32_t killerID, KQAudioController* victim);
    // IKQSpeechRequests: a squad cue, and a dialogue line about a soldier.
    void Speak(KQAudioController* speaker, std::int32_t cue, float delay) override {
        SpeakSquadCue(speaker, cue, delay);
    }
    void SpeakAbout(KQAudioController* speaker, KQAudioController* about, std::int32_t cue, float delay) override {
        SpeakDialogue(speaker, about, cue, delay);
    }

    // --- The squad.
    void BuildSquadList();
    // One soldier of the squad: the command voice (voice set 11), or a member with his tracker.
    void AddSquadMember(IVokSimController* object, KQAudioController* controller);
    // The member silent longest who accepts the priority (ties: the earlier); null for none.
    KQAudioController* ChooseSpeaker(const KQAudioController* excluded, std::int32_t priority) const;
    void PlayCueOnController(KQAudioController* controller, std::int32_t soundID, std::int32_t priority,
                             std::int32_t channel, float delay);
    void PlayCommandCue(std::int32_t soundID, float delay);
    void PlayVoiceCueOn(KQAudioController* controller, std::int32_t soundID, float delay, std::int32_t priority) {
        PlayCueOnController(controller, soundID, priority, kSpeechChannel_Voice, delay);
    }
    SpeechEmitter* NewSpeechEmitter();
    void AddRadioTimer(float seconds);

    // --- The matrices.
    static std::int32_t GetVoiceRow(std::int32_t voiceSet);
    SpeechCue GetSquadCue(std::int32_t voiceSet, std::int32_t cueType);
    SpeechCue GetEnemyCue(std::int32_t cueType);
    SpeechCue GetDialogueCue(std::int32_t speakerVoiceSet, std::int32_t subjectVoiceSet, std::int32_t type);
    const CueMatrixEntry& GetSquadEntry(std::int32_t row, std::int32_t cueType) const {
        return mSquadCues[row][cueType];
    }
    // The enemy voice set of the last enemy lookup (a counter of the whole program).
    static std::int32_t GetEnemyVoiceSet();
    static void SetEnemyVoiceSet(std::int32_t set);
    // The sound of a named cue (-1: none) and the type of a spot name (-1: none).
    std::int32_t FindNamedCue(const KQString& name) const;
    std::int32_t FindSpotType(const KQString& name) const;
    std::uint32_t GetNamedCueCount() const { return static_cast<std::uint32_t>(mNamedCues.GetCount()); }
    std::uint32_t GetSpotTypeCount() const { return static_cast<std::uint32_t>(mSpotTypes.GetCount()); }
    // The spot line tables: a generic type's first id in a voice row, a mission line's id.
    static std::int32_t GenericSpotSound(std::int32_t row, std::int32_t spotType);
    static std::int32_t MissionSpotSound(std::int32_t row, std::int32_t spotIndex);
    static std::int32_t SpotVariants(std::int32_t spotType);

    // --- What a test or the trace reads.
    float GetRadioTimer(std::uint32_t index) const { return index < kRadioTimers ? mRadioTimers[index] : 0.0f; }
    float GetChatterClock() const { return mChatterClock; }
    float GetCombatNoise() const { return mCombatNoise; }
    float GetBanterInterval() const { return mBanterInterval; }
    float GetBanterClock() const { return mBanterClock; }
    float GetBanterNoise() const { return mBanterNoise; }
    KQAudioController* GetCommandController() const { return mCommandController; }
    std::uint32_t GetSquadCount() const { return mSquadControllers.Size(); }
    KQAudioController* GetSquadController(std::uint32_t index) const {
        return index < mSquadControllers.Size() ? mSquadControllers[index] : nullptr;
    }
    KorrinIncapEvent* GetIncapEvent(std::uint32_t index) const {
        return index < mIncapEvents.Size() ? mIncapEvents[index] : nullptr;
    }
    AudioEmitterList* GetSpeechEmitters() const { return mSpeechEmitters.get(); }
    // The click's volume for the mix's output level (dB).
    static std::int16_t ClickVolume(std::int16_t outputLevel);
    // The weight of a shot at that squared distance from the listener (0: none).
    static float CombatNoiseWeight(float distanceSquared);

    // --- The message handlers.
    void HandleSquadOrder(KQGameMessage* msg);
    void HandleHumanDamaged(KQGameMessage* msg);
    void HandleHumanHealed(KQGameMessage* msg);
    void HandlePlayVoiceClip(KQGameMessage* msg);
    void HandlePlayVoiceCue(KQGameMessage* msg);
    void PlayEnemyCue(std::int32_t speakerID, std::int32_t cueType, float delay);
    // The command cue type of an order message (-1: not an order the voice repeats).
    static std::int32_t OrderCommandCue(std::uint16_t messageID, bool toLeft);

private:
    void RegisterMessageHandlers();
    void UnregisterMessageHandlers();
    void BuildCueTables();
    void BuildSquadCues();
    void BuildDialogueCues();
    void BuildEnemyCues();
    void BuildNamedCues();
    void BuildSpotTypes();
    void AddNamedRun(const char* pattern, std::int32_t first, std::int32_t last, std::int32_t firstID);
    void AddNamedCue(const KQString& name, std::int32_t soundID);
    void AddSpotRun(const char* prefix, std::int32_t count, std::int32_t firstType);
    void SetSquadEntry(std::int32_t row, std::int32_t cueType, std::int32_t first, std::int32_t last,
                       std::int32_t priority, std::int32_t channel);
    void SetEnemyEntry(std::int32_t set, std::int32_t cueType, std::int32_t first, std::int32_t last,
                       std::int32_t priority);
    void SetDialogueEntry(std::int32_t speakerRow, std::int32_t subjectRow, std::int32_t type, std::int32_t first,
                          std::int32_t last, std::int32_t channel, std::int32_t priority);
    void ClearSquad();
    void ClearRadioTimers();
    void ResetCombatChatter();
    void ResetEnemyBanter(float interval);
    void UpdateRadioTimers(float dt);
    void UpdateCombatChatter(float dt);
    void UpdateEnemyBanter(float dt);
    void SpeakSpotCue(const KQString& name);
    void SpeakCue(KQAudioController* speaker, const SpeechCue& cue, float delay);
    KQAudioController* Find(std::int32_t gameObjectID) const;

    float mRadioTimers[kRadioTimers];
    float mChatterClock = 0.0f;
    float mCombatNoise = 0.0f;
    float mBanterInterval = 3.0f;
    float mBanterClock = 0.0f;
    float mBanterNoise = 0.0f;
    std::uint8_t mSuspended = 0;
    bool mHandlersRegistered = false;
    VokSoundMgr* mSound = nullptr;
    KQRandom& mRandom;
    KQAudioControllerMgr* mAudioControllerMgr = nullptr;
    std::unique_ptr<AudioEmitterList> mSpeechEmitters;
    std::unique_ptr<KQMemoryPool<SpeechEmitter>> mSpeechEmitterPool;
    KQAudioController* mCommandController = nullptr;
    KQArray<IVokSimController*> mSquadObjects;
    KQArray<KQAudioController*> mSquadControllers;
    KQArray<KorrinIncapEvent*> mIncapEvents;
    KQMap<KQString, std::int32_t> mSpotTypes;
    KQMap<KQString, std::int32_t> mNamedCues;
    CueMatrixEntry mSquadCues[kSquadRows][kSquadCueTypes];
    CueMatrixEntry mEnemyCues[kEnemySets][kEnemyCueTypes];
    CueMatrixEntry mDialogueCues[kDialogueRows][kDialogueRows][kDialogueTypes];
};
