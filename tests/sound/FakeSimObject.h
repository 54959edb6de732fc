// A simulated object for the sound tests: a mounted gun, a soldier or a vehicle of a type, at a
// place, local or not, with only what the audio controllers ask of it.
#pragma once

#include <cstdint>

#include "sim/objects/ISimVehicle.h"
#include "sim/objects/IVokSimController.h"

namespace sound_test {

// Tests set the public fields directly and the queries read them on each call, so an object can be
// moved, turned or killed between two updates. Queries without a field behind them give fixed
// answers.
class FakeSimObject final : public ISimVehicle {
public:
    // The kind decides which one of IsSimGun, IsSimHuman and IsSimVehicle is true.
    enum Kind { kGun, kHuman, kVehicle };
    // The vehicle type is stored for any kind, but only a kVehicle hands out the interface meant
    // for reading it.
    FakeSimObject(std::uint32_t id, Kind kind, std::int32_t vehicleType = 0) : mId(id), mKind(kind), mType(vehicleType) {}

    std::uint32_t mId;
    Kind mKind;
    std::int32_t mType;
    KQVector3 mAt{0.0f, 0.0f, 0.0f};
    KQVector3 mFacing{1.0f, 0.0f, 0.0f};
    // Drives two opposite answers: an object that is not local counts as controlled by the AI.
    bool mLocal = false;
    bool mDead = false;

    // The vehicle.
    const KQVector3& GetVehiclePosition() const override { return mAt; }
    std::int32_t GetVehicleNumber() const override { return 0; }
    const VehicleFile* GetVehicleData() const override { return nullptr; }
    bool IsKillingDamage(std::uint16_t) const override { return false; }
    std::int32_t GetVehicleType() const override { return mType; }

    std::uint32_t GetGameObjectID() const override { return mId; }
    // The same for local and other objects, so ownership cannot be used to tell them apart; mLocal
    // does that.
    std::uint8_t GetOwner() const override { return 255; }
    bool IsAIControlled() const override { return !mLocal; }
    bool IsLocalPlayerControlled() const override { return mLocal; }
    // Null even for kHuman. Code under test can learn that this is a soldier from IsSimHuman, but
    // must not rely on the interface.
    ISimHuman* GetSimHumanInterface() override { return nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return nullptr; }
    // The object itself serves as the vehicle, so the pointer is valid only as long as the object.
    // Guns and soldiers give null, as a failed cast would.
    ISimVehicle* GetSimVehicleInterface() override { return mKind == kVehicle ? this : nullptr; }
    const ISimVehicle* GetSimVehicleInterfaceConst() const override { return mKind == kVehicle ? this : nullptr; }
    VokSimController* GetVokSimController() override { return nullptr; }
    const VokSimController* GetVokSimControllerConst() const override { return nullptr; }
    KQVector3 GetFacingDirection() const override { return mFacing; }
    // Looking and facing are one direction here; a test cannot turn the head alone.
    KQVector3 GetLookDirection() const override { return mFacing; }
    // Returned by reference, so a member has to stand behind it; the model name shares the same
    // one.
    const KQString& GetActorName() const override { return mName; }
    KQVector3 GetWorldPosition() const override { return mAt; }
    IActor* GetActor() const override { return nullptr; }
    KQNode* GetNode() const override { return nullptr; }
    bool IsDead() const override { return mDead; }
    bool IsStatusSet() const override { return false; }
    bool IsSimGun() const override { return mKind == kGun; }
    bool IsSimHuman() const override { return mKind == kHuman; }
    bool IsSimVehicle() const override { return mKind == kVehicle; }
    bool IsFlagSet() const override { return false; }
    bool HasTurrets() const override { return false; }
    bool IsStateFlagSet() const override { return false; }
    bool IsPersistent() const override { return false; }
    bool IsAware() const override { return false; }
    KQVector3 GetViewPosition() const override { return mAt; }
    // Muzzle, target, bone and view all coincide with mAt, whatever index is asked for, so
    // expected distances can be worked out from a single point.
    KQVector3 GetMuzzlePoint(std::uint32_t) const override { return mAt; }
    KQVector3 GetTargetPoint() const override { return mAt; }
    KQVector3 GetBonePosition(std::uint32_t) const override { return mAt; }
    std::uint16_t GetRoomID() const override { return 0xFFFF; }
    std::int32_t GetRoomNumber() const override { return 0; }
    std::int32_t GetTeam() const override { return 0; }
    // No neighbours in either direction: a walk along the controllers ends at this object.
    IVokSimController* GetNextController() override { return nullptr; }
    const IVokSimController* GetNextControllerConst() const override { return nullptr; }
    IVokSimController* GetPreviousController() override { return nullptr; }
    const IVokSimController* GetPreviousControllerConst() const override { return nullptr; }
    bool TestOption(std::uint32_t) const override { return false; }
    const KQString& GetModelNameString() const override { return mName; }
    float GetPerception() const override { return 0.0f; }
    float GetVisibility() const override { return 0.0f; }
    KQString GetHitLocationName(std::uint32_t) const override { return KQString(); }

private:
    KQString mName;
};

}  // namespace sound_test
