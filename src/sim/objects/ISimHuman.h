// ISimHuman: a simulated soldier as the AI, the HUD, the rules, the scripts and the
// simulation manager ask it for what only soldiers have: location and angles, stance,
// movement, inventory, player, wounds, what it is busy with. The shared queries of every
// simulated object come first, as IVokSimController has them.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "sim/objects/IVokSimController.h"

class ActorData;
class GunFile;
class ISimGun;
class IInventory;
class KQGameObject;
class KQObject;
class DecorationRecord;
class PersistentActor;

class ISimHuman : public IVokSimController {
public:
    // Health status: the first that holds.
    static constexpr std::int32_t kHealth_Healthy = 0;
    static constexpr std::int32_t kHealth_Wounded = 1;
    static constexpr std::int32_t kHealth_Incapacitated = 2;
    static constexpr std::int32_t kHealth_OutOfAction = 3;

    virtual const KQVector3& GetLocation() const = 0;
    virtual float GetFacingAngle() const = 0;
    virtual float GetLookHorizAngle() const = 0;
    virtual const KQVector3& GetCameraPoint() const = 0;
    virtual KQVector3 GetMuzzlePosition(std::int32_t slot) const = 0;
    virtual const KQUnicodeString& GetUnicodeDisplayName() const = 0;
    virtual const KQString& GetKitFilename() const = 0;
    virtual void SetKitFilename(const KQString& name) = 0;
    virtual bool GetInventoryIconNdx(std::uint8_t slot) const = 0;
    virtual bool HasUsableFirstItem() const = 0;
    virtual std::int32_t GetPlatoonID() const = 0;
    virtual std::int32_t GetFireTeamID() const = 0;
    virtual std::int32_t GetMemberIndex() const = 0;
    // The alert level last reported to the other systems (the AI manager's broadcast).
    virtual std::int32_t GetReportedAlertLevel() const = 0;
    virtual void SetReportedAlertLevel(std::int32_t level) = 0;
    // The controller index of the owning player; 255 when none.
    virtual std::uint8_t GetPlayerNdx() const = 0;
    // The player byte of the player controlling the soldier (owner system in bits 0-5,
    // player index in 6-7); 255 for an AI soldier or one without a player index.
    virtual std::uint8_t GetPlayerID() const = 0;
    virtual ActorData* GetActorData() = 0;
    virtual const ActorData* GetActorDataConst() const = 0;
    virtual IInventory* GetInventory() = 0;
    virtual std::uint8_t GetSelectedSlot() const = 0;
    // The item in the selected slot; null when the slot is empty.
    virtual KQObject* GetSelectedItem() const = 0;
    virtual bool IsNightVisionOn() const = 0;
    virtual bool IsSelectedItemFromKit() const = 0;
    virtual std::int32_t GetHealthStatus() const = 0;
    // The state byte of the motion channel 9 (the stomach, where the arms' motions start): the
    // low byte of the id of the motion playing there, 0 while none plays. The weapon panel
    // draws itself again when it changes.
    virtual std::uint8_t GetMotionChannelState() const { return 0; }
    virtual bool IsIncapacitated() const = 0;
    // Seconds until an incapacitated soldier dies untreated (the combat model's time less the
    // time he has lain); -1 when he is not incapacitated.
    virtual float TimeLeftBeforeDOA() const { return -1.0f; }
    virtual bool IsWoundedInHead() const = 0;
    virtual bool IsWoundedInTorso() const = 0;
    virtual bool IsWoundedInLeftArm() const = 0;
    virtual bool IsWoundedInRightArm() const = 0;
    virtual bool IsWoundedInLeftLeg() const = 0;
    virtual bool IsWoundedInRightLeg() const = 0;
    virtual PersistentActor* GetPersistentActor() const = 0;
    virtual bool IsWoundedAt(std::uint32_t bone) const = 0;
    // Down: bit 16 or 17 of the hit-flag word (the head's bones) is set.
    bool IsDown() const { return IsWoundedAt(16) || IsWoundedAt(17); }
    virtual bool IsPlacingItemFromSlot2() const = 0;
    virtual bool IsPlacingItem() const = 0;
    virtual bool IsManningGun() const = 0;
    virtual bool IsTreatingPatient() const = 0;
    virtual bool IsSwappingWeapons() const = 0;
    virtual bool IsUsingSupplyPoint() const = 0;
    virtual bool IsClambering() const = 0;
    virtual bool IsZoomed() const = 0;
    // The sight may not zoom now: while reloading, changing inventory, clambering or busy.
    virtual bool MayNotZoom() const = 0;
    virtual bool IsReloading() const = 0;
    // Manning a gun, treating a patient, swapping weapons or using a supply point, asked
    // in that order through the interface.
    virtual bool IsBusy() const = 0;
    virtual bool IsChangingInventory() const = 0;
    virtual const GunFile* GetMannedGunValue() const = 0;
    virtual std::uint8_t GetCompanyAllegiance() const = 0;
    virtual bool GetHumanAIValue() const = 0;
    virtual bool IsPlayerAlly() const = 0;
    virtual bool IsGrenadeRangeLocked() const = 0;
    virtual float GetGrenadeRange() const = 0;
    virtual bool IsTargetRangeOn() const = 0;
    // The velocity of the current state (the base's GetVelocity answers a zero vector).
    virtual const KQVector3& GetHumanVelocity() const = 0;
    virtual bool IsProne() const = 0;
    virtual std::int32_t GetStance() const = 0;
    virtual std::uint32_t GetRespawnCount() const = 0;
    virtual bool IsRespawnPending() const = 0;
    // Dead, and his death motion has ended or run five seconds: a respawn may take him.
    virtual bool IsReadyToBeRespawned() const = 0;
    // The head when aimAtHead is not 0, the chest when it is 0; -1 the soldier's own choice.
    virtual KQVector3 GetHeadPosition(std::int32_t aimAtHead) const = 0;
    virtual bool IsHeadTorched() const = 0;
    virtual bool IsMovingForward() const = 0;
    virtual bool IsMovingBackward() const = 0;
    virtual bool IsMovingLeft() const = 0;
    virtual bool IsMovingRight() const = 0;
    virtual bool IsGunCameraOn() const = 0;
    // 0 nothing, 1 a ledge, 2 a weapon cache, 3 a supply point, 4 a gun, 5 an
    // incapacitated soldier.
    virtual std::int32_t GetManipulationType() const = 0;
    virtual std::int32_t GetSuppressionLevel() const = 0;
    virtual bool IsLazing() const = 0;

    // --- What the awareness and the player camera read of the soldier (a base answer for
    // doubles that do not say): the gait of the current state, the peek-left request, the
    // current and target fields of view (radians), riding and the reticule's steadiness and
    // accuracy fraction (its current inaccuracy over the most, 0 to 1).
    virtual bool IsMovingFast() const { return false; }
    virtual bool IsMovingSlow() const { return false; }
    virtual bool IsPeekingLeft() const { return false; }
    virtual float GetCurrentFieldOfView() const { return 1.5707964f; }
    virtual float GetTargetFieldOfView() const { return 1.5707964f; }
    virtual bool IsAttachedToVehicle() const { return false; }
    // His player's view looks out of his own eyes (a first-person camera on him).
    virtual bool IsFirstPersonView() const { return false; }
    virtual bool IsReticuleSteady() const { return false; }
    virtual float GetReticuleAccuracyFraction() const { return 0.0f; }
    // A kick of the reticule (a manned gun's recoil): its inaccuracy grows by that much.
    virtual void AddReticuleInaccuracy(float amount) { (void)amount; }
    // The mounted gun the soldier mans (its reticule is the one his HUD shows), or null.
    virtual ISimGun* GetMannedGun() const { return nullptr; }

    // The decorations the soldier's persistent record counts; null for a soldier without one.
    virtual const DecorationRecord* GetDecorationRecord() const { return nullptr; }

    // The object the soldier handles (a gun, a door), or null.
    virtual KQGameObject* GetManipulationTarget() const = 0;
    virtual void ClearManipulationTarget() = 0;

protected:
    ~ISimHuman() = default;
};
