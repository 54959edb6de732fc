/*
 * Puts the vehicle AI's frame behind a time gate and answers the jet's hit and range questions.
 * Update returns early for a jet out of action or before mNextUpdateTime, and takes the next time
 * from the vehicle only after the frame has run. Read and Write carry that time after the base
 * records, so their order must match.
 */
#include "unitai/JetAI.h"

#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/SimVehicle.h"
#include "simulation/SimObjectLookups.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kScatterHeight = 1.0f;
constexpr float kScatterRadius = 5.0f;
constexpr float kScatterMinCover = 3.0f;

}  // namespace

float JetAI::CurrentTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

void JetAI::Update() {
    const auto* jet = dynamic_cast<const SimVehicle*>(sim_lookup::GetSimVehicle(GetControllerID()));
    if (jet && jet->IsOutOfAction()) return;
    if (CurrentTime() < mNextUpdateTime) return;
    VehicleAI::Update();
    // Without a vehicle the gate stays where it was, so the next call runs the frame again.
    if (mSimVehicle) mNextUpdateTime = mSimVehicle->GetNextUpdateTime() + kUpdateDelay;
}

void JetAI::Reset() { SendStatusRecord(kStatusCategoryAir); }

void JetAI::ReactToHit() {
    const VokSimController* jet = sim_lookup::GetSimVehicle(GetControllerID());
    const SimScene* scene = SimScene::Get();
    if (!jet || !scene) return;
    const KQVector3 at = jet->GetWorldPosition();
    float ground = 0.0f;
    // At height 12 over ground at 10.5 the gap of 1.5 passes; a gap of exactly 1 does not.
    if (!scene->FindHeight(at, &ground, false) || !(at.z - ground > kScatterHeight)) return;
    if (const VokAIMgr* mgr = VokAIMgr::Get()) mgr->ScatterHumansFrom(at, kScatterRadius, kScatterMinCover);
}

bool JetAI::CanEngageTargetAt(const VokSimController* target, float distance) const {
    return (target && target->IsSimVehicle()) || GetTargetEngageRange() >= distance;
}

bool JetAI::Read(VokStreamReader& in) {
    if (!AI::Read(in) || !VehicleAI::Read(in)) return false;
    const float next = in.Get<float>();
    if (!in.Ok()) return false;
    // Stored only once the stream is known good, so a failed read keeps the old time.
    mNextUpdateTime = next;
    return true;
}

void JetAI::Write(std::ostream& out) const {
    AI::Write(out);
    VehicleAI::Write(out);
    VokPut<float>(out, mNextUpdateTime);
}
