// SimHumanClamberOwner: the soldier's side of the clamber motion state: the obstacle his
// action handling found, the scene's ground and navigation mesh, and his moves.
#pragma once

#include "human/motion/IHumanClamberOwner.h"

class SimHuman;

class SimHumanClamberOwner : public IHumanClamberOwner {
public:
    explicit SimHumanClamberOwner(SimHuman& soldier) : mSoldier(soldier) {}
    KQVector3 GetClamberPoint() const override;
    float GetClamberHeight() const override;
    float FindClamberGround(const KQVector3& point) const override;
    KQVector3 GetClamberLocation() const override;
    void MoveClamberTo(const KQVector3& location) override;
    void ResetClamberMovement() override;
    // The root bone's place stands in for the point between the feet.
    KQVector3 GetClamberFeetPosition() const override;
    KQVector3 FixupClamberLocation(const KQVector3& location) const override;

private:
    SimHuman& mSoldier;
};
