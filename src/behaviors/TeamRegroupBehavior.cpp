#include "behaviors/TeamRegroupBehavior.h"

#include "frame/messages/VokStreamReader.h"

void TeamRegroupBehavior::Reset() {
    mRegroupState = 0;
    mDestination = KQVector3(0.0f, 0.0f, 0.0f);
    mMergeEE = 0;
    mMergeTo = 0;
    Behavior::Reset();
}

void TeamRegroupBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mRegroupState);
    VokPutVector(out, mDestination);
    VokPut<std::int32_t>(out, mMergeEE);
    VokPut<std::int32_t>(out, mMergeTo);
}

bool TeamRegroupBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 destination = in.Vector();
    const std::int32_t mergeEE = in.Get<std::int32_t>();
    const std::int32_t mergeTo = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mRegroupState = state;
    mDestination = destination;
    mMergeEE = mergeEE;
    mMergeTo = mergeTo;
    return true;
}
