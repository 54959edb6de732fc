// AudioControllerWeapon: the firing sounds of one weapon inside a soldier's, a mounted gun's or
// a vehicle's audio controller: the fire loop or shot, the release cue of a full-auto burst, the
// mechanism of the weapons that have one, 2D for a local player's, positioned or routed into
// the owner's mix-in target for everyone else's. The emitters stay held 5 s after a stop, so
// that the next burst reuses them.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class Emitter;
class XBMixin3DTarget;
struct SelectiveOption;

class AudioControllerWeapon {
public:
    // The key of a weapon that no one started.
    static constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoOffset = 0xFFFFFFFFu;
    // The fire sound that brings the mechanism, and the mechanism.
    static constexpr std::int32_t kMechanismFire = 643;
    static constexpr std::int32_t kMechanismSound = 529;
    static constexpr float kReleaseAfter = 5.0f;
    static constexpr float kCueFade = 0.05f;
    static constexpr std::int16_t kLocalVolume = -400;
    static constexpr std::int16_t kLocalCueVolume = -300;
    static constexpr std::uint32_t kLocalRouting = 0x24;

    AudioControllerWeapon() = default;
    ~AudioControllerWeapon() { ForceStop(); }
    AudioControllerWeapon(const AudioControllerWeapon&) = delete;
    AudioControllerWeapon& operator=(const AudioControllerWeapon&) = delete;

    // Firing from the point with the fire mode's sounds (the local player's variant when
    // local). A second start while firing, or for another key than the one stored, is an
    // assertion and changes nothing.
    void Start(const SelectiveOption* option, const KQVector3& point, bool localPlayer, std::uint32_t item);
    // A full-auto burst fades out and its release cue plays; nothing when not firing.
    void Stop();
    // The firing sounds follow the muzzle (routed ones follow the target instead).
    void SetPosition(const KQVector3& point);
    // Every emitter given back; the fresh state (asserts while firing).
    void Reset();
    // Firing stopped at once, then Reset.
    void ForceStop();
    // The 5 s release and the end of the tail.
    void Update();
    void SetPaused(bool pause) { mPaused = pause ? 1 : 0; }
    // The owner's mix-in target (a vehicle's engine): only while idle and without one.
    void SetMixinTarget(XBMixin3DTarget* target);
    // The game object the sounds belong to, as the trace names them.
    void SetOwnerObjectID(std::int32_t id) { mOwnerObjectID = id; }

    bool IsFiring() const { return mShooting != 0; }
    bool IsLooping() const { return mLooping != 0; }
    const SelectiveOption* GetOption() const { return mOption; }
    const KQVector3& GetPosition() const { return mPosition; }
    bool IsLocalPlayer() const { return mLocal != 0; }
    std::uint32_t GetItem() const { return mItem; }
    // The fire mode's reload sound (-1: none).
    std::int32_t GetReloadSound() const { return mReloadSound; }
    std::int32_t GetFireSound() const { return mFireSound; }
    float GetStopTime() const { return mStopTime; }
    Emitter* GetFireEmitter() const { return mFire; }
    Emitter* GetTailEmitter() const { return mTail; }
    Emitter* GetMechanismEmitter() const { return mMechanism; }
    XBMixin3DTarget* GetMixinTarget() const { return mTarget; }
    // Bursts started and ended since the last reset.
    std::uint32_t GetStartCount() const { return mStarts; }
    std::uint32_t GetStopCount() const { return mStops; }

private:
    void Release();
    void AcquireEmitters();
    static void Give(Emitter*& emitter);

    const SelectiveOption* mOption = nullptr;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    std::uint8_t mPaused = 0;
    std::uint8_t mShooting = 0;
    std::uint8_t mLooping = 0;
    std::uint8_t mHasMechanism = 0;
    std::uint8_t mLocal = 0;
    float mStopTime = -1.0f;
    std::uint32_t mItem = kNoItem;
    std::int32_t mFireSound = -1;
    std::int32_t mReloadSound = -1;
    std::uint32_t mCue = kNoOffset;
    std::int32_t mOwnerObjectID = -1;
    XBMixin3DTarget* mTarget = nullptr;
    Emitter* mFire = nullptr;
    Emitter* mTail = nullptr;
    Emitter* mMechanism = nullptr;
    std::uint32_t mStarts = 0;
    std::uint32_t mStops = 0;
};
