// FakeMotionOwner: a soldier for the motion controller's tests, every answer a plain field.
#pragma once

#include <map>

#include "human/motion/IHumanMotionOwner.h"
#include "human/state/SimHumanState.h"

// Nothing here moves on by itself: the time, the previous state and the stance limits stay as the
// test left them. A test that needs a change between two frames has to set state and previous
// apart.
class FakeMotionOwner : public IHumanMotionOwner {
public:
    SimHumanState state;
    SimHumanState previous;
    std::map<std::int32_t, HandItem> items;  // by slot; -1 resolves to the selected slot
    std::int32_t stance = 0;
    std::int32_t alertLevel = 2;
    std::uint8_t allegiance = 1;
    // The flags are off except canGoDown, canGoUp and drawn, which gives a drawn soldier who is
    // free to change stance and is doing nothing special.
    bool dead = false, incapacitated = false, attached = false, doctor = false, swapping = false, wounded = false,
         manning = false, changingItem = false, gunCamera = false, supplyPoint = false, canGoDown = true,
         canGoUp = true, crouchBlocked = false, localPlayer = false, observed = false, zoomed = false,
         talking = false, turningLeft = false, turningRight = false, lowDetail = false, drawn = true;
    std::uint8_t controlFlags = 0;
    float screenSize = 0.0f;
    KQQuat rotation;
    KQVector3 viewPosition{0.0f, 0.0f, 1.7f};
    KQVector3 lookDirection{1.0f, 0.0f, 0.0f};
    // The time in seconds. It is not advanced by frameTime, so a test writes a new value here
    // before the update that should see it.
    float now = 100.0f;
    float frameTime = 1.0f / 30.0f;
    std::uint32_t playerSoldier = kNoObject;
    // Look targets by object number. A number without an entry makes GetMotionLookTarget return
    // false and leave the point alone.
    std::map<std::uint32_t, KQVector3> targets;
    int aimRetests = 0;
    // What the weapon-handling states change (none until a test gives one).
    IHumanHandsOwner* hands = nullptr;

    // A rifle in slot 0, selected.
    void GiveRifle(std::uint32_t loadedMagazines = 3) {
        // Replaces whatever slot 0 held. Slot 0 is then selected in both the current and the
        // previous state, so comparing the two shows no change of item.
        HandItem rifle;
        rifle.kind = HandItem::kFirearm;
        rifle.type = 1;
        rifle.loadedMagazines = loadedMagazines;
        items[0] = rifle;
        state.SetSelectedItem(0);
        previous.SetSelectedItem(0);
    }
    // As GiveRifle, but for an item the test has filled in itself. It also overwrites slot 0, so a
    // second call replaces the first item.
    void Give(HandItem item) {
        items[0] = item;
        state.SetSelectedItem(0);
        previous.SetSelectedItem(0);
    }

    // Hands out the fake's own state by reference, so what the controller changes can be read from
    // the field afterwards.
    SimHumanState& GetMotionState() override { return state; }
    const SimHumanState& GetPreviousMotionState() const override { return previous; }
    // A negative slot means the selected one. With item 0 selected, -1 finds items[0]; with
    // nothing selected, the lookup stays at -1 and gives a default item. A slot without an entry
    // gives the default item too, and find, unlike operator[], adds nothing to the map.
    HandItem GetHandItem(std::int32_t slot) const override {
        const std::int32_t at = slot < 0 ? state.GetSelectedItem() : slot;
        const auto it = items.find(at);
        return at < 0 || it == items.end() ? HandItem{} : it->second;
    }
    std::int32_t GetMotionStance() const override { return stance; }
    std::int32_t GetMotionAlertLevel() const override { return alertLevel; }
    std::uint8_t GetMotionAllegiance() const override { return allegiance; }
    bool IsMotionDead() const override { return dead; }
    bool IsMotionIncapacitated() const override { return incapacitated; }
    bool IsMotionAttachedToVehicle() const override { return attached; }
    bool IsMotionPlayingDoctor() const override { return doctor; }
    bool IsMotionSwappingWeapons() const override { return swapping; }
    bool IsMotionWounded() const override { return wounded; }
    bool IsMotionManningGun() const override { return manning; }
    bool IsMotionChangingItem() const override { return changingItem; }
    bool IsMotionUsingGunCamera() const override { return gunCamera; }
    bool IsMotionUsingSupplyPoint() const override { return supplyPoint; }
    bool CanMotionGoDown() const override { return canGoDown; }
    bool CanMotionGoUp() const override { return canGoUp; }
    bool IsMotionCrouchBlocked() const override { return crouchBlocked; }
    bool IsMotionLocalPlayer() const override { return localPlayer; }
    bool IsMotionObserved() const override { return observed; }
    bool IsMotionZoomed() const override { return zoomed; }
    bool IsMotionTalking() const override { return talking; }
    bool IsMotionTurningLeft() const override { return turningLeft; }
    bool IsMotionTurningRight() const override { return turningRight; }
    bool IsMotionLowDetail() const override { return lowDetail; }
    std::uint8_t GetMotionControlFlags() const override { return controlFlags; }
    bool WasMotionDrawn() const override { return drawn; }
    float GetMotionScreenSize() const override { return screenSize; }
    KQQuat GetMotionWorldRotation() const override { return rotation; }
    KQVector3 GetMotionViewPosition() const override { return viewPosition; }
    KQVector3 GetMotionLookDirection() const override { return lookDirection; }
    float GetMotionTime() const override { return now; }
    float GetMotionFrameTime() const override { return frameTime; }
    std::uint32_t GetMotionPlayerSoldierID() const override { return playerSoldier; }
    // The point is written only when the target is known, so callers must check the result before
    // using it.
    bool GetMotionLookTarget(std::uint32_t id, KQVector3& point) const override {
        const auto it = targets.find(id);
        if (it == targets.end()) return false;
        point = it->second;
        return true;
    }
    // Counts the requests and changes no answer, so a test can tell how often the controller asked
    // for a new check.
    void UpdateMotionAimBlocked() override { ++aimRetests; }
    // Root motion has no effect on this soldier: no position is kept here for it to move.
    void ApplyMotionRootMotion() override {}
    // Null until a test assigns it, which stands for a soldier without weapon handling. The
    // pointer is not owned, so the object behind it must live as long as the controller may use
    // it. The clamber, riding and injury sides below work the same way.
    IHumanHandsOwner* GetHandsOwner() override { return hands; }
    float speechLevel = 0.0f;
    // A factor of 1 leaves the frame speed unchanged on a move; 0.5 doubles it.
    float slopeFactor = 1.0f;
    std::int32_t cameraView = -1;
    float GetMotionSpeechLevel() const override { return speechLevel; }
    float GetMotionSlopeSpeedFactor() const override { return slopeFactor; }
    std::int32_t GetMotionCameraView() const override { return cameraView; }
    IHumanInjuryOwner* GetInjuryOwner() override { return injury; }
    // Writes the field that GetMotionStance reads, so the new stance is seen by the next query.
    // The canGoDown and canGoUp answers are not consulted here.
    void SetMotionStance(std::int32_t to) override { stance = to; }
    IHumanClamberOwner* GetClamberOwner() override { return clamber; }
    // Declared after the getter that returns it, which is allowed because member function bodies
    // are compiled once the class is complete.
    IHumanClamberOwner* clamber = nullptr;
    IHumanRidingOwner* GetRidingOwner() override { return riding; }
    IHumanRidingOwner* riding = nullptr;
    IHumanInjuryOwner* injury = nullptr;
};
