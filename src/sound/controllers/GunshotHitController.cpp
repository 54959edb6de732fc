/*
 * Plays one bullet hit as up to three emitters that share a single mix-in target at the hit
 * position. Start takes the target, picks the impact sound from the surface and its class, and
 * spawns the emitters, either playing at once or held back until a start time. Update then moves
 * one clock forward, lets held sounds go, fades the whiz, and calls Shutdown once nothing waits or
 * plays. Shutdown gives everything back and marks the controller done, which is also how a failed
 * Start ends. The start and fade times are counted from Start, and -1 means unset.
 */
#include "sound/controllers/GunshotHitController.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "hud/IVokDisplayMgr.h"
#include "sound/SoundPropagation.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

// The mix-in voice kind and the play flags of the three sounds.
constexpr std::uint32_t kMixinVoice = 2;
constexpr std::uint32_t kNoPlayFlags = 0;
constexpr std::int32_t kFirstSurface = 0;
constexpr std::int32_t kLastSurface = 107;

std::int32_t Pick(KQRandom& random, std::int32_t first, std::int32_t last) { return random.IntRange(first, last); }

bool In(std::int32_t id, std::initializer_list<std::int32_t> ids) {
    for (std::int32_t i : ids)
        if (i == id) return true;
    return false;
}

// Class 3 (hard surfaces) by surface id.
std::int32_t HardImpact(std::int32_t surface, KQRandom& random) {
    if (surface == 1) return Pick(random, 269, 271);
    if (In(surface, {2, 3, 22})) return Pick(random, 278, 280);
    if (In(surface, {5, 6, 13, 14})) return Pick(random, 272, 277);
    if (surface == 7) return Pick(random, 295, 296);
    // Between 1 and 6 only 4 is divisible by 4, so a draw of 4 takes the sounds from 295 and every
    // other draw those from 220.
    if (surface == 8 || surface == 21)
        return Pick(random, 1, 6) % 4 != 0 ? Pick(random, 220, 222) : Pick(random, 295, 296);
    if (In(surface, {17, 18, 19, 23, 24, 25, 101})) return Pick(random, 288, 294);
    if (surface == 93) return Pick(random, 315, 319);
    // Any other surface of class 3 ends here, so this function always yields a sound.
    return Pick(random, 297, 303);
}

}  // namespace

GunshotHitController::GunshotHitController() {
    // Reset asserts that this flag is clear, so it is set first.
    mIsInitialized = 0;
    Reset();
}

GunshotHitController::~GunshotHitController() { Shutdown(); }

// Drops the pointers without releasing them, so a controller that still holds emitters or a target
// must go through Shutdown first.
void GunshotHitController::Reset() {
    KQASSERT_TEXT(!mIsInitialized, "!mIsInitialized");
    mPaused = 0;
    mDone = 0;
    mElapsed = -1.0f;
    mTarget = nullptr;
    for (std::uint32_t i = 0; i < kNumSounds; ++i) {
        mStartTimes[i] = -1.0f;
        mFadeTimes[i] = -1.0f;
        mEmitters[i] = nullptr;
    }
}

// May be called repeatedly, since each pointer is cleared once handled. The emitters, which Spawn
// connected to the target's voice, go back before the target does. Without a sound manager the
// pointers are simply dropped.
void GunshotHitController::Shutdown() {
    VokSoundMgr* sound = VokSoundMgr::Get();
    for (Emitter*& emitter : mEmitters) {
        if (emitter && sound) sound->ReleaseEmitter(emitter);
        emitter = nullptr;
    }
    if (mTarget && sound) sound->ReleaseMixinTarget(mTarget);
    mTarget = nullptr;
    mIsInitialized = 0;
    mDone = 1;
}

std::int32_t GunshotHitController::ImpactSurface(std::int32_t surface) {
    if (surface != kGenericGround) return surface;
    const VokSurfacePropertiesMgr* surfaces = VokSurfacePropertiesMgr::Get();
    // Without the surface table the generic ground keeps its own id, and the choice goes on with
    // that.
    return surfaces ? surfaces->GetMixedRubblePick() : surface;
}

// Each upper bound belongs to its own step: 0.35 still gives 0.65, while 0.36 gives 0.5. Start
// adds the surface's modifier to this value.
float GunshotHitController::RicochetChance(float angle) {
    if (angle <= 0.15f) return 0.8f;
    if (angle <= 0.35f) return 0.65f;
    if (angle <= 0.55f) return 0.5f;
    if (angle <= 0.75f) return 0.3f;
    return 0.15f;
}

// The second value of each result is the ricochet modifier. Start skips the ricochet for any
// negative one, so -0.15 and -1.0 have the same effect there, while 0.0 keeps the base chance.
// Class 3 at an angle of 0.1 gives 0.8 + 0.2 = 1.0.
GunshotHitController::Impact GunshotHitController::ChooseStandardImpact(std::int32_t surface, std::int32_t surfaceClass,
                                                                        KQRandom& random) {
    Impact impact;
    // Tested before the class, because Start passes class 0 for this surface and the switch would
    // otherwise pick an impact from 239 to 245.
    if (surface == kNoSurface) return {Pick(random, 203, 205), -1.0f};
    switch (surfaceClass) {
        case 0:
        case 1:
            if (surface == 58 || surface == 60) return {Pick(random, 281, 287), -0.5f};
            return {Pick(random, 239, 245), 0.0f};
        case 2:
        case 7:
        case 9: return {Pick(random, 223, 228), -1.0f};
        case 3: return {HardImpact(surface, random), 0.2f};
        case 4:
            if (In(surface, {46, 47, 48, 49, 53, 54, 57})) return {Pick(random, 256, 261), 0.1f};
            return {Pick(random, 262, 268), -0.15f};
        case 5:
            if (In(surface, {72, 73, 74, 75, 76, 79})) return {Pick(random, 229, 238), 0.1f};
            if (surface == 77) return {Pick(random, 212, 219), 0.1f};
            return {Pick(random, 304, 314), 0.2f};
        case 6: return {Pick(random, 251, 255), -0.4f};
        case 8: return {Pick(random, 320, 324), -0.6f};
        case 10:
            if (surface == 106) return {Pick(random, 246, 250), 0.0f};
            break;
        default: break;
    }
    // Reached by an unlisted class, or by class 10 with a surface other than 106. The impact still
    // has its default id of -1, which Start treats as a failure.
    KQASSERT(false);
    return impact;
}

// Coarser than the standard choice: the surface matters only for kNoSurface and 77. Classes the
// switch doesn't list fall through to the last two rows, so no input yields -1 here.
GunshotHitController::Impact GunshotHitController::ChooseHeavyImpact(std::int32_t surface, std::int32_t surfaceClass,
                                                                     KQRandom& random) {
    if (surface == kNoSurface) return {Pick(random, 203, 205), -1.0f};
    switch (surfaceClass) {
        case 0:
        case 1:
        case 2:
        case 7:
        case 9: return {Pick(random, 489, 491), -1.0f};
        case 3: return {Pick(random, 495, 497), 0.2f};
        case 4: return {Pick(random, 492, 494), -0.15f};
        default: break;
    }
    if (surface == 77) return {Pick(random, 483, 485), 0.1f};
    return {Pick(random, 486, 488), 0.1f};
}

bool GunshotHitController::Start(const KQVector3& position, std::int32_t surface, float angle, float, bool heavy,
                                 bool whiz) {
    // A controller that cannot start shuts down at once, so that the manager takes it back.
    if (mIsInitialized) Shutdown();
    Reset();
    // Must be set before CreateTarget and Spawn, which both read it to place the target and the
    // emitters.
    mHitPosition = position;
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound || !CreateTarget()) {
        Shutdown();
        return false;
    }
    mSurface = surface;
    // kNoSurface is 108, just past the valid range of 0 to 107, so it is let through by name; -1
    // or 109 ends the start. The target is already held here, hence the Shutdown.
    if (surface != kNoSurface && (surface < kFirstSurface || surface > kLastSurface)) {
        Shutdown();
        return false;
    }
    KQRandom& random = sound->GetRandom();
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const std::int32_t surfaceClass =
        surface == kNoSurface || !display ? 0 : display->GetSurfacePropertyValue(static_cast<std::uint32_t>(surface));
    // The generic ground has the class of the surface it stands for this frame, and the finer
    // choice goes by that surface.
    const std::int32_t chosen = ImpactSurface(surface);
    const Impact impact =
        heavy ? ChooseHeavyImpact(chosen, surfaceClass, random) : ChooseStandardImpact(chosen, surfaceClass, random);
    if (impact.mSoundID == -1) {
        KQASSERT(false);
        Shutdown();
        return false;
    }
    // The whiz plays at once and the impact is held for 0.1 to 0.2. The whiz starts fading at 0.18
    // to 0.22 and takes kWhizFade to do so, so the two can overlap.
    if (whiz) {
        const std::int32_t whizSound = random.IntRange(349, 355);
        mFadeTimes[kWhiz] = random.FloatRange(0.18f, 0.22f);
        mEmitters[kWhiz] = Spawn(whizSound, false);
        mStartTimes[kImpact] = random.FloatRange(0.1f, 0.2f);
        mEmitters[kImpact] = Spawn(impact.mSoundID, true);
    } else {
        mEmitters[kImpact] = Spawn(impact.mSoundID, false);
    }
    // The sign is tested first, so a surface with a negative modifier draws no random number here.
    if (impact.mRicochetMod >= 0.0f && random.UnitFloat() < RicochetChance(angle) + impact.mRicochetMod) {
        const std::int32_t ricochet = random.IntRange(325, 348);
        mEmitters[kRicochet] = Spawn(ricochet, true);
        // An impact that plays at once has a start time of -1, which must count as 0 and not pull
        // the ricochet forward.
        const float after = mStartTimes[kImpact] < 0.0f ? 0.0f : mStartTimes[kImpact];
        // The ricochet follows the impact's start by a share of the impact's length. With a length
        // of 0.8, a share of 0.2 and an impact at 0.15, it starts at 0.16 + 0.15 = 0.31.
        mStartTimes[kRicochet] = random.FloatRange(0.1f, 0.25f) * sound->GetSoundDuration(impact.mSoundID) + after;
    }
    mElapsed = 0.0f;
    // Set last, since Update ignores the controller until then.
    mIsInitialized = 1;
    return true;
}

bool GunshotHitController::CreateTarget() {
    if (mTarget) {
        KQASSERT(false);
        return false;
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    mTarget = sound ? sound->AcquireMixinTarget() : nullptr;
    if (!mTarget) return false;
    mTarget->AcquireMixinVoice();
    if (!mTarget->GetMixinVoice()) {
        // The target is given back and cleared here, so the Shutdown that follows in Start finds
        // none to release.
        sound->ReleaseMixinTarget(mTarget);
        mTarget = nullptr;
        return false;
    }
    mTarget->GetSource().mFlags = SoundPropagationParms::kFlag_TakeI3DL2;
    mTarget->SetVolume(0);
    mTarget->SetPosition(mHitPosition);
    return true;
}

// Needs the target from CreateTarget, whose voice it connects the emitter to. A held emitter is
// not played here; Update releases it when its start time comes.
Emitter* GunshotHitController::Spawn(std::int32_t soundID, bool held) {
    VokSoundMgr* sound = VokSoundMgr::Get();
    Emitter* emitter = sound ? sound->GetPersistentEmitter(soundID) : nullptr;
    if (!emitter) {
        KQASSERT(false);
        return nullptr;
    }
    EmitterParams params(soundID, true);
    params.mVoiceType = kMixinVoice;
    params.mFlags = kNoPlayFlags;
    emitter->Setup(params);
    emitter->SetPosition(mHitPosition);
    emitter->SetMixinTarget(mTarget->GetMixinVoice());
    mTarget->SetDistancesFrom(emitter->GetPlayParams());
    if (held) {
        emitter->SetHeld(true, false);
    } else {
        emitter->Play(false, 0.0f);
    }
    return emitter;
}

void GunshotHitController::Update(float dt) {
    if (!mIsInitialized || mPaused) return;
    mElapsed += dt;
    bool pending = false;
    // A sound waits on its start time first, then on its fade time. With the impact at 0.15, the
    // whiz fade at 0.19 and steps of 0.1, both wait at 0.1; at 0.2 the impact is released and the
    // whiz begins to fade.
    for (std::uint32_t i = 0; i < kNumSounds; ++i) {
        Emitter* emitter = mEmitters[i];
        if (mStartTimes[i] >= 0.0f) {
            if (mElapsed >= mStartTimes[i]) {
                if (!emitter) {
                    KQASSERT(false);
                    continue;
                }
                emitter->SetHeld(false, false);
                // Clearing the time makes the release happen once. The sound still counts as
                // pending in this update, so the controller isn't shut down in the same pass that
                // lets it go.
                mStartTimes[i] = -1.0f;
            }
            if (emitter) pending = true;
        } else if (mFadeTimes[i] >= 0.0f) {
            if (mElapsed < mFadeTimes[i]) {
                pending = true;
            } else if (!emitter) {
                KQASSERT(false);
            } else if (emitter->IsActive()) {
                emitter->FadeOut(kWhizFade);
                mFadeTimes[i] = -1.0f;
            }
        }
    }
    // With no time left to wait for, the controller lives on only while one of its emitters is
    // active.
    if (!pending)
        for (Emitter* emitter : mEmitters)
            if (emitter && emitter->IsActive()) pending = true;
    if (!pending) Shutdown();
}

// The emitters play through the target, so only the target is refreshed. There is none before
// Start or after Shutdown.
void GunshotHitController::RefreshSpatial() {
    if (mTarget) mTarget->Update();
}
