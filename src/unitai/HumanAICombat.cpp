#include "unitai/HumanAICombat.h"

#include "frame/messages/VokStreamReader.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"

namespace {

constexpr std::uint32_t kNoID = 0xFFFFFFFFu;

std::uint32_t IDOf(const VokSimController* c) { return c ? c->GetGameObjectID() : kNoID; }

}  // namespace

void HumanAICombat::Reset() {
    mAccuracyScale = 1.0f;
    mThreat = nullptr;
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mNextThreat = nullptr;
    mBurstStartTime = 0.0f;
    mLastBurstShotTime = 0.0f;
    mFiringMode = fmAimed;
    mHoldFireEndTime = 0.0f;
}

void HumanAICombat::Save(std::ostream& out) const {
    VokPut<float>(out, mAccuracyScale);
    VokPut<std::uint32_t>(out, IDOf(mThreat));
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint32_t>(out, IDOf(mNextThreat));
    VokPut<float>(out, mBurstStartTime);
    VokPut<float>(out, mLastBurstShotTime);
    VokPut<std::int32_t>(out, mFiringMode);
    VokPut<float>(out, mHoldFireEndTime);
}

bool HumanAICombat::Load(VokStreamReader& in) {
    const float scale = in.Get<float>();
    const auto threat = in.Get<std::uint32_t>();
    const KQVector3 target = in.Vector();
    const auto next = in.Get<std::uint32_t>();
    const float burst = in.Get<float>();
    const float lastShot = in.Get<float>();
    const auto mode = in.Get<std::int32_t>();
    const float hold = in.Get<float>();
    if (!in.Ok()) return false;
    mAccuracyScale = scale;
    if (threat != kNoID) mThreat = sim_lookup::GetSimHuman(threat);
    mTargetLocation = target;
    if (next != kNoID) mNextThreat = sim_lookup::GetSimHuman(next);
    mBurstStartTime = burst;
    mLastBurstShotTime = lastShot;
    mFiringMode = mode;
    mHoldFireEndTime = hold;
    return true;
}
