// FakeRider: a soldier as the vehicle he rides reaches him, for the vehicle's tests: every
// seating, flag, motion request and placement recorded.
#pragma once

#include <vector>

#include "sim/objects/ISimVehicleRider.h"
#include "sim/objects/SimHumanPart.h"
#include "simulation/SimulationFixture.h"

namespace objects_test {

// The vehicle under test calls the overrides and the test reads the public fields they fill.
// mLocal, mMotionState and the two drive values go the other way: the test sets them and the
// getters answer them.
class FakeRider : public simulation_test::TestController, public ISimVehicleRider {
public:
    explicit FakeRider(std::uint32_t id) {
        SetGameObjectID(id);
        mHuman = true;
    }
    bool IsLocalPlayerControlled() const override { return mLocal; }
    // Riding as the vehicle seated him (or as the test says).
    const ISimHuman* GetSimHumanInterfaceConst() const override { return &mRiding; }
    // The orientation is dropped. No method here clears mAttached again, so a test that needs him
    // on foot after a ride must reset mRiding.mAttached itself.
    void EnterVehicle(const KQVector3& position, const KQQuat&, KQSimRoom* room, std::int32_t vehicle,
                      std::int32_t seat) override {
        ++mEntered;
        mRiding.mAttached = true;
        mSeatType = seat;
        mVehicle = vehicle;
        mRoomGiven = room;
        mAt = position;
    }
    void SetDriverFlag(bool on) override { mDriver = on; }
    bool IsDriver() const override { return mDriver; }
    void SetDismountFlag(bool on) override { mDismountFlag = on; }
    std::int32_t GetRiderMotionState() const override { return mMotionState; }
    // Queued in call order, repeats included; mMotionState stays as it was, so a test that wants
    // the request to take effect sets it.
    void RequestRiderMotionState(std::int32_t state) override { mRequests.push_back(state); }
    // Overwrites the point EnterVehicle stored but leaves mEntered alone: one seating and three
    // updates give mEntered 1 and mPlaced 3.
    void UpdateStateFromVehicle(const KQVector3& point, const KQQuat&, bool resetLook) override {
        mAt = point;
        mLookReset = resetLook;
        ++mPlaced;
    }
    void SetRiderRoom(KQSimRoom* room) override { mRoomGiven = room; }
    void GetDriveInput(float& forward, float& side) const override {
        forward = mDriveForward;
        side = mDriveSide;
    }

    struct RidingPart : sim_test::SimHumanPart {
        using SimHumanPart::SimHumanPart;
        bool IsAttachedToVehicle() const override { return mAttached; }
        bool mAttached = false;
    };
    // Constructed before the constructor's body runs, so the part receives a rider whose id and
    // mHuman are not yet set.
    RidingPart mRiding{*this};
    bool mLocal = false;
    int mEntered = 0;
    int mPlaced = 0;
    std::int32_t mSeatType = -1;
    std::int32_t mVehicle = -1;
    KQSimRoom* mRoomGiven = nullptr;
    KQVector3 mAt{0.0f, 0.0f, 0.0f};
    bool mDriver = false;
    bool mDismountFlag = false;
    bool mLookReset = false;
    std::int32_t mMotionState = 0;
    std::vector<std::int32_t> mRequests;
    float mDriveForward = 0.0f;
    float mDriveSide = 0.0f;
};

}  // namespace objects_test
