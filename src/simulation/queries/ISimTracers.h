// ISimTracers: where the simulation hands the tracer lines of fired shots to be drawn (the
// effects manager fills the slot; empty, no tracer is drawn).
#pragma once

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class KQColor;

class ISimTracers : public KQServiceSlot<ISimTracers> {
public:
    virtual ~ISimTracers() = default;
    // A line from start to end of that colour and width; parameter is the effect's own.
    virtual void AddTracer(const KQVector3& start, const KQVector3& end, const KQColor& colour, float width,
                           float parameter) = 0;
};
