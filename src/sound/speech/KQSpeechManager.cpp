/*
 * Runs spoken lines from request to playback. A request is looked up as a cue, and the cue's
 * channel decides the path: command lines go to an emitter from the sound manager, while the
 * others take a pooled speech emitter and hand it to the speaker's controller, which may refuse by
 * priority. Initialize must come first, since it makes the pool, the list and the cue tables.
 * Update then drives everything timed: emitters, incapacitation trackers, radio clicks, chatter
 * and banter. Chatter and banter share the noise reported through AddCombatNoise, but each keeps
 * its own sum and clock.
 */
#include "sound/speech/KQSpeechManager.h"

#include <limits>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sound/SpeechDistances.h"
#include "sound/VokSoundMgr.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "sound/controllers/KorrinIncapEvent.h"
#include "sound/emitters/AudioEmitterList.h"
#include "sound/emitters/SpeechEmitter.h"
#include "sound/heap/KQAudioHeapManager.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr std::int32_t kEmittersPerBlock = 40;
constexpr std::int32_t kEmitterBlocks = 2;
constexpr std::uint32_t kSpeechListSize = 50;
constexpr float kChatterPeriod = 10.0f;
constexpr float kChatterNoise = 20.0f;
constexpr float kBanterNoise = 5.0f;
// Compared with a squared distance, so the range is 40 units and no root is taken.
constexpr float kBanterRangeSquared = 1600.0f;
constexpr float kFirstBanter = 3.0f;
constexpr std::int32_t kFirstClick = 35;
constexpr std::int32_t kLastClick = 43;
constexpr std::int16_t kCommandVolume = -300;
constexpr std::uint32_t kFlatPlayFlags = 1;
constexpr std::uint32_t kOwnPlayFlags = 0x20;
// The enemy's banter: the opening line, then the reply.
constexpr std::int32_t kBanterOpening = 16;
constexpr std::int32_t kBanterReply = 14;
// The enemies' company allegiance.
constexpr std::uint8_t kEnemyCompany = 1;

// Without a state manager the answer is false, which silences the squad's cues and dialogue.
bool InSinglePlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InSinglePlayerMode();
}

// Without a simulation the answer is false, so Update then does nothing at all.
bool ObjectUpdatesActive() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    return sim && sim->AreObjectUpdatesActive();
}

}  // namespace

// Pool and emitter list stay null until Initialize, which is why the other methods test them
// first.
KQSpeechManager::KQSpeechManager(VokSoundMgr* sound, KQRandom& random) : mSound(sound), mRandom(random) {
    ClearRadioTimers();
    RegisterMessageHandlers();
}

// Handlers go first so that no message reaches a manager whose squad is already cleared.
KQSpeechManager::~KQSpeechManager() {
    UnregisterMessageHandlers();
    ClearSquad();
    // The list hands its emitters back to the pool, which then goes.
    if (mSpeechEmitters) mSpeechEmitters->ReleaseAll();
    // Reset by hand because members die in reverse order of declaration, which would destroy the
    // pool before the list.
    mSpeechEmitters.reset();
    mSpeechEmitterPool.reset();
}

// Can be called again: pool, list and tables are made only when absent, while squad, timers and
// clocks start over on each call.
void KQSpeechManager::Initialize() {
    if (!mSpeechEmitterPool)
        mSpeechEmitterPool = std::make_unique<KQMemoryPool<SpeechEmitter>>(kEmittersPerBlock, kEmitterBlocks,
                                                                           kEmitterBlocks, "Speech_Ems");
    if (!mSpeechEmitters) mSpeechEmitters = std::make_unique<AudioEmitterList>(kSpeechListSize);
    Reset();
    mAudioControllerMgr = mSound ? &mSound->GetAudioControllerMgr() : nullptr;
    KQASSERT(mAudioControllerMgr);
    if (mNamedCues.GetCount() == 0) BuildCueTables();
}

// The trackers are owned here and deleted; the soldiers and controllers are only borrowed, so
// their arrays are just emptied.
void KQSpeechManager::ClearSquad() {
    mSquadObjects.RemoveAll();
    mSquadControllers.RemoveAll();
    for (std::uint32_t i = 0; i < mIncapEvents.Size(); ++i) delete mIncapEvents[i];
    mIncapEvents.RemoveAll();
    mCommandController = nullptr;
}

// Leaves the squad empty on purpose: the next single-player Update sees no controllers and builds
// the list again.
void KQSpeechManager::Reset() {
    ClearSquad();
    ClearRadioTimers();
    ResetCombatChatter();
    ResetEnemyBanter(kFirstBanter);
}

void KQSpeechManager::ClearRadioTimers() {
    // The free mark is itself a timer value, so a running timer must stay below 1024 seconds or it
    // would count as free.
    for (float& timer : mRadioTimers) timer = kRadioTimerFree;
}

void KQSpeechManager::ResetCombatChatter() {
    mCombatNoise = 0.0f;
    mChatterClock = 0.0f;
}

void KQSpeechManager::ResetEnemyBanter(float interval) {
    mBanterNoise = 0.0f;
    mBanterInterval = interval;
    mBanterClock = 0.0f;
}

// Time stands still for speech while object updates are off or the game has ended. Emitters are
// updated in every mode, the squad's part only in single player.
void KQSpeechManager::Update() {
    if (!ObjectUpdatesActive() || (mSound && mSound->IsGameEnded())) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    const float dt = clock ? clock->GetFrameTime() : 0.0f;
    if (mSpeechEmitters) mSpeechEmitters->UpdateAll(dt);
    if (!InSinglePlayer()) return;
    // Tried again on each update until a member is found, so allies whose controllers appear late
    // are still picked up.
    if (mSquadControllers.Size() == 0) BuildSquadList();
    UpdateRadioTimers(dt);
    for (std::uint32_t i = 0; i < mIncapEvents.Size(); ++i) mIncapEvents[i]->Update(dt);
    UpdateCombatChatter(dt);
    UpdateEnemyBanter(dt);
}

void KQSpeechManager::RefreshPropagation() {
    if (mSpeechEmitters) mSpeechEmitters->RefreshPropagation(true);
}

void KQSpeechManager::SetSuspended(bool suspended) {
    const std::uint8_t flag = suspended ? 1 : 0;
    // A repeated call with the same state stops here, so the emitters are paused or resumed once
    // per change.
    if (flag == mSuspended) return;
    mSuspended = flag;
    if (mSpeechEmitters) mSpeechEmitters->SetPaused(suspended);
}

// --- The squad

void KQSpeechManager::BuildSquadList() {
    if (!InSinglePlayer()) return;
    mSquadObjects.RemoveAll();
    mSquadControllers.RemoveAll();
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (!sim) {
        KQASSERT(false);
        return;
    }
    IVokSimController* head = sim->GetControllerListHead();
    if (!head) return;
    IVokSimController* end = sim->GetControllerListEnd();
    // The walk starts after the head and stops before the end node, so neither is treated as a
    // soldier.
    for (IVokSimController* object = head->GetNextController(); object && object != end;
         object = object->GetNextController()) {
        if (!object->IsSimHuman()) continue;
        const ISimHuman* human = object->GetSimHumanInterfaceConst();
        if (!human || !human->IsPlayerAlly()) continue;
        KQAudioController* controller = Find(static_cast<std::int32_t>(object->GetGameObjectID()));
        if (controller) AddSquadMember(object, controller);
    }
}

// The two squad arrays grow together, so one index means the same soldier in both.
void KQSpeechManager::AddSquadMember(IVokSimController* object, KQAudioController* controller) {
    if (!controller) return;
    const std::int32_t voiceSet = controller->GetVoiceSet();
    // The command voice is kept out of the arrays, so ChooseSpeaker can't pick it and it gets no
    // tracker.
    if (voiceSet == kCommandVoiceSet) {
        mCommandController = controller;
        return;
    }
    mSquadObjects.Add(object);
    mSquadControllers.Add(controller);
    auto* tracker = new KorrinIncapEvent();
    tracker->Begin(controller, this, &mRandom);
    mIncapEvents.Add(tracker);
    // Speech banks are numbered three above the voice sets: voice set 4 enables bank 7.
    if (KQAudioHeapManager* heap = mSound ? mSound->GetAudioHeapMgr() : nullptr) heap->EnableSpeechBank(voiceSet + 3);
}

KQAudioController* KQSpeechManager::ChooseSpeaker(const KQAudioController* excluded, std::int32_t priority) const {
    KQAudioController* best = nullptr;
    float bestTime = std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < mSquadControllers.Size(); ++i) {
        KQAudioController* controller = mSquadControllers[i];
        // A null excluded rules out nobody. Members who refuse the priority are passed over, so
        // the result may be null even with a full squad.
        if (controller == excluded || !controller->CanSpeak(priority)) continue;
        const float time = controller->GetLastSpeechTime();
        // Strictly less keeps the earlier member on a tie: times 12, 5, 5 pick the second.
        if (time < bestTime) {
            bestTime = time;
            best = controller;
        }
    }
    return best;
}

KQAudioController* KQSpeechManager::Find(std::int32_t gameObjectID) const {
    // Negative ids mean no object and are turned away before the lookup.
    if (!mAudioControllerMgr || gameObjectID < 0) return nullptr;
    return mAudioControllerMgr->FindController(gameObjectID, KQAudioControllerMgr::kNoKind);
}

// --- Playing

SpeechEmitter* KQSpeechManager::NewSpeechEmitter() {
    SpeechEmitter* emitter = mSpeechEmitterPool ? mSpeechEmitterPool->Allocate() : nullptr;
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    // Used without a null test: Initialize makes the list along with the pool, and an emitter in
    // hand proves the pool exists.
    mSpeechEmitters->Add(emitter);
    emitter->Reset();
    return emitter;
}

bool KQSpeechManager::RemoveSpeechEmitter(Emitter* emitter) {
    return emitter && mSpeechEmitters && mSpeechEmitters->Remove(emitter);
}

bool KQSpeechManager::IsSpeechEmitterListed(const Emitter* emitter) const {
    return emitter && mSpeechEmitters && mSpeechEmitters->Contains(emitter);
}

void KQSpeechManager::FreeSpeechEmitter(Emitter* emitter) {
    // The kind is checked before the cast below, as only speech emitters may go back to this pool.
    if (!emitter || !mSpeechEmitterPool || !emitter->IsSpeechEmitter()) return;
    mSpeechEmitterPool->Free(static_cast<SpeechEmitter*>(emitter));
}

void KQSpeechManager::PlayCueOnController(KQAudioController* controller, std::int32_t soundID, std::int32_t priority,
                                          std::int32_t channel, float delay) {
    // Asked before an emitter is taken, so a refused line uses up nothing from the pool.
    if (!controller || !controller->CanSpeak(priority)) return;
    SpeechEmitter* emitter = NewSpeechEmitter();
    if (!emitter) return;
    EmitterParams params(soundID, channel == kSpeechChannel_Own);
    params.mWantsWaveData = channel == kSpeechChannel_Radio ? 1 : 0;
    // Stays null for the own channel, which passes no distances to Setup and sets its own play
    // flags instead.
    const SoundDistances* distances = nullptr;
    if (channel == kSpeechChannel_Radio) distances = &kRadioDistances;
    if (channel == kSpeechChannel_Voice) distances = &kVoiceDistances;
    if (channel == kSpeechChannel_Own) params.mFlags = kOwnPlayFlags;
    emitter->Setup(params, distances);
    emitter->SetRadio(channel == kSpeechChannel_Radio);
    emitter->SetCueKind(priority);
    emitter->SetOwnerObjectID(controller->GetGameObjectID());
    controller->Speak(emitter, delay);
    // The timer runs out at nine tenths of the line, so the click comes in just before its end: 2
    // seconds with a delay of 0.5 give 2.3.
    if (channel == kSpeechChannel_Radio && mSound) AddRadioTimer(mSound->GetSoundDuration(soundID) * 0.9f + delay);
}

// Needs no speaker and asks no CanSpeak, so a command line plays whatever the soldiers are saying.
// Its emitter comes from the sound manager, not from the speech pool.
void KQSpeechManager::PlayCommandCue(std::int32_t soundID, float delay) {
    Emitter* emitter = mSound ? mSound->GetEmitter(soundID) : nullptr;
    if (!emitter) {
        KQASSERT(false);
        return;
    }
    EmitterParams params(soundID, true);
    params.mVoiceType = 0;
    params.mFlags = kFlatPlayFlags;
    params.mPropagationFlags = 0;
    emitter->Setup(params);
    emitter->SetNoHeadroom(true);
    emitter->SetVolume(kCommandVolume, false);
    emitter->Play(false, delay);
}

void KQSpeechManager::SpeakCue(KQAudioController* speaker, const SpeechCue& cue, float delay) {
    // An empty cell is an ordinary result, so it ends quietly without an assertion.
    if (cue.mSoundID == -1) return;
    if (cue.mChannel == kSpeechChannel_Command) {
        PlayCommandCue(cue.mSoundID, 0.0f);
        return;
    }
    // Any channel outside 1 to 3 is dropped here, command having been dealt with above.
    if (cue.mChannel >= kSpeechChannel_Radio && cue.mChannel <= kSpeechChannel_Own)
        PlayCueOnController(speaker, cue.mSoundID, cue.mPriority, cue.mChannel, delay);
}

void KQSpeechManager::SpeakSquadCue(KQAudioController* controller, std::int32_t cueType, float delay) {
    if (!controller || !InSinglePlayer()) return;
    SpeakCue(controller, GetSquadCue(controller->GetVoiceSet(), cueType), delay);
}

void KQSpeechManager::SpeakDialogue(KQAudioController* speaker, KQAudioController* subject, std::int32_t type,
                                    float delay) {
    if (!InSinglePlayer()) return;
    // The subject is excluded so that he isn't chosen to speak the line about himself.
    if (!speaker) speaker = ChooseSpeaker(subject, 3);
    if (!speaker) return;
    if (speaker->GetVoiceSet() == 25) {
        KQASSERT(false);
        return;
    }
    if (!subject) {
        KQASSERT(false);
        return;
    }
    const SpeechCue cue = GetDialogueCue(speaker->GetVoiceSet(), subject->GetVoiceSet(), type);
    if (cue.mSoundID == -1) return;
    if (cue.mChannel == kSpeechChannel_Command) PlayCommandCue(cue.mSoundID, delay);
    else PlayCueOnController(speaker, cue.mSoundID, cue.mPriority, cue.mChannel, delay);
}

// Only a kill by a listed squad member counts; his controller is told the victim's object id, or
// -1 when there is no victim controller.
void KQSpeechManager::OnHumanKilled(bool friendlyFire, std::int32_t killerID, KQAudioController* victim) {
    if (!ObjectUpdatesActive() || !InSinglePlayer() || friendlyFire) return;
    for (std::uint32_t i = 0; i < mSquadControllers.Size(); ++i) {
        if (mSquadControllers[i]->GetGameObjectID() == killerID) {
            mSquadControllers[i]->NotifyCombatEvent(victim ? victim->GetGameObjectID() : -1);
            return;
        }
    }
}

// --- Radio clicks, chatter and banter

void KQSpeechManager::AddRadioTimer(float seconds) {
    // Takes the first free slot. With all twelve running the assertion fires and the line gets no
    // click.
    for (float& timer : mRadioTimers) {
        if (timer == kRadioTimerFree) {
            timer = seconds;
            return;
        }
    }
    KQASSERT(false);
}

// Steps the click down with the mix, each bound belonging to the quieter step: -35 gives -1200,
// -34 gives -1000, and anything above -20 gives 0.
std::int16_t KQSpeechManager::ClickVolume(std::int16_t level) {
    if (level <= -40) return -1600;
    if (level <= -35) return -1200;
    if (level <= -30) return -1000;
    if (level <= -25) return -800;
    if (level <= -20) return -400;
    return 0;
}

void KQSpeechManager::UpdateRadioTimers(float dt) {
    for (float& timer : mRadioTimers) {
        if (timer >= kRadioTimerFree) continue;
        timer -= dt;
        if (timer > 0.0f) continue;
        // Freed before the click is tried, so a click that can't play isn't attempted again next
        // frame.
        timer = kRadioTimerFree;
        // Drawn before the sound is checked, so the random stream moves on the same way with or
        // without the wave banks.
        const std::int32_t click = mRandom.IntRange(kFirstClick, kLastClick);
        const std::int16_t volume = ClickVolume(mSound ? mSound->GetOutputLevel() : 0);
        // Data without the wave banks has no click to play.
        if (!mSound || mSound->GetSoundDuration(click) <= 0.0f) continue;
        Emitter* emitter = mSound->GetEmitter(click);
        if (!emitter) return;
        EmitterParams params(click, true);
        params.mFlags = kFlatPlayFlags;
        emitter->Setup(params);
        emitter->SetNoHeadroom(true);
        emitter->SetVolume(volume, false);
        emitter->Play(false, 0.0f);
    }
}

// The bounds are the squares of 75, 25 and 50: a shot 60 away gives 3600 and weighs 0.5.
float KQSpeechManager::CombatNoiseWeight(float d2) {
    if (d2 > 5625.0f) return 0.0f;
    if (d2 <= 625.0f) return 2.0f;
    if (d2 <= 2500.0f) return 1.0f;
    return 0.5f;
}

void KQSpeechManager::AddCombatNoise(const KQVector3& a, const KQVector3& b) {
    const float weight = CombatNoiseWeight((a - b).LengthSquared());
    // Added to both sums, because chatter and banter clear theirs at different times.
    mCombatNoise += weight;
    mBanterNoise += weight;
}

void KQSpeechManager::UpdateCombatChatter(float dt) {
    mChatterClock += dt;
    if (mChatterClock < kChatterPeriod) return;
    // Ten close shots weigh exactly 20 and aren't enough. Eleven make 22, a chance of 44, so a
    // roll up to 44 speaks.
    if (mCombatNoise > kChatterNoise) {
        const float chance = mCombatNoise * 2.0f;
        const std::int32_t roll = mRandom.IntRange(1, 101);
        if (chance >= static_cast<float>(roll)) {
            if (KQAudioController* speaker = ChooseSpeaker(nullptr, 0))
                SpeakCue(speaker, GetSquadCue(speaker->GetVoiceSet(), kCue_Chatter), 0.0f);
        }
    }
    // Runs whether or not anyone spoke, so noise from one ten-second window never counts in the
    // next.
    ResetCombatChatter();
}

void KQSpeechManager::UpdateEnemyBanter(float dt) {
    if (!InSinglePlayer()) return;
    mBanterClock += dt;
    if (mBanterClock < mBanterInterval) return;
    // A quiet interval skips the search through the controllers and goes straight to the reset
    // with a new interval.
    if (mBanterNoise > kBanterNoise) {
        const KQVector3 listener = mSound ? mSound->GetListenerPosition(VokSoundMgr::kCurrentListener)
                                          : KQVector3(0.0f, 0.0f, 0.0f);
        IVokSimulationMgr* sim = IVokSimulationMgr::Get();
        if (!sim) {
            KQASSERT(false);
            return;
        }
        // At most a few enemies are near; the rest are counted and not kept.
        constexpr std::uint32_t kMaxNear = 32;
        IVokSimController* near[kMaxNear];
        std::uint32_t n = 0;
        IVokSimController* head = sim->GetControllerListHead();
        IVokSimController* end = sim->GetControllerListEnd();
        for (IVokSimController* object = head ? head->GetNextController() : nullptr; object && object != end && n < kMaxNear;
             object = object->GetNextController()) {
            // The dead and the incapacitated are left out, so the line goes to an enemy still able
            // to fight.
            if (!object->IsSimHuman() || object->IsDead()) continue;
            const ISimHuman* human = object->GetSimHumanInterfaceConst();
            if (!human || human->GetCompanyAllegiance() != kEnemyCompany || human->IsIncapacitated()) continue;
            if ((object->GetViewPosition() - listener).LengthSquared() >= kBanterRangeSquared) continue;
            // The loop condition stops the walk at 32 entries, which keeps this write inside the
            // array.
            near[n++] = object;
        }
        if (n > 0) {
            const auto count = static_cast<std::int32_t>(n);
            const std::int32_t i = mRandom.IntRange(0, count - 1);
            std::int32_t j = mRandom.IntRange(0, count - 1);
            // Moves the reply to the next enemy, wrapping at the end: with three near and both
            // draws 2, j becomes 0. With a single enemy it stays 0 and he gets both lines.
            if (j == i) j = (i + 1) % count;
            const float firstDelay = mRandom.FloatRange(0.5f, 1.25f);
            KQAudioController* first = Find(static_cast<std::int32_t>(near[i]->GetGameObjectID()));
            if (first && first->CanSpeak(0)) {
                const SpeechCue cue = GetEnemyCue(kBanterOpening);
                if (cue.mSoundID != -1) PlayVoiceCueOn(first, cue.mSoundID, firstDelay, cue.mPriority);
            }
            // Drawn even if the opening wasn't spoken; the reply doesn't depend on it.
            const float secondDelay = mRandom.FloatRange(1.0f, 1.75f);
            KQAudioController* second = Find(static_cast<std::int32_t>(near[j]->GetGameObjectID()));
            if (second && second->CanSpeak(0)) {
                const SpeechCue cue = GetEnemyCue(kBanterReply);
                if (cue.mSoundID != -1) PlayVoiceCueOn(second, cue.mSoundID, secondDelay, cue.mPriority);
            }
        }
    }
    // Each round draws a new wait of 3.5 to 4.5 seconds, so the banter keeps no fixed beat; only
    // the first wait after a Reset is 3 seconds.
    ResetEnemyBanter(mRandom.FloatRange(3.5f, 4.5f));
}
