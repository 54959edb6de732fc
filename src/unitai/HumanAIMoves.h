// HumanAIMoves: what the walking behaviours leave with a soldier between frames: the goal he
// walks to, whether he watches an area, and until when his strafing approaches are held off.
#pragma once

#include "core/math/KQVector.h"

struct HumanAIMoves {
    static constexpr float kWaypointStrafeHoldOff = 10.0f;

    KQVector3 mGoal{0.0f, 0.0f, 0.0f};
    bool mCoveringArea = false;
    float mWaypointStrafeOffUntil = -1.0f;
};
