#include "behaviors/OrderBehaviors.h"

#include "ai/AIParams.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/SimObjectLookups.h"

namespace {

constexpr std::uint32_t kNoSoldier = 0xFFFFFFFFu;

}  // namespace

// --- TeamTakeCoverBehavior

TeamTakeCoverBehavior::TeamTakeCoverBehavior() : mSearchRadius(AIParam(AIParams::aipShortCoverSearch)) {}

void TeamTakeCoverBehavior::Reset() {
    mCoverState = 0;
    mCheckLeader = false;
    mSearchRadius = AIParam(AIParams::aipShortCoverSearch);
    Behavior::Reset();
}

void TeamTakeCoverBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mCheckLeader);
    VokPut<float>(out, mSearchRadius);
    VokPut<std::int32_t>(out, mCoverState);
}

bool TeamTakeCoverBehavior::ReadFields(VokStreamReader& in) {
    const bool check = in.Get<bool>();
    const float radius = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mCheckLeader = check;
    mSearchRadius = radius;
    mCoverState = state;
    return true;
}

// --- TeamProtectFriendlyBehavior

void TeamProtectFriendlyBehavior::Reset() {
    mTargetID = kNoSoldier;
    mArrivalDistance = 1.0f;
    mMembersTold = false;
    mProtectState = 0;
    Behavior::Reset();
}

void TeamProtectFriendlyBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mTargetID);
    VokPut<float>(out, mArrivalDistance);
    VokPut<std::uint8_t>(out, mMembersTold);
    VokPut<std::int32_t>(out, mProtectState);
}

bool TeamProtectFriendlyBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t target = in.Get<std::uint32_t>();
    const float distance = in.Get<float>();
    const bool told = in.Get<bool>();
    const std::int32_t state = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mTargetID = target;
    mArrivalDistance = distance;
    mMembersTold = told;
    mProtectState = state;
    return true;
}

// --- TeamSuppressBehavior

void TeamSuppressBehavior::SetTargetLocation(const KQVector3& location) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mTargetLocation = location;
    mHasSuppressPoint = false;
}

void TeamSuppressBehavior::SetSuppressPoint(const KQVector3& point) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mSuppressPoint = point;
    mHasSuppressPoint = true;
}

void TeamSuppressBehavior::SetTarget(std::uint32_t soldierID) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mTargetID = soldierID;
}

void TeamSuppressBehavior::Reset() {
    mTargetLocation = KQVector3(1.0f, 0.0f, 0.0f);
    mSuppressPoint = KQVector3(0.0f, 0.0f, 0.0f);
    mHasSuppressPoint = false;
    mTargetID = kNoSoldier;
    mSuppressState = 0;
    mReserved = 0;
    mEndTime = 0.0f;
    mGrenadeUsed = false;
    Behavior::Reset();
}

void TeamSuppressBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mTargetLocation);
    VokPutVector(out, mSuppressPoint);
    VokPut<std::uint8_t>(out, mHasSuppressPoint);
    VokPut<std::int32_t>(out, mSuppressState);
    VokPut<std::uint8_t>(out, mReserved);
    VokPut<float>(out, mEndTime);
    VokPut<std::uint32_t>(out, mTargetID);
}

bool TeamSuppressBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const KQVector3 point = in.Vector();
    const bool hasPoint = in.Get<bool>();
    const std::int32_t state = in.Get<std::int32_t>();
    const std::uint8_t reserved = in.Get<std::uint8_t>();
    const float end = in.Get<float>();
    const std::uint32_t target = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    mTargetLocation = location;
    mSuppressPoint = point;
    mHasSuppressPoint = hasPoint;
    mSuppressState = state;
    mReserved = reserved;
    mEndTime = end;
    // A target that names no soldier here is none.
    mTargetID = target != kNoSoldier && sim_lookup::GetSimHuman(target) ? target : kNoSoldier;
    return true;
}
