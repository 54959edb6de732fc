// ISimSupplyPoints: the mission's supply points (ammunition caches soldiers refill at), as the
// simulation's messages reach them. The object subsystem, above the simulation, fills the
// slot; empty, there are none.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class KQGameMessage;

class ISimSupplyPoints : public KQServiceSlot<ISimSupplyPoints> {
public:
    virtual ~ISimSupplyPoints() = default;
    virtual std::uint32_t GetCount() const = 0;
    // Indices below GetCount only.
    virtual void MarkUsed(std::uint32_t index) = 0;
    virtual void SetShown(std::uint32_t index, bool shown) = 0;
    // A point from the master's creation message.
    virtual void Create(const KQGameMessage& msg) = 0;
    // The first shown supply point with refills left within range of the point; 255 when none.
    virtual std::uint8_t FindInRange(const KQVector3& point, float range) const {
        (void)point;
        (void)range;
        return 255;
    }
    // Each frame: the crates shown or hidden, the closing lids turned.
    virtual void Update() {}
    // Every point goes (the mission ends).
    virtual void Clear() {}
    // The points' stream form (count, then each point), as CreateFromSetupData reads it.
    virtual void Write(std::ostream& out) const { (void)out; }
    // On the master: reads the stream form and sends each point's creation and shown state to
    // every system. False, with nothing sent, when the stream does not read whole.
    virtual bool CreateFromSetupData(std::istream& in) {
        (void)in;
        return true;
    }
};
