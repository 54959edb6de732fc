// FakeClamber: the soldier's side of the clamber state for its tests: the obstacle's point,
// height and ground it is given, and where the state moves the soldier.
#pragma once

#include "human/motion/IHumanClamberOwner.h"

class FakeClamber : public IHumanClamberOwner {
public:
    KQVector3 GetClamberPoint() const override { return point; }
    float GetClamberHeight() const override { return height; }
    float FindClamberGround(const KQVector3&) const override { return ground; }
    KQVector3 GetClamberLocation() const override { return at; }
    void MoveClamberTo(const KQVector3& to) override { at = to; }
    void ResetClamberMovement() override { ++resets; }
    KQVector3 GetClamberFeetPosition() const override { return at + KQVector3(0, 0, -0.05f); }
    KQVector3 FixupClamberLocation(const KQVector3& p) const override { return p + KQVector3(0, 0, 0.01f); }

    KQVector3 point{1, 0, 0};
    float height = 1.2f;
    float ground = 1.2f;
    KQVector3 at{0, 0, 0};
    int resets = 0;
};
