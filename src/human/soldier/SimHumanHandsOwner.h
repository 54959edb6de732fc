// SimHumanHandsOwner: the soldier's side of the weapon-handling motion states: the magazine,
// the item in hand and the hand-empty flag, the HUD's progress bar, and the throw, placement
// and swap messages that the states' motion tags set off.
#pragma once

#include "human/motion/IHumanHandsOwner.h"

class SimHuman;

class SimHumanHandsOwner : public IHumanHandsOwner {
public:
    // The distance a throw or placement message asks for.
    static constexpr float kThrowRange = 10000.0f;

    explicit SimHumanHandsOwner(SimHuman& soldier) : mSoldier(soldier) {}

    void ChangeHandsMagazine() override;
    std::int32_t GetHandsPendingSlot() const override;
    void ResetHandsItemZoom() override;
    void HolsterHandsItem() override;
    void SetHandsInventorySlot(std::int32_t slot) override;
    bool IsUnderbarrelSwitch(std::int32_t from, std::int32_t to) const override;
    bool IsHandEmpty() const override { return mHandEmpty; }
    void SetHandEmpty(bool empty) override { mHandEmpty = empty; }
    std::int32_t UpdateActionPanel(float fraction, std::int32_t kind) override;
    void ShowActionPanel(bool show, std::int32_t entry) override;
    bool ReleaseThrownItem(float speed) override;
    bool FindHandsFloor(const KQVector3& point, float& height, KQVector3& normal) const override;
    bool PlaceHandHeldItem(const KQVector3& position, const KQQuat& rotation) override;
    void CompleteWeaponSwap() override;
    const void* GetWeaponNodeKey() const override;
    bool GetWeaponHelperPoint(const char* name, KQVector3& position, KQQuat& rotation) const override;
    void SetWeaponNodePose(const KQVector3& position, const KQQuat& rotation) override;
    KQVector3 GetHandsWorldPosition() const override;
    // A local player's soldier: the point 100 m along his look from his eyes. Any other: his
    // look target (the shot's aim point while he fires, else 10 m along his look from the
    // muzzle), so an AI soldier's weapon points where his AI looks and shoots.
    KQVector3 GetHandsAimTarget() const override;
    // The display's letter box (a cut scene): the weapon stays in the hands.
    bool IsLetterBoxMode() const override;
    // The manned gun's "LeftHandPoint" and "RightHandPoint"; vehicle weapons give none yet.
    bool GetWeaponHandles(bool vehicle, KQVector3& leftPosition, KQQuat& leftRotation, KQVector3& rightPosition,
                          KQQuat& rightRotation) const override;
    static constexpr float kAimDistance = 100.0f;
    float GetLastThrowTime() const { return mLastThrowTime; }

private:
    SimHuman& mSoldier;
    bool mHandEmpty = false;
    float mLastThrowTime = -1.0f;
};
