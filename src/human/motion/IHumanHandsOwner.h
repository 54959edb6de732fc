// IHumanHandsOwner: what the weapon-handling motion states change on the soldier they animate
// (magazine, item in hand, the hand-empty flag, the HUD's progress bar, throws, placements and
// weapon swaps); the soldier implements it (the motion controller sits below the soldier).
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class IHumanHandsOwner {
public:
    virtual ~IHumanHandsOwner() = default;

    // A new magazine in the firearm in hand (the owning console tells the others).
    virtual void ChangeHandsMagazine() = 0;
    // The slot asked for (-1 none); the zoom back to the current item's first level.
    virtual std::int32_t GetHandsPendingSlot() const = 0;
    virtual void ResetHandsItemZoom() = 0;
    // The current item goes away (no slot in hand); a slot's item goes in the hand.
    virtual void HolsterHandsItem() = 0;
    virtual void SetHandsInventorySlot(std::int32_t slot) = 0;
    // The two slots hold different items and one is the other's underbarrel weapon.
    virtual bool IsUnderbarrelSwitch(std::int32_t from, std::int32_t to) const = 0;
    // The item in the hands has been used up.
    virtual bool IsHandEmpty() const = 0;
    virtual void SetHandEmpty(bool empty) = 0;

    // The HUD's action panel: an entry for a fraction (0-1) of a kind, and its display.
    virtual std::int32_t UpdateActionPanel(float fraction, std::int32_t kind) = 0;
    virtual void ShowActionPanel(bool show, std::int32_t entry) = 0;

    // Lets go of the thrown item in hand at a speed (m/s): false, with nothing thrown, when
    // the hand holds no thrown item.
    virtual bool ReleaseThrownItem(float speed) = 0;
    // The static scene's floor under a point: false when there is none.
    virtual bool FindHandsFloor(const KQVector3& point, float& height, KQVector3& normal) const = 0;
    // Puts the hand-held item in hand down at a pose: false, with nothing placed, when the
    // hand holds no hand-held item.
    virtual bool PlaceHandHeldItem(const KQVector3& position, const KQQuat& rotation) = 0;
    // The exchange of weapons with another soldier is done.
    virtual void CompleteWeaponSwap() = 0;

    // --- The hand updater: the weapon model in the hands.
    // The node of the weapon in hand, as a key to cache its helper points by (null: none).
    virtual const void* GetWeaponNodeKey() const = 0;
    // A helper point of the weapon model in its node's space; false when it is missing.
    virtual bool GetWeaponHelperPoint(const char* name, KQVector3& position, KQQuat& rotation) const = 0;
    // The weapon node's local pose in the soldier's model space.
    virtual void SetWeaponNodePose(const KQVector3& position, const KQQuat& rotation) = 0;
    // The soldier's world position (his model space's origin) and the world point he aims at.
    virtual KQVector3 GetHandsWorldPosition() const = 0;
    virtual KQVector3 GetHandsAimTarget() const = 0;
    // The display shows the letter box: the weapon stays in the hands.
    virtual bool IsLetterBoxMode() const = 0;
    // The world poses of the two handles of the gun the soldier mans (vehicle false) or of
    // the vehicle weapon he works (true); false when there is none.
    virtual bool GetWeaponHandles(bool vehicle, KQVector3& leftPosition, KQQuat& leftRotation,
                                  KQVector3& rightPosition, KQQuat& rightRotation) const = 0;
};
