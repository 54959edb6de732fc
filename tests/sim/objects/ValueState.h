// A replicated state of one value for the game-object tests: sent when the value changes
// or when the broadcast is due, as the update message of a simulated map object.
#pragma once

#include <cstdint>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/objects/KQGameObjectState.h"

namespace sim_test {

template <std::uint16_t ClassID>
class ValueStateOf : public KQGameObjectState {
public:
    std::uint16_t GetClassID() const override { return ClassID; }
    bool CopyIfChanged(const KQGameObjectState* current) override {
        const auto* live = static_cast<const ValueStateOf*>(current);
        if (GetOnlyIfChanged() != 0 && live->mValue == mValue) return false;
        mValue = live->mValue;
        return true;
    }
    void WriteToMessage(KQGameMessage* msg) const override {
        msg->SetMessageID(kMsgID_UpdateSimDynamic);
        msg->AddPayload(GetOnlyIfChanged() != 0);
        msg->AddPayload(mValue);
    }
    int mValue = 0;
};

}  // namespace sim_test
