// A stand-in mounted gun for the soldier's frame tests: a test controller with the gun's
// interfaces that records what its gunner asks of it.
#pragma once

#include "sim/objects/ISimGun.h"
#include "simulation/SimulationFixture.h"

namespace human_test {

// Stores what a soldier asks of its gun in public fields and answers the gun queries from those
// same fields, so a test can set up a state or read back a request directly. The setters neither
// limit nor normalize an angle, so any limit a test sees on the heading was applied by the caller.
// Firing rounds and saving states only raise counters.
class FakeGun : public simulation_test::TestController, public ISimGun {
public:
    FakeGun() : TestController("gun") {}
    ISimGun* GetSimGunInterface() override { return this; }
    bool IsSimGun() const override { return true; }

    bool IsAAGun() const override { return mAA; }
    bool IsFiring() const override { return mFiring; }
    VokSimController* GetGunner() const override { return mGunner; }
    KQNode* GetGunModelNode() const override { return nullptr; }
    float GetAimHeading() const override { return mHeading; }
    // Both manning checks share one flag and ignore which soldier is asking.
    bool CanBeMannedBy(const VokSimController&) const override { return mFree; }
    bool CanBeReachedBy(const VokSimController&) const override { return mFree; }
    bool CanAimAt(const KQVector3&) const override { return true; }
    KQVector3 GetManningPoint() const override { return mSeat; }
    void SetHorizontalAngle(float heading) override { mHeading = heading; }
    void SetVerticalAngle(float angle) override { mTilt = angle; }
    void StartFiring() override { mFiring = true; }
    // Counts each call, even while mFiring is false.
    void FireDueRounds() override { ++mDueCalls; }
    void StopFiring() override { mFiring = false; }
    void SetGunner(VokSimController* soldier) override { mGunner = soldier; }
    void ClearGunner() override { mGunner = nullptr; }
    void SaveFrameStates() override { ++mSaves; }
    float GetReticuleAccuracyFraction() const override { return mAccuracy; }
    bool IsReticuleSteady() const override { return mSteady; }

    bool mAA = false;
    bool mFree = true;
    bool mFiring = false;
    float mHeading = 0.0f;
    // No getter returns the tilt; tests read the field itself.
    float mTilt = 0.0f;
    float mAccuracy = 0.0f;
    bool mSteady = true;
    int mDueCalls = 0;
    int mSaves = 0;
    KQVector3 mSeat{0.0f, 0.0f, 0.0f};
    // A plain pointer: the gun does not keep its gunner alive.
    VokSimController* mGunner = nullptr;
};

}  // namespace human_test
