// SimDestructibleState: the replicated state of a destructible map object: a time and whether
// the object is broken. Its update message carries nothing but the object's id: every system
// breaks its copy from the destroy message, so the state never needs to travel.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimDestructibleState = 196;

class SimDestructibleState : public KQGameObjectState {
public:
    std::uint16_t GetClassID() const override { return kClassID_SimDestructibleState; }
    // mTime (float), mDestroyed (one raw byte). A short stream, or a time that is not
    // finite, fails the stream and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // 453 with no payload of its own.
    bool IsValid(KQGameMessage* msg) const override;
    void ReadFromMessage(KQGameMessage* msg) override;
    void WriteToMessage(KQGameMessage* msg) const override;
    std::uint16_t GetUpdateMessageID() const override;
    // Nothing of another state is ever taken.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    void Clear() { mDestroyed = false; }
    void CopyFrom(const SimDestructibleState& other);

    float mTime = 0.0f;
    bool mDestroyed = false;
};
