// IHumanAIShots: where a computer-controlled soldier's combat AI sends the next round of a
// weapon he works (a mounted gun he mans), and whether that round is meant to hit.
#pragma once

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IVokSimController;

class IHumanAIShots : public KQServiceSlot<IHumanAIShots> {
public:
    virtual ~IHumanAIShots() = default;

    // The soldier's AI aims the round leaving muzzle from a weapon pointing along facing (a
    // unit vector): out becomes the unit direction of the shot and hit whether it is meant
    // to hit (false for a shot meant to miss). False, with out and hit untouched, when the
    // soldier has no AI to aim it.
    virtual bool GetShotDirection(const IVokSimController& soldier, const KQVector3& muzzle, const KQVector3& facing,
                                  KQVector3& out, bool& hit) = 0;
};
