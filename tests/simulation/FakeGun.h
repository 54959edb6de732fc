// FakeGun: a mounted gun for the tests above the guns' own: any test object that also answers
// the gun interface, manned by whom the test says, aiming and carried as the test sets.
#pragma once

#include "sim/objects/ISimGun.h"

namespace simulation_test {

template <typename Base>
class FakeGun : public Base, public ISimGun {
public:
    ISimGun* GetSimGunInterface() override { return this; }
    bool IsSimGun() const override { return true; }
    bool IsAAGun() const override { return false; }
    bool IsFiring() const override { return false; }
    VokSimController* GetGunner() const override { return mGunner; }
    KQNode* GetGunModelNode() const override { return nullptr; }
    float GetAimHeading() const override { return 0.0f; }
    bool CanBeMannedBy(const VokSimController&) const override { return false; }
    bool CanBeReachedBy(const VokSimController&) const override { return false; }
    bool CanAimAt(const KQVector3&) const override { return mCanAim; }
    bool IsAttached() const override { return mAttached; }
    KQVector3 GetManningPoint() const override { return this->GetWorldPosition(); }
    void SetHorizontalAngle(float) override {}
    void SetVerticalAngle(float) override {}
    void StartFiring() override {}
    void FireDueRounds() override {}
    void StopFiring() override {}
    void SetGunner(VokSimController* soldier) override { mGunner = soldier; }
    void ClearGunner() override { mGunner = nullptr; }
    void SaveFrameStates() override {}

    VokSimController* mGunner = nullptr;
    bool mCanAim = false;
    bool mAttached = false;
};

}  // namespace simulation_test
