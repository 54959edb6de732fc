// A soldier as a camera's leader: every answer comes from its simulated object and soldier
// query interfaces; without a bound soldier the answers are those of a soldier at rest at
// the origin.
#include "simulation/SimCameraSoldier.h"

#include <cmath>

#include "core/math/KQLine3.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/gametype/GameTypeFile.h"
#include "frame/clock/KQClockMgr.h"
#include "scene/portal/IActor.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "world/scene/SimScene.h"

namespace {

// A quarter turn (pi / 2, 90 degrees) in radians, the answer for both the current and the target
// field of view while no soldier is bound.
constexpr float kDefaultFieldOfView = 1.5707964f;
constexpr std::uint16_t kClass_Firearm = 34;

}  // namespace

// With no gun bound the reticule reads as unsteady, and its accuracy as 0.
bool SimCameraGunReticule::IsReticuleSteady() const { return mGun && mGun->IsReticuleSteady(); }

float SimCameraGunReticule::GetAccuracyFraction() const { return mGun ? mGun->GetReticuleAccuracyFraction() : 0.0f; }

// Only a controller with a soldier query interface is kept. The methods below rely on this: they
// test mSoldier alone and then use the interface without a null check. Binding null, or a
// controller that is no soldier, clears both the soldier and the gun.
void SimCameraSoldier::Bind(VokSimController* soldier) {
    mSoldier = soldier && soldier->GetSimHumanInterfaceConst() ? soldier : nullptr;
    // The manned gun is read here and not again, so a soldier who takes or leaves a gun shows it
    // only after the next Bind.
    mGunReticule.Bind(mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetMannedGun() : nullptr);
}

// Returns this same object, bound to the soldier found, so a later search or Bind also changes
// what an earlier caller's pointer answers for. A failed search returns null and leaves the
// previous binding in place.
ISimCameraLeader* SimCameraSoldier::FindCameraLeader(std::uint32_t gameObjectID) {
    VokSimController* found = sim_combat::FindController(gameObjectID);
    if (!found || !found->IsSimHuman() || !found->GetSimHumanInterfaceConst()) return nullptr;
    Bind(found);
    return this;
}

std::uint32_t SimCameraSoldier::GetCameraLeaderID() const { return mSoldier ? mSoldier->GetGameObjectID() : 0xFFFFFFFFu; }

KQVector3 SimCameraSoldier::GetEyePosition() const {
    if (!mSoldier) return KQVector3(0.0f, 0.0f, 0.0f);
    const KQVector3& camera = mSoldier->GetSimHumanInterfaceConst()->GetCameraPoint();
    // A camera point exactly at the origin is taken as not yet placed, and the view point stands
    // in for it.
    return camera.LengthSquared() > 0.0f ? camera : mSoldier->GetViewPosition();
}

KQVector3 SimCameraSoldier::GetFacingDirection() const {
    // The view goes where the soldier looks: his body turns after his look only once it is
    // 45 degrees ahead of it (or as he moves), and a view that waited for the body would
    // not show a smaller turn, nor a look up or down, at all.
    return GetAimLookDirection();
}

float SimCameraSoldier::GetCurrentFieldOfView() const {
    return mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetCurrentFieldOfView() : kDefaultFieldOfView;
}

float SimCameraSoldier::GetTargetFieldOfView() const {
    return mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetTargetFieldOfView() : kDefaultFieldOfView;
}

float SimCameraSoldier::GetMovementSpeed() const {
    if (!mSoldier) return 0.0f;
    // The length of the whole velocity vector, vertical part included: (3, 0, 4) gives 5.
    return std::sqrt(mSoldier->GetSimHumanInterfaceConst()->GetHumanVelocity().LengthSquared());
}

bool SimCameraSoldier::IsAttachedToVehicle() const {
    return mSoldier && mSoldier->GetSimHumanInterfaceConst()->IsAttachedToVehicle();
}

// Without a soldier this is true while IsProne is false, so an unbound leader counts as standing.
bool SimCameraSoldier::IsUpright() const { return !mSoldier || mSoldier->GetSimHumanInterfaceConst()->GetStance() == 0; }

bool SimCameraSoldier::IsProne() const { return mSoldier && mSoldier->GetSimHumanInterfaceConst()->IsProne(); }

bool SimCameraSoldier::IsPeekingLeft() const {
    return mSoldier && mSoldier->GetSimHumanInterfaceConst()->IsPeekingLeft();
}

KQVector3 SimCameraSoldier::GetAimLookDirection() const {
    if (!mSoldier) return KQVector3(1.0f, 0.0f, 0.0f);
    const KQVector3 look = mSoldier->GetSimHumanInterfaceConst()->GetLookDirection();
    const float length = std::sqrt(look.LengthSquared());
    // Scales the look to unit length, so (0, 3, 4) becomes (0, 0.6, 0.8). A zero look cannot be
    // divided by its length, so the interface's facing direction is returned as it is.
    // GetFacingDirection of this class also ends up here.
    return length > 0.0f ? look / length : mSoldier->GetSimHumanInterfaceConst()->GetFacingDirection();
}

KQVector3 SimCameraSoldier::GetAimMuzzlePosition() const {
    if (!mSoldier) return KQVector3(0.0f, 0.0f, 0.0f);
    const ISimHuman* human = mSoldier->GetSimHumanInterfaceConst();
    // An empty hand aims from the eye.
    return human->GetSelectedItem() ? human->GetMuzzlePosition(human->GetSelectedSlot()) : GetEyePosition();
}

std::int32_t SimCameraSoldier::GetAwarenessIndex() const { return mSoldier ? mSoldier->GetAwarenessIndex() : -1; }

std::int32_t SimCameraSoldier::GetCompanyID() const { return mSoldier ? mSoldier->GetTeam() : -1; }

bool SimCameraSoldier::HoldsAssistedFirearm() const {
    if (!mSoldier) return false;
    const ISimHuman* human = mSoldier->GetSimHumanInterfaceConst();
    const KQObject* item = human->GetSelectedItem();
    // An empty hand fails on the null item before its class is asked for. A firearm still fails
    // while the soldier's flag is set.
    return item && item->GetClassID() == kClass_Firearm && !human->IsFlagSet();
}

// Reads the soldier's own reticule even while he mans a gun; the gun's is reached through
// GetMannedGunReticule.
bool SimCameraSoldier::IsReticuleSteady() const {
    return mSoldier && mSoldier->GetSimHumanInterfaceConst()->IsReticuleSteady();
}

KQVector3 SimCameraSoldier::GetLeaderPosition() const {
    return mSoldier ? mSoldier->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}

KQQuat SimCameraSoldier::GetLeaderRotation() const {
    // The world pose is asked for only when the soldier has both an actor and a scene node;
    // otherwise the base class's default rotation is the answer.
    return mSoldier && mSoldier->GetActor() && mSoldier->GetNode() ? mSoldier->GetWorldPose().mRotation
                                                                   : ISimCameraLeader::GetLeaderRotation();
}

bool SimCameraSoldier::IsBodyHidden() const {
    // The hidden flag is the state flag of the soldier's scene node.
    return !mSoldier || !mSoldier->GetNode() || mSoldier->GetNodeFlag();
}

void SimCameraSoldier::SetBodyHidden(bool hidden) {
    IActor* actor = mSoldier ? mSoldier->GetActor() : nullptr;
    // Without an actor or a node the request is dropped, not remembered, so it has to be made
    // again once the body exists.
    if (!actor || !actor->GetNode()) return;
    if (hidden) actor->Hide();
    else actor->Show();
}

bool SimCameraSoldier::IsLocalPlayerLeader() const { return mSoldier && mSoldier->IsLocalPlayerControlled(); }

std::uint8_t SimCameraSoldier::GetLeaderControllerIndex() const {
    // 255 stands for no soldier here, as an unsigned byte cannot hold -1.
    return mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetPlayerNdx() : 255;
}

float SimCameraSoldier::GetAccuracyFraction() const {
    return mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetReticuleAccuracyFraction() : 0.0f;
}

void SimCameraSoldier::SetFieldsOfView(float radians) {
    // A dynamic_cast of a null pointer gives null, so this one test covers both an unbound leader
    // and a soldier without the control interface.
    if (auto* control = dynamic_cast<ISimHumanControl*>(mSoldier)) control->SetFieldsOfView(radians);
}

KQVector3 SimCameraSoldier::GetAnimatedHeadPosition() const {
    return mSoldier ? mSoldier->GetSimHumanInterfaceConst()->GetHeadPosition(1) : KQVector3(0.0f, 0.0f, 0.0f);
}

const char* SimCameraSoldier::GetLeaderName() const { return mSoldier ? mSoldier->GetName() : nullptr; }

bool SimCameraSceneRays::CastCameraRay(const KQVector3& from, const KQVector3& direction, float length,
                                       std::uint32_t mask, float& hitDistance) const {
    const SimScene* scene = SimScene::Get();
    const float unit = std::sqrt(direction.LengthSquared());
    // No direction (a camera standing at the eye) has nothing to hit.
    if (!scene || !(length > 0.0f) || !(unit > 0.5f)) return false;
    SimCastRayResult hit;
    // Dividing by the direction's length keeps hit distances in world units: (0, 0, 2) is cast as
    // (0, 0, 1). On a miss hitDistance is left untouched.
    if (!scene->CastRay(KQLine3(from, direction / unit), hit, length, nullptr, mask, false)) return false;
    hitDistance = hit.mDistance;
    return true;
}

const ISimAimCandidate* SimCameraAimWorld::FindAimCandidate(std::int32_t id) const {
    VokSimController* found = id >= 0 ? sim_combat::FindController(static_cast<std::uint32_t>(id)) : nullptr;
    // A controller must have a neighbour on both sides in the list to be a candidate; one that is
    // found but not linked in gives null.
    return found && found->GetPrev() && found->GetNext() ? found : nullptr;
}

float SimCameraAimWorld::GetAimTime() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

bool SimCameraAimWorld::IsAimAssistEnabled(std::uint32_t) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    // Without a game description assistance stays on. Past this line state is known to be
    // non-null, since game could only come from it.
    if (!game) return true;
    // The lobby setting counts only outside single player, so a solo or team value there does not
    // switch assistance off. The difficulty test then applies to the games that remain.
    if (!state->InSinglePlayerMode() &&
        (game->GetLobbyConfig() == kLobbyMultiplayerSolo || game->GetLobbyConfig() == kLobbyMultiplayerTeam))
        return false;
    return game->GetDifficulty() != kDifficultyHard;
}

bool SimCameraAimWorld::CastAimRay(const KQVector3& from, const KQVector3& to, std::int32_t& hitID) const {
    // Cleared first, so that -1 comes back on a miss and also on a hit that belongs to no
    // controller. The two differ only in the returned bool.
    hitID = -1;
    const SimScene* scene = SimScene::Get();
    const KQVector3 line = to - from;
    const float length = std::sqrt(line.LengthSquared());
    if (!scene || !(length > 0.0f)) return false;
    SimCastRayResult hit;
    // The ray ends at the target point, so nothing beyond it can be hit: from the origin to (0, 6,
    // 8) it runs 10 units along (0, 0.6, 0.8).
    if (!scene->CastRay(KQLine3(from, line / length), hit, length, nullptr, kAimRayMask, false)) return false;
    // The controller named by the hit comes first; the hit's owner is asked for one only when
    // there is none.
    VokSimController* owner = hit.mController ? hit.mController : (hit.mOwner ? hit.mOwner->GetVokSimController() : nullptr);
    if (owner) hitID = static_cast<std::int32_t>(owner->GetGameObjectID());
    return true;
}
