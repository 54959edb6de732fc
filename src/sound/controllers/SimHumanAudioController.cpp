/*
 * Turns a soldier's per-frame record into sounds by comparing it with the one kept from before and
 * playing whatever changed on a fixed set of emitter slots. UpdateHumanState refreshes position
 * and ground first, since the footstep and clamber choices further down depend on them. Update
 * then does the housekeeping: it hands finished emitters back, moves the waiting speech line up,
 * and lets the mix-in target go once no slot plays. Emitters and target are borrowed from the
 * sound manager and must go back through the Give methods. The weapon runs beside this in its own
 * object, while the speech lines and the kill cue share timing through mLastSpeechTime.
 */
#include "sound/controllers/SimHumanAudioController.h"

#include "core/debug/KQAssert.h"
#include "data/character/ActorData.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sound/SoundPropagation.h"
#include "sound/VokSoundMgr.h"
#include "sound/ambience/FootstepManager.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"
#include "sound/emitters/SpeechEmitter.h"

namespace {

constexpr std::uint32_t kMixinVoice = 2;
constexpr std::uint32_t kReverbSend = 0x04;
constexpr std::int32_t kProne = 2;
constexpr std::int16_t kFootstepVolume = -500;
constexpr std::int16_t kGearVolume = -1000;
// The local soldier's own gear and splashes are turned down further than those of others: gear
// gets -1000 against -400 here, water -500 against -100.
constexpr std::int16_t kRemoteGearVolume = -400;
constexpr std::int16_t kStanceVolume = -300;
constexpr std::int16_t kMotionVolume = -400;
constexpr std::int16_t kWaterVolume = -500;
constexpr std::int16_t kRemoteWaterVolume = -100;
constexpr std::int16_t kBrassVolume = -200;
constexpr std::uint32_t kBrassFlags = 0x100;
constexpr std::uint32_t kBrassPropagation = 8;
constexpr float kBrassDelay = 0.8f;
constexpr float kProneBrassDelay = 0.4f;
constexpr float kSpeechFade = 0.3f;

// What every soldier's controller shares: the footsteps' distances and squared range, read
// from the sound manager at the first reset that finds one.
struct FootstepData {
    // Stays false until the distances are found, so every later reset tries again. While it is
    // false the squared range reads as 0.
    bool mLoaded = false;
    // True until a reset has found a sound manager. It limits the missing-distances assertion to
    // that one reset, although the lookup itself is repeated.
    bool mFirst = true;
    SoundDistances mDistances;
    float mRangeSquared = 0.0f;
};

// A function-local static: built on the first call and the same object for every controller, so no
// construction order among globals matters.
FootstepData& Shared() {
    static FootstepData data;
    return data;
}

// Rows are the old stance, columns the new one: from 0 to 2 gives 473, from 2 back to 0 gives 471.
// A -1, as from 2 to 3, plays nothing because PlayOnSlot turns negative ids away.
const std::int32_t kStanceSounds[4][4] = {
    {-1, 473, 473, 473},
    {460, -1, 459, 460},
    {471, 471, -1, -1},
    {471, 471, 471, 471},
};

// True only on the frame a flag goes from false to true, so a flag held for many frames starts its
// sound once.
bool Rose(bool before, bool now) { return now && !before; }

// Nothing but the place differs and no footfall or pulse comes: the frame plays nothing (most
// frames of a walk). Compared without branches.
bool OnlyMoved(const HumanSoundRecord& a, const HumanSoundRecord& b) {
    // XOR leaves zero only for equal values, and OR gathers every difference into one word. Going
    // from speedClass 1 to 2 leaves 3, so the frame is handled. A record field that is to trigger
    // a sound must be listed here, or its change is skipped whenever nothing else differs.
    const int words = (a.stance ^ b.stance) | (a.speedClass ^ b.speedClass) | (a.clamberClass ^ b.clamberClass) |
                      (a.groundSurface ^ b.groundSurface) | (a.groundCoverHeightClass ^ b.groundCoverHeightClass) |
                      (a.groundCoverDensityClass ^ b.groundCoverDensityClass) | (a.throwStrength ^ b.throwStrength);
    // Footfalls and foliage count by being set, not by changing: two frames in a row with a foot
    // down are two steps, and a foliage pulse must be able to start again while he stays inside.
    // The old record's footfalls count too, so the frame after a step still runs and clears them.
    const int flags = (a.rootFlag80000 ^ b.rootFlag80000) | (a.clambering ^ b.clambering) |
                      (a.rootFlag40000 ^ b.rootFlag40000) | (a.stanceRestricted ^ b.stanceRestricted) |
                      (a.changingStance ^ b.changingStance) | (a.rootFlag10000 ^ b.rootFlag10000) |
                      (a.dismounting ^ b.dismounting) | (a.changingInventory ^ b.changingInventory) |
                      (a.itemChangeDone ^ b.itemChangeDone) | (a.reloading ^ b.reloading) | (a.reloadTag ^ b.reloadTag) |
                      (a.incapacitatedAndStill ^ b.incapacitatedAndStill) | b.leftFootDown | b.rightFootDown |
                      b.inFoliage | a.leftFootDown | a.rightFootDown;
    return (words | flags) == 0;
}

}  // namespace

// Reset runs after the member initialisers, so the pointers it tests are already null and the Give
// methods have nothing to release.
SimHumanAudioController::SimHumanAudioController() { Reset(); }

// Slots go before the target because a remote soldier's emitters were pointed at that target's
// voice. Whatever is still held goes back to the sound manager here.
SimHumanAudioController::~SimHumanAudioController() {
    mWeapon.ForceStop();
    StopSlots();
    GiveTarget();
    GiveSpeech(1);
    GiveSpeech(0);
}

// With 0 as the answer before loading, the strict comparison in IsAudible fails for everyone but
// the local player.
float SimHumanAudioController::GetFootstepRangeSquared() { return Shared().mLoaded ? Shared().mRangeSquared : 0.0f; }

// Without a clock time stands at 0, so differences between two readings are 0 as well and the kill
// cue's waiting times never pass.
float SimHumanAudioController::Now() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

std::int32_t SimHumanAudioController::FootstepType(const HumanSoundRecord& record) {
    // The record's stance-restricted flag is the water of the navigation mesh under him.
    if (record.stanceRestricted) return kWaterFootsteps;
    // Both classes must be at least 2: density 2 with height 1 still sounds like the bare surface.
    // Water is tested before this, so it wins over plants.
    if (record.groundCoverDensityClass > 1 && record.groundCoverHeightClass > 1) return kVegetationFootsteps;
    return FootstepManager::FootstepTypeOfSurface(static_cast<std::uint32_t>(record.groundSurface));
}

std::int32_t SimHumanAudioController::StanceSound(std::int32_t from, std::int32_t to) {
    // The bounds check guards the table index. An unknown stance gives -1, which is silent.
    if (from < 0 || from > 3 || to < 0 || to > 3) return -1;
    return kStanceSounds[from][to];
}

// Water overrides the ground's impact class and draws from the same sounds as class 4. Class 2 on
// dry ground, for instance, draws from 149 to 153.
std::int32_t SimHumanAudioController::BrassSound(bool inWater, std::int32_t impactClass, KQRandom& random) {
    if (inWater) return random.IntRange(159, 164);
    switch (impactClass) {
        case 0: return random.IntRange(139, 143);
        case 1: return random.IntRange(144, 148);
        case 2: return random.IntRange(149, 153);
        case 3: return random.IntRange(154, 158);
        case 4: return random.IntRange(159, 164);
        case 5: return random.IntRange(165, 169);
        default: KQASSERT(false); return -1;
    }
}

void SimHumanAudioController::AttachTo(IVokSimController* object) {
    // A second attach, a null object or anything but a soldier asserts and leaves the controller
    // as it was.
    if (mAttachedObject || !object || !object->IsSimHuman()) {
        KQASSERT(false);
        return;
    }
    mAttachedObject = object;
    mVoiceSet = VoiceOf(object);
    // Read once here. It decides for all later sounds between direct play and the mix-in target,
    // and whether StopFiring drops brass.
    mLocal = object->IsLocalPlayerControlled() ? 1 : 0;
    mWeapon.SetOwnerObjectID(GetGameObjectID());
}

void SimHumanAudioController::Shutdown() {
    mWeapon.ForceStop();
    Reset();
    mDone = 1;
}

// Returns the controller to its unattached state, also from the constructor and Shutdown. The
// shared footstep data is loaded on the way if a sound manager exists, and it outlives the reset.
void SimHumanAudioController::Reset() {
    FootstepData& shared = Shared();
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!shared.mLoaded && sound) {
        const SoundDistances* distances = sound->FindSoundDistances(kFootstepDistancesSound);
        if (distances) {
            shared.mDistances = *distances;
            // Squared once so that IsAudible can compare squared lengths without a root: a maximum
            // distance of 30 is kept as 900.
            shared.mRangeSquared = distances->mMaxDistance * distances->mMaxDistance;
            shared.mLoaded = true;
        } else if (shared.mFirst) {
            KQASSERT(false);
        }
        if (shared.mFirst) mStepCounter = sound->GetRandom().IntRange(0, 13);
        shared.mFirst = false;
    }
    KQAudioController::Reset();
    mWeapon.ForceStop();
    mWeapon.SetOwnerObjectID(-1);
    // Clearing the record and its count together makes the next living record a starting point
    // again, not a set of changes.
    mLastRecord = HumanSoundRecord{};
    mRecordCount = 0;
    GiveSpeech(1);
    GiveSpeech(0);
    // The slots are emptied before the target they play through is given back.
    StopSlots();
    GiveTarget();
    mVoiceSet = kNoVoiceSet;
    // Negative means no line has been spoken yet, and NotifyCombatEvent then skips its wait after
    // speech.
    mLastSpeechTime = -1.0f;
    mLocal = 0;
    mSoundPosition.Set(0.0f, 0.0f, 0.0f);
    mFootstepType = 0;
    mKillCount = 0;
    mKillThreshold = sound ? sound->GetRandom().IntRange(1, 2) : 1;
    // The kill cue's clock starts at the reset, so kills in the first 0.75 seconds after it bring
    // no cue.
    mLastKillCueTime = Now();
    mLastKillCue = -1;
    mKillerID = kNoKiller;
    mKilled = false;
    mKilledByTeammate = false;
}

void SimHumanAudioController::StopAll() { KQASSERT(false); }

void SimHumanAudioController::SetPaused(bool pause) {
    mPaused = pause ? 1 : 0;
    mWeapon.SetPaused(pause);
}

void SimHumanAudioController::RefreshSpatial() {
    if (mTarget) mTarget->Update();
}

// --- Slots and the mix-in target

bool SimHumanAudioController::IsSlotPlaying(std::uint32_t slot) const {
    // A held emitter that has finished counts as not playing, although it keeps its slot until
    // Update gives it back.
    return mSlots[slot] != nullptr && mSlots[slot]->IsActive();
}

// The pointer is cleared even when the sound manager is gone, so a slot never keeps an emitter
// that was released.
void SimHumanAudioController::GiveSlot(std::uint32_t slot) {
    if (!mSlots[slot]) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(mSlots[slot]);
    mSlots[slot] = nullptr;
}

void SimHumanAudioController::StopSlots() {
    for (std::uint32_t slot = 0; slot < kNumSlots; ++slot) GiveSlot(slot);
}

// Makes the target on the first remote sound and reuses it while any slot plays. The footstep
// distances set its range, so they must be loaded by then; IsAudible sees to that in the frame's
// path, as a range of 0 lets no remote soldier through.
bool SimHumanAudioController::MakeTarget() {
    if (mTarget) return true;
    FootstepData& shared = Shared();
    KQASSERT(shared.mLoaded && "mFootstepData");
    VokSoundMgr* sound = VokSoundMgr::Get();
    mTarget = sound ? sound->AcquireMixinTarget() : nullptr;
    if (!mTarget) {
        KQASSERT(false);
        return false;
    }
    mTarget->AcquireMixinVoice();
    mTarget->GetSource().mFlags = SoundPropagationParms::kFlag_TakeI3DL2;
    mTarget->SetVolume(0);
    // Placed at once, since Update moves the target only on its next pass and the sound starts
    // before that.
    mTarget->SetPosition(mSoundPosition);
    SoundPropagationRange range = mTarget->GetSource().mRange;
    range.mMinimumDistance = shared.mDistances.mMinDistance;
    range.mMaximumDistance = shared.mDistances.mMaxDistance;
    mTarget->SetDistances(range);
    return true;
}

void SimHumanAudioController::GiveTarget() {
    if (!mTarget) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseMixinTarget(mTarget);
    mTarget = nullptr;
}

// Starts a sound on a slot, replacing the one there or, with ifFree, giving way to it. An emitter
// already in the slot is stopped and set up anew instead of being returned and fetched again.
// Local sounds use localVolume; remote ones use remoteVolume, which is 0 unless the caller passes
// one.
void SimHumanAudioController::PlayOnSlot(std::uint32_t slot, std::int32_t soundID, std::int16_t localVolume, bool ifFree,
                                         std::uint32_t start, std::uint32_t end, std::int16_t remoteVolume) {
    if (soundID < 0 || slot >= kNumSlots) return;
    // Tests for a held emitter, not a playing one: a finished sound still blocks an ifFree request
    // until Update empties the slot.
    if (ifFree && mSlots[slot]) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    Emitter* emitter = mSlots[slot];
    if (emitter) emitter->Stop();
    else emitter = sound->GetPersistentEmitter(soundID);
    if (!emitter) {
        KQASSERT(false);
        return;
    }
    mSlots[slot] = emitter;
    const bool local = mLocal != 0;
    EmitterParams params(soundID, local);
    params.SetOffsets(start, end);
    if (!local) {
        if (!MakeTarget()) {
            // Without a target a remote sound has nowhere to play, so the emitter just stored goes
            // back.
            GiveSlot(slot);
            return;
        }
        // The emitter feeds the target's voice, and position and range are handled there. The
        // params' own flags are cleared for that reason.
        params.mVoiceType = kMixinVoice;
        params.mFlags = 0;
        params.mPropagationFlags = 0;
        emitter->SetMixinTarget(mTarget->GetMixinVoice());
    }
    params.mFlags &= ~kReverbSend;
    emitter->SetOwnerObjectID(GetGameObjectID());
    emitter->Setup(params);
    emitter->SetPosition(mSoundPosition);
    emitter->SetVolume(local ? localVolume : remoteVolume, true);
    emitter->Play(false, 0.0f);
}

// --- The frame

bool SimHumanAudioController::IsAudible() const {
    if (mLocal) return true;
    const VokSoundMgr* sound = VokSoundMgr::Get();
    KQVector3 listener;
    if (!sound || !sound->GetNearestListenerPosition(mSoundPosition, listener)) return false;
    return (listener - mSoundPosition).LengthSquared() < GetFootstepRangeSquared();
}

// Relies on mFootstepType and the stance and speed class in mLastRecord, so UpdateHumanState must
// store those before it calls this.
void SimHumanAudioController::PlayFootstep(std::uint32_t slot) {
    const FootstepManager* steps = VokSoundMgr::Get() ? &VokSoundMgr::Get()->GetFootstepManager() : nullptr;
    if (!steps) return;
    const bool prone = mLastRecord.stance == kProne;
    const std::int32_t gait = mLastRecord.speedClass;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    const std::int32_t id = prone ? steps->GetCrawlStep(mFootstepType, gait, mStepCounter, start, end)
                                  : steps->GetStep(mFootstepType, gait, mStepCounter, start, end);
    if (id < 0) return;
    PlayOnSlot(slot, id, kFootstepVolume, false, start, end);
    // Crawling makes no gear rattle. For a man on his feet, gaits 1 and 3 draw from one group and
    // 2 from another; any other gait asserts and leaves the id at -1, which is silent.
    if (prone) return;
    KQRandom& random = VokSoundMgr::Get()->GetRandom();
    std::int32_t gear = -1;
    if (gait == 1 || gait == 3) gear = random.IntRange(18, 33);
    else if (gait == 2) gear = random.IntRange(0, 17);
    else KQASSERT(false);
    PlayOnSlot(kSlot_Gear, gear, kGearVolume, false, 0, 0, kRemoteGearVolume);
}

// Each block compares the new record with the old field and only then overwrites it; storing first
// would hide the change. Requests on a shared slot are settled by order and by ifFree: going from
// stance 0 to 2 puts 473 on the stance slot, so an item change finished in the same frame finds it
// taken and its 475 is dropped for good.
void SimHumanAudioController::UpdateHumanState(const HumanSoundRecord& record) {
    ++mRecordCount;
    HumanSoundRecord& last = mLastRecord;
    // The first record is where the soldier enters the world (his stance, the weapon he draws):
    // nothing has changed yet.
    if (mRecordCount == 1 && !record.dead) {
        last = record;
        mSoundPosition = record.location + KQVector3(0.0f, 0.0f, kSoundLift);
        mFootstepType = FootstepType(last);
        return;
    }
    // For a dead or inaudible soldier little more than this flag and his place is stored. The
    // other fields keep their older values and are compared again once he is alive and heard.
    last.dead = record.dead;
    if (record.dead) {
        StopSlots();
        return;
    }
    last.location = record.location;
    // Set before the audibility test, which measures from this point, half a unit above his
    // location.
    mSoundPosition = record.location + KQVector3(0.0f, 0.0f, kSoundLift);
    if (!IsAudible()) {
        StopSlots();
        return;
    }
    if (OnlyMoved(last, record)) return;
    if (record.stance != last.stance) PlayOnSlot(kSlot_Stance, StanceSound(last.stance, record.stance), kStanceVolume);
    last.stance = record.stance;
    last.speedClass = record.speedClass;
    // The footstep type is looked up again only when the ground under him changes.
    const bool groundChanged = record.groundSurface != last.groundSurface ||
                               record.groundCoverDensityClass != last.groundCoverDensityClass ||
                               record.groundCoverHeightClass != last.groundCoverHeightClass ||
                               record.stanceRestricted != last.stanceRestricted;
    last.groundSurface = record.groundSurface;
    last.groundCoverDensityClass = record.groundCoverDensityClass;
    last.groundCoverHeightClass = record.groundCoverHeightClass;
    if (record.stanceRestricted != last.stanceRestricted)
        PlayOnSlot(kSlot_Water, record.stanceRestricted ? 446 : 447, kWaterVolume, false, 0, 0, kRemoteWaterVolume);
    last.stanceRestricted = record.stanceRestricted;
    // Comes after the ground fields are stored, because FootstepType reads them from the last
    // record. That is also why groundChanged was worked out before them.
    if (groundChanged) mFootstepType = FootstepType(last);
    if (Rose(last.rootFlag40000, record.rootFlag40000) && !IsSlotPlaying(kSlot_Flag18))
        PlayOnSlot(kSlot_Flag18, 472, kMotionVolume);
    last.rootFlag40000 = record.rootFlag40000;
    last.inFoliage = record.inFoliage;
    // Repeats for as long as he moves through foliage with the flag set: each pulse starts when
    // the previous one has ended. IsSlotPlaying is used instead of ifFree so that a finished
    // emitter does not hold up the next.
    if (record.inFoliage && record.rootFlag80000 && !IsSlotPlaying(kSlot_Pulse) && VokSoundMgr::Get())
        PlayOnSlot(kSlot_Pulse, VokSoundMgr::Get()->GetRandom().IntRange(461, 466), kMotionVolume);
    last.clamberClass = record.clamberClass;
    if (Rose(last.clambering, record.clambering) && VokSoundMgr::Get()) {
        const std::int32_t id = VokSoundMgr::Get()->GetFootstepManager().GetClamberSound(mFootstepType, record.clamberClass);
        PlayOnSlot(kSlot_Crawl, id, kMotionVolume);
    }
    last.clambering = record.clambering;
    // The crawl starts its step count from 0. This shares its slot with the clamber sound and
    // replaces it if both rise in one frame.
    if (Rose(last.rootFlag80000, record.rootFlag80000) && record.stance == kProne) {
        mStepCounter = 0;
        PlayFootstep(kSlot_Crawl);
    }
    last.rootFlag80000 = record.rootFlag80000;
    if (record.leftFootDown) PlayFootstep(kSlot_LeftFoot);
    if (record.rightFootDown) PlayFootstep(kSlot_RightFoot);
    last.leftFootDown = record.leftFootDown;
    last.rightFootDown = record.rightFootDown;
    last.changingStance = record.changingStance;
    if (record.rootFlag10000 != last.rootFlag10000)
        PlayOnSlot(kSlot_Stance, record.rootFlag10000 ? 470 : 469, kMotionVolume, true);
    last.rootFlag10000 = record.rootFlag10000;
    // Not an ifFree request, so it cuts off any stance sound started earlier in this frame.
    if (record.dismounting != last.dismounting) PlayOnSlot(kSlot_Stance, record.dismounting ? 473 : 460, kMotionVolume);
    last.dismounting = record.dismounting;
    if (Rose(last.itemChangeDone, record.itemChangeDone)) PlayOnSlot(kSlot_Stance, 475, kMotionVolume, true);
    last.itemChangeDone = record.itemChangeDone;
    if (Rose(last.changingInventory, record.changingInventory)) PlayOnSlot(kSlot_Item, 474, kMotionVolume, true);
    last.changingInventory = record.changingInventory;
    // Fetched once for two moments: the reload's start plays it on the stance slot and the reload
    // tag on the item slot, so the second does not cut off the first.
    const std::int32_t reload = mWeapon.GetReloadSound();
    if (Rose(last.reloading, record.reloading)) PlayOnSlot(kSlot_Stance, reload, kMotionVolume, true);
    last.reloading = record.reloading;
    if (Rose(last.reloadTag, record.reloadTag)) PlayOnSlot(kSlot_Item, reload, kMotionVolume, true);
    last.reloadTag = record.reloadTag;
    if (record.throwStrength != last.throwStrength) {
        // Only the change to 0 or 1 is heard; any other strength gives -1 and stays silent.
        const std::int32_t id = record.throwStrength == 0 ? 467 : record.throwStrength == 1 ? 468 : -1;
        PlayOnSlot(kSlot_Stance, id, kMotionVolume, true);
    }
    last.throwStrength = record.throwStrength;
    last.incapacitatedAndStill = record.incapacitatedAndStill;
}

void SimHumanAudioController::Update(float) {
    if (mPaused) return;
    // The finished first line is released and the waiting one moves up, which keeps index 0 the
    // line that IsSpeaking and GetSpeechLevel look at.
    if (mSpeech[0] && !mSpeech[0]->IsActive()) {
        GiveSpeech(0);
        mSpeech[0] = mSpeech[1];
        mSpeech[1] = nullptr;
    }
    if (mSpeech[1] && !mSpeech[1]->IsActive()) GiveSpeech(1);
    // Lines follow the head each frame, as he may move while speaking.
    if (mAttachedObject) {
        const KQVector3 head = mAttachedObject->GetViewPosition();
        for (Emitter* speech : mSpeech)
            if (speech) speech->SetPosition(head);
    }
    bool playing = false;
    for (std::uint32_t slot = 0; slot < kNumSlots; ++slot) {
        if (!mSlots[slot]) continue;
        if (mSlots[slot]->IsActive()) playing = true;
        else GiveSlot(slot);
    }
    if (playing && mTarget) mTarget->SetPosition(mSoundPosition);
    else if (!playing) GiveTarget();
    if (mAttachedObject) mWeapon.SetPosition(mAttachedObject->GetMuzzlePoint(0));
    mWeapon.Update();
}

// --- The weapon and the brass

void SimHumanAudioController::StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer,
                                          std::uint32_t item) {
    mWeapon.Start(option, point, localPlayer, item);
}

// Brass must be played before the weapon stops, as IsFiring and IsLooping are asked of it. A
// looping weapon drops one case at once and one after the delay, any other weapon just the delayed
// one: 0.8 standing, 0.4 prone.
void SimHumanAudioController::StopFiring(std::uint32_t) {
    if (mLocal && mWeapon.IsFiring()) {
        if (mWeapon.IsLooping()) PlayBrass(0.0f);
        PlayBrass(mLastRecord.stance == kProne ? kProneBrassDelay : kBrassDelay);
    }
    mWeapon.Stop();
}

// Holds until the next update: the next record sets the sound position again, and Update moves an
// attached soldier's weapon to the muzzle.
void SimHumanAudioController::SetPosition(const KQVector3& point) {
    mSoundPosition = point;
    mWeapon.SetPosition(point);
}

void SimHumanAudioController::PlayBrass(float delay) {
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const std::int32_t impactClass =
        display ? display->GetSurfacePropertyValue(static_cast<std::uint32_t>(mLastRecord.groundSurface)) : 0;
    const std::int32_t id = BrassSound(mLastRecord.stanceRestricted, impactClass, sound->GetRandom());
    if (id < 0) return;
    const KQVector3 f = mAttachedObject ? mAttachedObject->GetFacingDirection() : KQVector3(1.0f, 0.0f, 0.0f);
    // The facing turned a quarter in the ground plane. Facing (1, 0, 0) gives (0, -1, 0), so the
    // brass lands at his location plus (0.5, -0.75, 0).
    const KQVector3 r(f.y, -f.x, 0.0f);
    const KQVector3 place = mLastRecord.location + f * 0.5f + r * 0.75f;
    // Kept in no slot, so StopSlots does not cut the brass off and it can sound after its delay
    // whatever the soldier does next.
    Emitter* emitter = sound->GetEmitter(id);
    if (!emitter) return;
    emitter->SetOwnerObjectID(GetGameObjectID());
    emitter->Setup(EmitterParams(id, 0, kBrassFlags, kBrassPropagation, 0, 0));
    emitter->SetPosition(place);
    emitter->SetVolume(kBrassVolume, true);
    emitter->Play(false, delay);
}

void SimHumanAudioController::OnKilled(bool byTeammate, std::int32_t attackerID) {
    // The first report stands until Reset clears it. The fields are filled before the speech
    // manager is handed this controller, so it can read them.
    if (mKilled) return;
    mKilled = true;
    mKilledByTeammate = byTeammate;
    mKillerID = attackerID;
    // The squad's killer may call out the kill.
    if (VokSoundMgr* sound = VokSoundMgr::Get(); sound && sound->GetSpeechManager())
        sound->GetSpeechManager()->OnHumanKilled(byTeammate, attackerID, this);
}

// --- Speech

std::int32_t SimHumanAudioController::VoiceOf(const IVokSimController* object) {
    const ISimHuman* human = object ? object->GetSimHumanInterfaceConst() : nullptr;
    const ActorData* actor = human ? human->GetActorDataConst() : nullptr;
    // A voice number at or above kNoVoiceSet counts as none, as do a missing soldier and missing
    // actor data.
    if (!actor || actor->GetVoice() >= static_cast<std::uint32_t>(kNoVoiceSet)) return kNoVoiceSet;
    return static_cast<std::int32_t>(actor->GetVoice());
}

std::int32_t SimHumanAudioController::GetVoiceSet() const {
    // A soldier attached before his character was read takes its voice when asked.
    return mVoiceSet != kNoVoiceSet ? mVoiceSet : VoiceOf(mAttachedObject);
}

void SimHumanAudioController::GiveSpeech(std::uint32_t index) {
    if (!mSpeech[index]) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(mSpeech[index]);
    mSpeech[index] = nullptr;
}

// Takes charge of the emitter, which is later released through GiveSpeech. If the first place is
// held, the new line takes the second and drops whatever was there; the line in first place is
// left alone.
void SimHumanAudioController::Speak(Emitter* emitter, float delay) {
    if (!emitter) return;
    mLastSpeechTime = Now();
    if (mSpeech[0]) {
        GiveSpeech(1);
        mSpeech[1] = emitter;
    } else {
        mSpeech[0] = emitter;
    }
    if (mAttachedObject) emitter->SetPosition(mAttachedObject->GetViewPosition());
    emitter->Play(false, delay);
}

// The fading first line stays held until Update finds it finished; releasing it now would cut the
// fade short.
void SimHumanAudioController::StopSpeaking(std::int32_t) {
    if (mSpeech[0]) {
        if (mSpeech[0]->IsActive()) mSpeech[0]->FadeOut(kSpeechFade);
        else GiveSpeech(0);
    }
    GiveSpeech(1);
}

bool SimHumanAudioController::HasCurrentSpeech() const {
    for (Emitter* speech : mSpeech)
        if (speech && speech->IsActive() && !speech->IsFadingOut()) return true;
    return false;
}

std::int32_t SimHumanAudioController::GetCurrentSpeechKind() const {
    for (Emitter* speech : mSpeech) {
        // Fading lines are passed over, so a line on its way out does not block a new one in
        // CanSpeak.
        if (!speech || !speech->IsActive() || speech->IsFadingOut()) continue;
        return speech->IsSpeechEmitter() ? static_cast<const SpeechEmitter*>(speech)->GetCueKind() : -1;
    }
    return -1;
}

bool SimHumanAudioController::IsSpeaking() const {
    const Emitter* first = mSpeech[0];
    // A line still waiting out its delay does not count as speaking, and the second line is not
    // looked at.
    return first && !first->IsDelayed() && (first->GetEmitterParams().mWantsWaveData & 0xFFu) != 0;
}

float SimHumanAudioController::GetSpeechLevel() const {
    Emitter* first = mSpeech[0];
    if (!first || !first->IsSpeechEmitter()) return 0.0f;
    return static_cast<SpeechEmitter*>(first)->GetMouthLevel();
}

bool SimHumanAudioController::IsOwnerConditioned() const {
    // The soldier state's condition word is not among what the object answers: never.
    return false;
}

// Decides whether a line of this priority, 0 to 6, may start. The dead get only 6, and a line of
// equal or higher kind holds the new one back: kind 3 playing refuses 3 but lets 4 through.
bool SimHumanAudioController::CanSpeak(std::int32_t priority) const {
    if (priority < 0 || priority >= kPriorities) {
        KQASSERT(false);
        return false;
    }
    const bool dead = mAttachedObject ? mAttachedObject->IsDead() : mLastRecord.dead;
    if (dead && priority != kPriorities - 1) return false;
    const std::int32_t kind = GetCurrentSpeechKind();
    if (kind >= priority) return false;
    const bool conditioned = IsOwnerConditioned();
    // Needed beside the kind, because a playing line without a kind reports -1 and would pass the
    // comparison above. Priorities 0 and 1 wait for silence; higher ones may talk over a lower
    // kind.
    const bool speaking = HasCurrentSpeech();
    switch (priority) {
        case 0: return !speaking && !conditioned;
        case 1: return !speaking && !conditioned && !mWeapon.IsFiring();
        case 2: return !conditioned;
        default: return true;
    }
}

bool SimHumanAudioController::IsTalking() const {
    if (!mAttachedObject || mAttachedObject->IsDead() || IsOwnerConditioned() || mWeapon.IsFiring()) return false;
    const std::int32_t kind = GetCurrentSpeechKind();
    // Only lines of kind 1 and 3 count as talk here, and not while his hands are busy with one of
    // the tasks below.
    if (kind != 1 && kind != 3) return false;
    const ISimHuman* human = mAttachedObject->GetSimHumanInterfaceConst();
    if (!human) {
        KQASSERT(false);
        return false;
    }
    return !(human->IsPlacingItemFromSlot2() || human->IsPlacingItem() || human->IsManningGun() ||
             human->IsTreatingPatient() || human->IsSwappingWeapons());
}

// Waits for one or two kills, drawn at random, then asks for a cue if he has been quiet for over a
// second and the last round ended more than 0.75 seconds ago.
void SimHumanAudioController::NotifyCombatEvent(std::int32_t) {
    ++mKillCount;
    if (mKillCount < mKillThreshold) return;
    const float now = Now();
    const float sinceCue = now - mLastKillCueTime;
    if ((mLastSpeechTime < 0.0f || now - mLastSpeechTime > 1.0f) && sinceCue > 0.75f) {
        // The speech manager's cue (it speaks it after 0.15 s).
        mLastKillCue = sinceCue < 4.0f ? 7 : 4;
        if (VokSoundMgr* sound = VokSoundMgr::Get(); sound && sound->GetSpeechManager())
            sound->GetSpeechManager()->SpeakSquadCue(this, mLastKillCue, 0.15f);
    }
    // A new round starts even when no cue was asked, so a cue refused because he was speaking is
    // dropped and not made up later.
    mKillCount = 0;
    VokSoundMgr* sound = VokSoundMgr::Get();
    mKillThreshold = sound ? sound->GetRandom().IntRange(1, 2) : 1;
    mLastKillCueTime = now;
}
