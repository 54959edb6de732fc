// IHumanAIShots: where a computer-controlled soldier's combat AI sends the next round of a
// weapon he works (his firearm, a mounted gun he mans), whether that round is meant to hit,
// and what the AI decided about it for the shot the simulation reports.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IVokSimController;

// The AI's fields of a reported shot: its firing mode's code (2 aimed, 3 suppressive, 4 on
// the move, 5 a mounted gun or launcher, 7 at a location), the target's id (-1 none), the
// body part aimed at (0 head ... 5 chest), the hit chance rolled and whether it was a hit.
struct AIShotReport {
    std::int32_t mModeCode = 0;
    std::int32_t mThreatID = -1;
    std::int32_t mBodyPart = 0;
    float mHitChance = 0.0f;
    bool mHit = false;
};

class IHumanAIShots : public KQServiceSlot<IHumanAIShots> {
public:
    virtual ~IHumanAIShots() = default;

    // The soldier's AI aims the round leaving muzzle from a weapon pointing along facing (a
    // unit vector): out becomes the unit direction of the shot and hit whether it is meant
    // to hit (false for a shot meant to miss). False, with out and hit untouched, when the
    // soldier has no AI to aim it.
    virtual bool GetShotDirection(const IVokSimController& soldier, const KQVector3& muzzle, const KQVector3& facing,
                                  KQVector3& out, bool& hit) = 0;
    // The AI fields of the soldier's last shot; false when he has no AI.
    virtual bool GetShotReport(const IVokSimController& soldier, AIShotReport& report) {
        (void)soldier, (void)report;
        return false;
    }
};
