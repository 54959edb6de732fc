// The simulation manager as the awareness sees the world: its list of objects, the main
// clock, the scene's ray cast, the spotting ranges, the debug shadow modes and the local
// players' soldiers as listeners; the frame's awareness step and the combat notices; and
// the hooks into the awareness manager's sound propagation.
#include "core/math/KQLine3.h"
#include "frame/clock/KQClockMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kNightVisionSpotting = 1.3f;

const VokSimController* AsController(const IAwarenessUnit* unit) {
    return unit ? dynamic_cast<const VokSimController*>(unit) : nullptr;
}

}  // namespace

void VokSimulationMgr::SoundPropagationHookA() {
    if (mAwarenessMgr) mAwarenessMgr->GetSoundPropagation().Reset();
}

void VokSimulationMgr::SoundPropagationHookB() {
    if (mAwarenessMgr) mAwarenessMgr->GetSoundPropagation().Clear();
}

void VokSimulationMgr::PropagateSound(SoundPropagationParms& sound) { UpdateSoundPropagation(sound); }

IAwarenessUnit* VokSimulationMgr::FindAwarenessUnit(std::int32_t gameObjectID) const {
    // Only listed objects take part in the awareness.
    VokSimController* found = sim_combat::FindController(static_cast<std::uint32_t>(gameObjectID));
    return found && found->GetPrev() && found->GetNext() ? found : nullptr;
}

float VokSimulationMgr::GetTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

bool VokSimulationMgr::IsActionRunning() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InActionPhase() && AreObjectUpdatesActive();
}

bool VokSimulationMgr::CastAwarenessRay(const KQVector3& from, const KQVector3& direction, float length,
                                        const IAwarenessUnit* ignore, const IAwarenessUnit* ignoreAlso,
                                        std::uint32_t excludeMask) const {
    const SimScene* scene = SimScene::Get();
    if (!scene || !(length > 0.0f)) return false;
    SimCastRayResult hit;
    if (!scene->CastRay(KQLine3(from, direction), hit, length, AsController(ignore), excludeMask, false)) return false;
    // Reaching the second object left out (a vehicle looked at) is no obstruction.
    const VokSimController* also = AsController(ignoreAlso);
    return !(also && (hit.mController == also || (hit.mOwner && hit.mOwner->GetVokSimController() == also)));
}

float VokSimulationMgr::GetSpottingDistance(bool nightVision) const {
    return nightVision ? mSpottingDistance * kNightVisionSpotting : mSpottingDistance;
}

bool VokSimulationMgr::IsTeamShadowOn() const {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    return rules && rules->IsTeamShadowOn();
}

bool VokSimulationMgr::IsShadowOn() const {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    return rules && rules->IsShadowOn();
}

std::int32_t VokSimulationMgr::GetListenerPositions(KQVector3* positions, std::int32_t max) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state || !positions) return 0;
    std::int32_t count = 0;
    for (std::uint32_t player = 0; player < kMaxSplitScreenViews && count < max; ++player) {
        if (!state->IsPlayerActive(player)) continue;
        const std::uint32_t avatar = state->GetAvatarID(player);
        if (avatar == kInvalidGameObjectID) continue;
        if (const VokSimController* soldier = GetPlayerHuman(player)) positions[count++] = soldier->GetViewPosition();
    }
    return count;
}

std::int32_t VokSimulationMgr::GetActiveLocalPlayerCount() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return 0;
    std::int32_t count = 0;
    for (std::uint32_t player = 0; player < kMaxSplitScreenViews; ++player)
        if (state->IsPlayerActive(player)) ++count;
    return count;
}

void VokSimulationMgr::UpdateSoundPropagation(SoundPropagationParms& parms) const {
    if (mAwarenessMgr) mAwarenessMgr->GetSoundPropagation().UpdateSource(parms);
}

void VokSimulationMgr::UpdateAwareness(float frameTime) {
    if (!mAwarenessMgr) return;
    for (VokSimController* soldier : mSoldiers) {
        soldier->DecayHearingThreshold(frameTime);
        // A soldier that joined after the images were made brings its number with it; its
        // image is made here (a number past the listed objects is refused with a line).
        const std::int32_t index = soldier->GetAwarenessIndex();
        if (mAwarenessMgr->IsInitialized() && index >= mAwarenessMgr->GetBrainArraySize())
            mAwarenessMgr->AddNewAwarenessIndex(index);
    }
    mAwarenessMgr->Update();
}

void VokSimulationMgr::NotifyFiredWeapon(VokSimController* shooter, std::int32_t noise) {
    if (!shooter || !mAwarenessMgr || !mAwarenessMgr->IsInitialized()) return;
    mAwarenessMgr->OnControllerFiredWeapon(noise, shooter);
}

void VokSimulationMgr::NotifyBulletPass(VokSimController* listener, VokSimController* shooter, const KQVector3& where) {
    if (!listener || !mAwarenessMgr || !mAwarenessMgr->IsInitialized() || !mAwarenessMgr->GetImage(listener)) return;
    mAwarenessMgr->AddBulletPass(listener, shooter, where);
}

void VokSimulationMgr::NotifyExplosion(VokSimController* listener, VokSimController* source, const KQVector3& where,
                                       bool ofExplosive) {
    if (!listener || !mAwarenessMgr || !mAwarenessMgr->IsInitialized() || !mAwarenessMgr->GetImage(listener)) return;
    mAwarenessMgr->AddExplosion(listener, source, where, ofExplosive);
}
