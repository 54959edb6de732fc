// IHumanMotionOwner: what the motion controller reads of the soldier it animates and the few
// things it asks of it; the soldier implements it (the controller sits below the soldier).
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "core/math/KQVector.h"

class IHumanClamberOwner;
class IHumanHandsOwner;
class IHumanInjuryOwner;
class IHumanRidingOwner;
class SimHumanState;

class IHumanMotionOwner {
public:
    virtual ~IHumanMotionOwner() = default;
    // The item in an inventory slot as far as the choice of motions needs it.
    struct HandItem {
        enum Kind : std::uint8_t { kNone, kFirearm, kThrown, kHandHeld, kOther };
        Kind kind = kNone;
        // A firearm's weapon motion type (0 pistol ... 4 AT4) or a hand-held item's type.
        std::int32_t type = 0;
        bool alternateThrow = false;
        // A firearm's fumble chance and the magazines that still hold rounds.
        float fumbleChance = 0.0f;
        std::uint32_t loadedMagazines = 0;
        // For the weapon-handling states: the item's count (rounds, or items left) and a
        // firearm's reload motion type (0 magazine, 1 single bullets, 2 and 3 drum).
        std::uint32_t count = 0;
        std::int32_t reloadType = 0;
    };
    static constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;

    // The soldier's movement states: this frame's (writable) and the previous frame's.
    virtual SimHumanState& GetMotionState() = 0;
    virtual const SimHumanState& GetPreviousMotionState() const = 0;
    // Slot -1 is the current slot.
    virtual HandItem GetHandItem(std::int32_t slot) const = 0;
    virtual std::int32_t GetMotionStance() const = 0;
    virtual std::int32_t GetMotionAlertLevel() const = 0;
    virtual std::uint8_t GetMotionAllegiance() const = 0;

    // The conditions the state choice tests, in its order.
    virtual bool IsMotionDead() const = 0;
    virtual bool IsMotionIncapacitated() const = 0;
    virtual bool IsMotionAttachedToVehicle() const = 0;
    virtual bool IsMotionPlayingDoctor() const = 0;
    virtual bool IsMotionSwappingWeapons() const = 0;
    virtual bool IsMotionWounded() const = 0;
    virtual bool IsMotionManningGun() const = 0;
    virtual bool IsMotionChangingItem() const = 0;
    virtual bool IsMotionUsingGunCamera() const = 0;
    virtual bool IsMotionUsingSupplyPoint() const = 0;
    virtual bool CanMotionGoDown() const = 0;
    virtual bool CanMotionGoUp() const = 0;
    virtual bool IsMotionCrouchBlocked() const = 0;

    virtual bool IsMotionLocalPlayer() const = 0;
    virtual bool IsMotionObserved() const = 0;
    virtual bool IsMotionZoomed() const = 0;
    virtual bool IsMotionTalking() const = 0;
    virtual bool IsMotionTurningLeft() const = 0;
    virtual bool IsMotionTurningRight() const = 0;
    virtual bool IsMotionLowDetail() const = 0;
    // Control flag bits 0 (on a player's squad) and 1 (player-controlled).
    virtual std::uint8_t GetMotionControlFlags() const = 0;
    virtual bool WasMotionDrawn() const = 0;
    virtual float GetMotionScreenSize() const = 0;

    virtual KQQuat GetMotionWorldRotation() const = 0;
    virtual KQVector3 GetMotionViewPosition() const = 0;
    virtual KQVector3 GetMotionLookDirection() const = 0;
    // The game clock.
    virtual float GetMotionTime() const = 0;
    virtual float GetMotionFrameTime() const = 0;

    // The player's soldier (kNoObject when none) and the point to look at on an object:
    // false when the object is gone or hidden.
    virtual std::uint32_t GetMotionPlayerSoldierID() const = 0;
    virtual bool GetMotionLookTarget(std::uint32_t objectID, KQVector3& point) const = 0;

    // Re-test whether the weapon may be lowered; take the frame's root motion.
    virtual void UpdateMotionAimBlocked() = 0;
    virtual void ApplyMotionRootMotion() = 0;

    // What the weapon-handling states change on the soldier; null where nothing may change.
    virtual IHumanHandsOwner* GetHandsOwner() { return nullptr; }
    // The body's animation: the loudness of the soldier's speech (0-1), the frame-speed factor
    // of the slope he walks (1 on the level, below 1 uphill), and the view of the player's
    // camera that follows him (-1 none, 0 his own eyes, 1 third person).
    virtual float GetMotionSpeechLevel() const { return 0.0f; }
    virtual float GetMotionSlopeSpeedFactor() const { return 1.0f; }
    virtual std::int32_t GetMotionCameraView() const { return -1; }
    // That camera asks the soldier to restart his camera's smoothing.
    virtual bool IsMotionCameraResetPending() const { return false; }
    // The soldier the first local player aims at (0xFFFFFFFF none), for the debug display.
    virtual std::uint32_t GetMotionAimedAtSoldierID() const { return 0xFFFFFFFFu; }
    // The stance change state gives the soldier his new stance (0 upright, 1 crouched, 2 prone).
    virtual void SetMotionStance(std::int32_t stance) { (void)stance; }
    // What the injury and death states read of the last hit; null where nothing is known.
    virtual IHumanInjuryOwner* GetInjuryOwner() { return nullptr; }
    // What the clamber state reads and moves; null where the soldier cannot clamber.
    virtual IHumanClamberOwner* GetClamberOwner() { return nullptr; }
    // What the riding and dismount states read and ask of the vehicle he rides; null where
    // the soldier rides nothing.
    virtual IHumanRidingOwner* GetRidingOwner() { return nullptr; }
    // The soldier's own random stream, which his face's blinks and head turns draw; the
    // shared one where the owner has none.
    virtual KQRandom& GetMotionRandom() { return gRandom; }
};
