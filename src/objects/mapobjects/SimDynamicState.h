// SimDynamicState: the replicated state of a movable map object: its time and one flags byte
// (bit 0 the animation runs, bits 1-3 a spotlight's beam). Glass and targets use it under
// their own class ids. It goes out only when the object asks for an immediate broadcast.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimDynamicState = 42;
inline constexpr std::uint16_t kClassID_SimGlassState = 48;
inline constexpr std::uint16_t kClassID_SimTargetState = 51;

class SimDynamicState : public KQGameObjectState {
public:
    static constexpr std::uint8_t kFlag_Animating = 1;

    explicit SimDynamicState(std::uint16_t classID = kClassID_SimDynamicState) : mClassID(classID) {}

    std::uint16_t GetClassID() const override { return mClassID; }
    // mTime (float), mFlags (u8). A short stream or a time that is not finite fails it.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // 436: payload 1 the flags byte.
    bool IsValid(KQGameMessage* msg) const override;
    void ReadFromMessage(KQGameMessage* msg) override;
    void WriteToMessage(KQGameMessage* msg) const override;
    std::uint16_t GetUpdateMessageID() const override;
    // Only in update mode 0 (a broadcast asked for): the flags are taken and the answer is true.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    void Clear() { mFlags = 0; }
    void CopyFrom(const SimDynamicState& other);
    // Time only moves forwards (asserts).
    void SetTime(float seconds);

    float mTime = 0.0f;
    std::uint8_t mFlags = 0;

private:
    std::uint16_t mClassID;
};
