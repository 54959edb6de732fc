// FakeHandsOwner: the soldier's side of the weapon-handling states for their tests: counts
// every change the states make and answers the floor and underbarrel queries it is given.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "human/motion/IHumanHandsOwner.h"

// Answers come from public fields and calls are recorded in others, mostly without a link between
// the two: selecting a slot, for example, leaves pendingSlot as it was. The exception is the
// empty-hand flag, which SetHandEmpty writes and IsHandEmpty reads back.
class FakeHandsOwner : public IHumanHandsOwner {
public:
    struct Panel {
        float fraction;
        std::int32_t kind;
    };
    int magazineChanges = 0;
    int holsters = 0;
    int zoomResets = 0;
    int swapsCompleted = 0;
    std::vector<std::int32_t> selectedSlots;
    std::int32_t pendingSlot = -1;
    bool underbarrel = false;
    bool handEmpty = false;
    std::vector<Panel> panels;
    std::vector<bool> shown;  // each ShowActionPanel call's flag
    std::vector<float> throws;  // speeds
    // A release doesn't clear this, so repeated releases keep succeeding until the test sets it to
    // false.
    bool hasThrownItem = true;
    bool floorFound = true;
    float floorHeight = 0.0f;
    KQVector3 floorNormal{0.0f, 0.0f, 1.0f};
    // The point of the latest floor query, stored even when the query then answers that there is
    // no floor.
    KQVector3 floorQuery{0.0f, 0.0f, 0.0f};
    std::vector<KQVector3> placed;

    void ChangeHandsMagazine() override { ++magazineChanges; }
    std::int32_t GetHandsPendingSlot() const override { return pendingSlot; }
    void ResetHandsItemZoom() override { ++zoomResets; }
    void HolsterHandsItem() override { ++holsters; }
    void SetHandsInventorySlot(std::int32_t slot) override { selectedSlots.push_back(slot); }
    bool IsUnderbarrelSwitch(std::int32_t, std::int32_t) const override { return underbarrel; }
    bool IsHandEmpty() const override { return handEmpty; }
    void SetHandEmpty(bool empty) override { handEmpty = empty; }
    // Returns the same panel number on each call, whatever was passed in, and keeps the arguments
    // in call order.
    std::int32_t UpdateActionPanel(float fraction, std::int32_t kind) override {
        panels.push_back({fraction, kind});
        return 7;
    }
    void ShowActionPanel(bool show, std::int32_t) override { shown.push_back(show); }
    bool ReleaseThrownItem(float speed) override {
        // A refused release is not recorded, so the size of throws counts the successful ones.
        if (!hasThrownItem) return false;
        throws.push_back(speed);
        return true;
    }
    bool FindHandsFloor(const KQVector3& point, float& height, KQVector3& normal) const override {
        // The interface makes this query const, so the cast is needed to record the point. It is
        // valid as long as the fake itself is not declared const.
        const_cast<FakeHandsOwner*>(this)->floorQuery = point;
        // Without a floor, height and normal are left as the caller had them.
        if (!floorFound) return false;
        height = floorHeight;
        normal = floorNormal;
        return true;
    }
    bool PlaceHandHeldItem(const KQVector3& position, const KQQuat&) override {
        placed.push_back(position);
        return true;
    }
    void CompleteWeaponSwap() override { ++swapsCompleted; }

    // The weapon model: its node (null: none), helper points by name, the pose last set.
    const void* weaponNode = nullptr;
    // The points are in the weapon's own space; the pose set through SetWeaponNodePose carries
    // them into the character's.
    std::map<std::string, std::pair<KQVector3, KQQuat>> weaponPoints;
    KQVector3 weaponPosition{0.0f, 0.0f, 0.0f};
    KQQuat weaponRotation;
    KQVector3 worldPosition{0.0f, 0.0f, 0.0f};
    KQVector3 aimTarget{10.0f, 0.0f, 1.4f};
    bool letterBox = false;
    bool hasHandles = false;
    // The left hand's handle comes first, then the right's, 0.3 to either side at height 1.
    KQVector3 handlePositions[2] = {{0.0f, 0.3f, 1.0f}, {0.0f, -0.3f, 1.0f}};
    const void* GetWeaponNodeKey() const override { return weaponNode; }
    bool GetWeaponHelperPoint(const char* name, KQVector3& position, KQQuat& rotation) const override {
        // The lookup builds a std::string from the name, so the name must not be null. An unknown
        // name gives false and leaves both outputs untouched.
        const auto it = weaponPoints.find(name);
        if (it == weaponPoints.end()) return false;
        position = it->second.first;
        rotation = it->second.second;
        return true;
    }
    // Just the last pose is kept, so a test that compares two moments must copy the rotation
    // between updates.
    void SetWeaponNodePose(const KQVector3& position, const KQQuat& rotation) override {
        weaponPosition = position;
        weaponRotation = rotation;
    }
    KQVector3 GetHandsWorldPosition() const override { return worldPosition; }
    KQVector3 GetHandsAimTarget() const override { return aimTarget; }
    bool IsLetterBoxMode() const override { return letterBox; }
    bool GetWeaponHandles(bool, KQVector3& lp, KQQuat& lr, KQVector3& rp, KQQuat& rr) const override {
        if (!hasHandles) return false;
        lp = handlePositions[0];
        rp = handlePositions[1];
        lr = rr = KQQuat();
        return true;
    }
};
