// IVokSimController: any simulated object (soldier, vehicle, gun, projectile, map object) as
// the AI, the display, the rules and the awareness code ask it for its kind, place, room,
// team and helper points without knowing its class.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class IActor;
class ISimHuman;
class ISimVehicle;
class KQNode;
class VokSimController;

class IVokSimController {
public:
    virtual std::uint32_t GetGameObjectID() const = 0;
    // The owning system, 255 for none.
    virtual std::uint8_t GetOwner() const = 0;
    virtual bool IsAIControlled() const = 0;
    virtual bool IsLocalPlayerControlled() const = 0;
    virtual ISimHuman* GetSimHumanInterface() = 0;
    virtual const ISimHuman* GetSimHumanInterfaceConst() const = 0;
    virtual ISimVehicle* GetSimVehicleInterface() = 0;
    virtual const ISimVehicle* GetSimVehicleInterfaceConst() const = 0;
    virtual VokSimController* GetVokSimController() = 0;
    virtual const VokSimController* GetVokSimControllerConst() const = 0;
    virtual KQVector3 GetFacingDirection() const = 0;
    virtual KQVector3 GetLookDirection() const = 0;
    virtual const KQString& GetActorName() const = 0;
    virtual KQVector3 GetWorldPosition() const = 0;
    virtual IActor* GetActor() const = 0;
    virtual KQNode* GetNode() const = 0;
    virtual bool IsDead() const = 0;
    virtual bool IsStatusSet() const = 0;
    virtual bool IsSimGun() const = 0;
    virtual bool IsSimHuman() const = 0;
    virtual bool IsSimVehicle() const = 0;
    virtual bool IsFlagSet() const = 0;
    virtual bool HasTurrets() const = 0;
    virtual bool IsStateFlagSet() const = 0;
    virtual bool IsPersistent() const = 0;
    virtual bool IsAware() const = 0;
    virtual KQVector3 GetViewPosition() const = 0;
    virtual KQVector3 GetMuzzlePoint(std::uint32_t location) const = 0;
    virtual KQVector3 GetTargetPoint() const = 0;
    virtual KQVector3 GetBonePosition(std::uint32_t location) const = 0;
    // 0xFFFF when the object is in no room.
    virtual std::uint16_t GetRoomID() const = 0;
    // The room's name read as a decimal number; 0 when the object is in no room.
    virtual std::int32_t GetRoomNumber() const = 0;
    virtual std::int32_t GetTeam() const = 0;
    virtual IVokSimController* GetNextController() = 0;
    virtual const IVokSimController* GetNextControllerConst() const = 0;
    virtual IVokSimController* GetPreviousController() = 0;
    virtual const IVokSimController* GetPreviousControllerConst() const = 0;
    virtual bool TestOption(std::uint32_t value) const = 0;
    virtual const KQString& GetModelNameString() const = 0;
    virtual float GetPerception() const = 0;
    virtual float GetVisibility() const = 0;
    virtual KQString GetHitLocationName(std::uint32_t location) const = 0;

protected:
    ~IVokSimController() = default;
};
