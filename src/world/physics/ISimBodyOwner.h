// ISimBodyOwner: what the scene's ray cast asks of the simulated object that owns a body (the
// body's owner property holds this interface): its kind, its room, and how it packs the part
// of it that a ray struck into a hit-location word. The simulated objects implement it.
#pragma once

#include <cstdint>

class KQSimRoom;
class VokSimController;

class ISimBodyOwner {
public:
    enum Kind : std::int32_t {
        kKind_Other = 0,
        kKind_Human,
        kKind_Destructible,
        kKind_RigidBody,
        kKind_Vehicle,
    };

    virtual Kind GetBodyOwnerKind() const = 0;
    // The controller the hit names; null where the owner is not one.
    virtual VokSimController* GetVokSimController() = 0;
    virtual KQSimRoom* GetCurrentRoom() const = 0;
    // Destructible objects: whether it is destroyed already.
    virtual bool IsDestroyed() const { return false; }

    // Soldiers: the hit location of a bone with a zero offset.
    virtual std::uint32_t PackBoneLocation(std::uint32_t bone) const {
        // Bone in bits 0-7; each offset byte holds centimetres + 128.
        return (bone & 0xFF) | 0x80808000u;
    }
    // Objects with parts and pieces pack them into a hit location.
    virtual void PackModelIndex(std::uint32_t modelIndex, std::uint32_t& location) const = 0;
    virtual void PackPropIndex(std::uint32_t propIndex, std::uint32_t& location) const = 0;
    // Ground vehicles: the gas tank and engine block their chassis shape met (-1 none).
    virtual bool IsGroundVehicle() const { return false; }
    virtual std::int32_t GetHitGasTank() const { return -1; }
    virtual std::int32_t GetHitEngine() const { return -1; }
    virtual void ClearHitGasTank() {}
    virtual void ClearHitEngine() {}

protected:
    ~ISimBodyOwner() = default;
};
