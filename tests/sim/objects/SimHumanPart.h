// A soldier's query interface for the tests' own simulated objects: the shared queries go
// to the object the part belongs to, the soldier's own ones answer nothing (zero, false,
// null) unless a test's part overrides them.
#pragma once

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "sim/objects/ISimHuman.h"

namespace sim_test {

// Lets a test object offer the soldier interface without being a full soldier. Queries that any
// simulated object can answer are passed to the owner on each call, while the soldier-only ones
// return fixed neutral values. A test steers the rest through the public fields for alert level,
// time left and platoon, or derives from the part and overrides single queries. The part keeps
// only a reference to its owner, so the owner must outlive it.
class SimHumanPart : public ISimHuman {
public:
    // Only binds the reference and calls nothing on the owner, so an owner may create its part
    // while it is still being constructed itself.
    explicit SimHumanPart(IVokSimController& owner) : mOwner(owner) {}
    virtual ~SimHumanPart() = default;

    // --- The shared queries, answered by the owner
    std::uint32_t GetGameObjectID() const override { return mOwner.GetGameObjectID(); }
    // Nothing is cached in the part: a change of owner or control on the object shows in the next
    // call.
    std::uint8_t GetOwner() const override { return mOwner.GetOwner(); }
    bool IsAIControlled() const override { return mOwner.IsAIControlled(); }
    bool IsLocalPlayerControlled() const override { return mOwner.IsLocalPlayerControlled(); }
    // Returns the part itself instead of asking the owner. An owner that answers this query with
    // its part would otherwise send the call round in a circle.
    ISimHuman* GetSimHumanInterface() override { return this; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return this; }
    // Null whatever the owner is, whereas IsSimVehicle below repeats the owner's own answer.
    ISimVehicle* GetSimVehicleInterface() override { return nullptr; }
    const ISimVehicle* GetSimVehicleInterfaceConst() const override { return nullptr; }
    VokSimController* GetVokSimController() override { return mOwner.GetVokSimController(); }
    const VokSimController* GetVokSimControllerConst() const override { return mOwner.GetVokSimControllerConst(); }
    KQVector3 GetFacingDirection() const override { return mOwner.GetFacingDirection(); }
    KQVector3 GetLookDirection() const override { return mOwner.GetLookDirection(); }
    // Hands on a reference to the owner's string, so it is good only as long as the owner keeps
    // that string.
    const KQString& GetActorName() const override { return mOwner.GetActorName(); }
    KQVector3 GetWorldPosition() const override { return mOwner.GetWorldPosition(); }
    IActor* GetActor() const override { return mOwner.GetActor(); }
    KQNode* GetNode() const override { return mOwner.GetNode(); }
    bool IsDead() const override { return mOwner.IsDead(); }
    bool IsStatusSet() const override { return mOwner.IsStatusSet(); }
    bool IsSimGun() const override { return mOwner.IsSimGun(); }
    // The part does not claim to be human by itself; the owner has to answer true for code that
    // tests this before asking for the interface.
    bool IsSimHuman() const override { return mOwner.IsSimHuman(); }
    bool IsSimVehicle() const override { return mOwner.IsSimVehicle(); }
    bool IsFlagSet() const override { return mOwner.IsFlagSet(); }
    bool HasTurrets() const override { return mOwner.HasTurrets(); }
    bool IsStateFlagSet() const override { return mOwner.IsStateFlagSet(); }
    bool IsPersistent() const override { return mOwner.IsPersistent(); }
    bool IsAware() const override { return mOwner.IsAware(); }
    KQVector3 GetViewPosition() const override { return mOwner.GetViewPosition(); }
    KQVector3 GetMuzzlePoint(std::uint32_t location) const override { return mOwner.GetMuzzlePoint(location); }
    KQVector3 GetTargetPoint() const override { return mOwner.GetTargetPoint(); }
    KQVector3 GetBonePosition(std::uint32_t location) const override { return mOwner.GetBonePosition(location); }
    std::uint16_t GetRoomID() const override { return mOwner.GetRoomID(); }
    std::int32_t GetRoomNumber() const override { return mOwner.GetRoomNumber(); }
    std::int32_t GetTeam() const override { return mOwner.GetTeam(); }
    // These are the owner's neighbours, so a walk begun at the part continues from the owner's
    // place among the controllers.
    IVokSimController* GetNextController() override { return mOwner.GetNextController(); }
    const IVokSimController* GetNextControllerConst() const override { return mOwner.GetNextControllerConst(); }
    IVokSimController* GetPreviousController() override { return mOwner.GetPreviousController(); }
    const IVokSimController* GetPreviousControllerConst() const override { return mOwner.GetPreviousControllerConst(); }
    bool TestOption(std::uint32_t value) const override { return mOwner.TestOption(value); }
    const KQString& GetModelNameString() const override { return mOwner.GetModelNameString(); }
    float GetPerception() const override { return mOwner.GetPerception(); }
    float GetVisibility() const override { return mOwner.GetVisibility(); }
    KQString GetHitLocationName(std::uint32_t location) const override { return mOwner.GetHitLocationName(location); }

    // --- The soldier's own queries
    const KQVector3& GetLocation() const override { return mZero; }
    float GetFacingAngle() const override { return 0.0f; }
    float GetLookHorizAngle() const override { return 0.0f; }
    // The interface wants a reference, so the zero vector is a member; a temporary returned here
    // would dangle.
    const KQVector3& GetCameraPoint() const override { return mZero; }
    KQVector3 GetMuzzlePosition(std::int32_t) const override { return mZero; }
    // Stays a default-constructed string, as nothing in the part sets it.
    const KQUnicodeString& GetUnicodeDisplayName() const override { return mDisplayName; }
    const KQString& GetKitFilename() const override { return mKitFilename; }
    // One of the two setters that keep their value: GetKitFilename returns what was stored last.
    void SetKitFilename(const KQString& name) override { mKitFilename = name; }
    bool GetInventoryIconNdx(std::uint8_t) const override { return false; }
    bool HasUsableFirstItem() const override { return false; }
    // Reads the public field, so a test can place the soldier in a platoon. The fire team and
    // member index stay at -1 unless overridden.
    std::int32_t GetPlatoonID() const override { return mPlatoonID; }
    std::int32_t GetFireTeamID() const override { return -1; }
    std::int32_t GetMemberIndex() const override { return -1; }
    std::int32_t GetReportedAlertLevel() const override { return mReportedAlertLevel; }
    // Writes the same public field that a test may set or read directly, so a level reported by
    // the code under test can be checked there.
    void SetReportedAlertLevel(std::int32_t level) override { mReportedAlertLevel = level; }
    // 255 is the top of the byte's range, not zero, so code that would use it as an index has to
    // check it first.
    std::uint8_t GetPlayerNdx() const override { return 255; }
    std::uint8_t GetPlayerID() const override { return 255; }
    ActorData* GetActorData() override { return nullptr; }
    const ActorData* GetActorDataConst() const override { return nullptr; }
    IInventory* GetInventory() override { return nullptr; }
    // Goes together with the null selected item below; a part that overrides one usually needs to
    // override the other.
    std::uint8_t GetSelectedSlot() const override { return 255; }
    KQObject* GetSelectedItem() const override { return nullptr; }
    bool IsNightVisionOn() const override { return false; }
    bool IsSelectedItemFromKit() const override { return false; }
    // Fixed, and not tied to mTimeLeft: a soldier made incapacitated through that field still
    // reports healthy here unless a test overrides this too.
    std::int32_t GetHealthStatus() const override { return kHealth_Healthy; }
    // Down with mTimeLeft seconds to live; not down while it is negative.
    bool IsIncapacitated() const override { return mTimeLeft >= 0.0f; }
    // Returns the field as it is: the default -1 means not down, 0 means down with no time left,
    // and 12.5 means down with 12.5 seconds to go.
    float TimeLeftBeforeDOA() const override { return mTimeLeft; }
    bool IsWoundedInHead() const override { return false; }
    bool IsWoundedInTorso() const override { return false; }
    bool IsWoundedInLeftArm() const override { return false; }
    bool IsWoundedInRightArm() const override { return false; }
    bool IsWoundedInLeftLeg() const override { return false; }
    bool IsWoundedInRightLeg() const override { return false; }
    PersistentActor* GetPersistentActor() const override { return nullptr; }
    // The location is ignored, so this agrees with the separate body-part queries above; override
    // them together to keep a wound consistent.
    bool IsWoundedAt(std::uint32_t) const override { return false; }
    bool IsPlacingItemFromSlot2() const override { return false; }
    bool IsPlacingItem() const override { return false; }
    bool IsManningGun() const override { return false; }
    bool IsTreatingPatient() const override { return false; }
    bool IsSwappingWeapons() const override { return false; }
    bool IsUsingSupplyPoint() const override { return false; }
    bool IsClambering() const override { return false; }
    bool IsZoomed() const override { return false; }
    bool MayNotZoom() const override { return false; }
    bool IsReloading() const override { return false; }
    bool IsBusy() const override { return false; }
    bool IsChangingInventory() const override { return false; }
    const GunFile* GetMannedGunValue() const override { return nullptr; }
    std::uint8_t GetCompanyAllegiance() const override { return 0; }
    bool GetHumanAIValue() const override { return false; }
    // Fixed at false, unlike IsAIControlled, which follows the owner.
    bool IsPlayerAlly() const override { return false; }
    bool IsGrenadeRangeLocked() const override { return false; }
    // Not zero like the other neutral numbers, so a comparison against this range passes for
    // distances up to 10000.
    float GetGrenadeRange() const override { return 10000.0f; }
    bool IsTargetRangeOn() const override { return false; }
    // A zero velocity matches the four movement queries below, which all answer false: the soldier
    // stands still.
    const KQVector3& GetHumanVelocity() const override { return mZero; }
    bool IsProne() const override { return false; }
    std::int32_t GetStance() const override { return 0; }
    std::uint32_t GetRespawnCount() const override { return 0; }
    bool IsRespawnPending() const override { return false; }
    bool IsReadyToBeRespawned() const override { return false; }
    KQVector3 GetHeadPosition(std::int32_t) const override { return mZero; }
    bool IsHeadTorched() const override { return false; }
    bool IsMovingForward() const override { return false; }
    bool IsMovingBackward() const override { return false; }
    bool IsMovingLeft() const override { return false; }
    bool IsMovingRight() const override { return false; }
    bool IsGunCameraOn() const override { return false; }
    std::int32_t GetManipulationType() const override { return 0; }
    std::int32_t GetSuppressionLevel() const override { return 0; }
    bool IsLazing() const override { return false; }
    KQGameObject* GetManipulationTarget() const override { return nullptr; }
    // The target is always null, so there is nothing to clear.
    void ClearManipulationTarget() override {}

    // Starts at 2, not zero, so a test that expects another level must set it first.
    std::int32_t mReportedAlertLevel = 2;
    // The sign carries the state: any value from zero up makes the soldier incapacitated.
    float mTimeLeft = -1.0f;
    std::int32_t mPlatoonID = -1;

private:
    // Not owned and never rebound. The reference also rules out assigning one part to another,
    // while a copied part would share the same owner.
    IVokSimController& mOwner;
    // Backs every getter that returns a zero vector by reference, so it must stay zero and must
    // live as long as the part.
    KQVector3 mZero{0.0f, 0.0f, 0.0f};
    KQUnicodeString mDisplayName;
    KQString mKitFilename;
};

}  // namespace sim_test
