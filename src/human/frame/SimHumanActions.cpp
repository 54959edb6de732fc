// The soldier's actions: button edges between the previous and the current state, the four
// trigger handlers, what the soldier can operate ahead of it (a gun to man, a wounded soldier
// to treat, a weapon cache, a supply point, an obstacle to clamber over), the action asked
// for while the action button is held, the use of a supply point, the gun it was told to man
// and the weapons hung on their holster points.
#include <cmath>

#include "assets/character/IMotionManager.h"
#include "core/console/KQConsole.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQTransform.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "hud/IVokDisplayMgr.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/queries/ISimSupplyPoints.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using soldier_frame::kDefaultFieldOfView;
using soldier_frame::Now;

namespace {

// One switch for all soldiers, flipped by the console function below; UpdateManipulationTarget
// then draws its probe and the clamber point.
bool gClamberBall = false;
void ToggleClamberBall(KQConsoleVariable*, std::int32_t, char**) { gClamberBall = !gClamberBall; }
KQConsoleFunction gClamberBallFunction("clamberball", ToggleClamberBall, 0, false);
// Its spheres: the probe on the ground ahead, and the clamber point found.
constexpr float kClamberBallRadius = 0.05f;
constexpr std::uint32_t kClamberProbeColour = 0xFFFFFFFFu;
constexpr std::uint32_t kClamberPointColour = 0xFFFFF00Fu;

// The values of mManipulationType. The type alone starts a clamber or a supply point; the cache,
// gun and medic kinds come with a mManipulationTarget.
constexpr std::int32_t kManipulate_None = 0;
constexpr std::int32_t kManipulate_Clamber = 1;
constexpr std::int32_t kManipulate_WeaponCache = 2;
constexpr std::int32_t kManipulate_SupplyPoint = 3;
constexpr std::int32_t kManipulate_StationaryGun = 4;
constexpr std::int32_t kManipulate_Medic = 5;

// Used both for the search for controllers and for the one for supply points.
constexpr float kManipulationRange = 2.0f;
// A player's action button takes him into a vehicle whose body is this near (metres).
constexpr float kVehicleReach = 2.0f;
// How far beyond the soldier's collision radius the clamber probe is placed.
constexpr float kProbeMargin = 0.1f;
// Distances from the soldier to the clamber point, one for each band of obstacle height;
// ClamberReach picks among them.
constexpr float kClamberReachHigh = 0.98f;
constexpr float kClamberReachMedium = 0.76f;
constexpr float kClamberReachLow = 1.07f;
// An obstacle may exceed the high clamber height by this factor: with the fallback of 1.1 the
// limit is 1.32.
constexpr float kClamberTopShare = 1.2f;
// The ground under the clamber probe is looked for from this far above the soldier's feet,
// over the highest obstacle a clamber takes.
constexpr float kClamberProbeLift = 2.0f;
constexpr float kSupplyPointTime = 10.0f;
constexpr std::uint32_t kSupplyPanelKind = 13;
constexpr float kHolsterScreenSize = 1.5f;
constexpr std::uint8_t kNextSelector = 255;
// The two lookups on the navigation mesh answer with these values when a point lies in no room or
// no polygon.
constexpr std::uint8_t kNoRoom = 255;
constexpr std::uint16_t kNoPolygon = 0xFFFF;

KQPerfLabel gManipulationLabel("UpdateActions_UpdateManipulationTarget");
KQPerfLabel gPerformLabel("UpdateActions_PerformAction");
KQPerfLabel gNavCheckLabel("UpdateManipulationTarget_NavCheck");
KQPerfLabel gMeshIndexLabel("UpdateManipulationTarget_GetMeshIndex");
KQPerfLabel gFindHeightLabel("UpdateManipulationTarget_FindHeight");
KQPerfLabel gAttachmentsLabel("SimHumanUpdate_UpdateAttachments");

float ClamberHigh() {
    const SimConstants* c = SimConstants::Get();
    // This and the next three functions use a built-in value while no SimConstants exist, so the
    // clamber test has usable numbers either way.
    return c ? c->GetClamberHeightHigh() : 1.1f;
}
float ClamberMedium() {
    const SimConstants* c = SimConstants::Get();
    return c ? c->GetClamberHeightMedium() : 0.9f;
}
float StepHeight() {
    const SimConstants* c = SimConstants::Get();
    return c ? c->GetStepHeight() : 0.5f;
}
float ProbeRadius() {
    const SimConstants* c = SimConstants::Get();
    return c ? c->GetNavMeshProbeRadius() : 0.35f;
}

// The point lies on the navigation mesh, in a polygon of a room.
bool OnWalkableRoom(const NavigationMesh& mesh, const KQVector3& point) {
    return mesh.GetRoomIndex(point) != kNoRoom && mesh.GetMeshIndex(point) != kNoPolygon;
}

// The node's local transform becomes the rotation and position; its bounds follow.
void PlaceNode(KQNode& node, const KQQuat& rotation, const KQVector3& position) {
    KQTransform transform;
    transform.SetRotation(KQMatrix33(rotation));
    transform.SetTranslation(position);
    node.SetLocalTransform(transform);
    node.UpdateBoundingSphere();
}

void HidePanel(std::uint32_t id) {
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->HideActionPanel(id);
}

}  // namespace

// --- Button edges

void SimHuman::UpdateActions() {
    // Runs ahead of the return for falling soldiers, so the end of a clamber is logged even when
    // it leads into a fall.
    LogClamberEdges();
    // A rider is off the ground: his action button gets him off.
    if (mIsAttachedToVehicle) {
        // A rider's press is handled before the falling test, so that test cannot keep him from
        // getting off. Soldiers on foot are served by the second call further down.
        UpdateVehicleAction(mCurrentState.IsActionButton(SimHumanState::kButton_PerformAction) &&
                            !mLastState.IsActionButton(SimHumanState::kButton_PerformAction));
    }
    if (mCurrentState.IsFalling()) {
        // A falling soldier can operate nothing, and returning here also skips his reload,
        // selector, action and trigger handling for the frame.
        mManipulationType = kManipulate_None;
        return;
    }
    {
        KQPerfScope scope(gManipulationLabel);
        // The target is refreshed before the buttons are read, since both PerformAction and the
        // vehicle search depend on it.
        UpdateManipulationTarget();
    }
    const SimHumanState& before = mLastState;
    // A press is the frame in which a button is down now and was up in the previous state; holding
    // it gives no second press.
    const auto pressed = [&](std::uint8_t button) {
        return mCurrentState.IsActionButton(button) && !before.IsActionButton(button);
    };
    // Reloading also ends a zoom and asks for the default field of view back.
    if (pressed(SimHumanState::kButton_Reload)) {
        mFrame.reloadRequested = true;
        mIsZoomed = false;
        mCurrentState.SetTargetFieldOfView(kDefaultFieldOfView);
    }
    // The selector does not move while the trigger is held or the weapon is firing.
    if (pressed(SimHumanState::kButton_Selector) && !mCurrentState.IsActionButton(SimHumanState::kButton_UseItem) &&
        !mCurrentState.IsFiringWeapon()) {
        AdvanceSelector();
        // The press is used up here, and what remains in the state is the request for a selector
        // position.
        mCurrentState.SetActionButton(SimHumanState::kButton_Selector, false);
        mCurrentState.SetRequestedSelectorPosition(kNextSelector);
    }
    // Placed before PerformAction and tied to the press, so holding the button does not ask for a
    // vehicle again each frame.
    if (!mIsAttachedToVehicle) UpdateVehicleAction(pressed(SimHumanState::kButton_PerformAction));
    const bool action = mCurrentState.IsActionButton(SimHumanState::kButton_PerformAction);
    if (action) {
        KQPerfScope scope(gPerformLabel);
        // Called in every frame the button is down, because supply point usage advances only from
        // here; letting go ends that usage below.
        PerformAction();
    } else if (before.IsActionButton(SimHumanState::kButton_PerformAction)) {
        StopSupplyPointUsage();
    }
    const bool now = mCurrentState.IsActionButton(SimHumanState::kButton_UseItem);
    const bool was = before.IsActionButton(SimHumanState::kButton_UseItem);
    // Picks the handler from the trigger's two states: 0 just pressed, 1 held, 2 just released, 3
    // up. Down now and down before gives 1. An empty slot is skipped.
    const int which = now && !was ? 0 : (now && was ? 1 : (!now && was ? 2 : 3));
    if (SimHumanFrameRecord::TriggerHandler handler = mFrame.trigger[which]) (this->*handler)();
}

void SimHuman::UpdateRiderActionEdges() {
    // The rider's short form of the edges in UpdateActions: a reload does not touch the zoom, and
    // the selector is not held back by the trigger or by firing.
    const SimHumanState& before = mLastState;
    if (mCurrentState.IsActionButton(SimHumanState::kButton_Reload) &&
        !before.IsActionButton(SimHumanState::kButton_Reload))
        mFrame.reloadRequested = true;
    if (mCurrentState.IsActionButton(SimHumanState::kButton_Selector) &&
        !before.IsActionButton(SimHumanState::kButton_Selector)) {
        AdvanceSelector();
        mCurrentState.SetActionButton(SimHumanState::kButton_Selector, false);
        mCurrentState.SetRequestedSelectorPosition(kNextSelector);
    }
}

void SimHuman::UpdatePendingStationaryGun() {
    if (mGunToManID == -1) return;
    VokSimController* controller = sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mGunToManID));
    // Cleared before the lookup result is examined, so a gun that cannot be found is tried once
    // and not again in every frame.
    mGunToManID = -1;
    if (!controller) return;
    ISimGun* gun = controller ? controller->GetSimGunInterface() : nullptr;
    KQASSERT(gun && "(dynamic_cast< SimGun* > (obj))");
    if (!gun) return;
    // The soldier's reference, the gun's gunner and the trigger handlers are set together, so that
    // both sides agree on who mans the gun.
    mStationaryGun = controller;
    gun->SetGunner(this);
    InstallGunHooks();
}

void SimHuman::InstallGunHooks() {
    // The slots follow the index computed in UpdateActions: pressed, held, released, up. A
    // different order would fire the wrong handler.
    mFrame.trigger[0] = &SimHuman::OnGunUsePressed;
    mFrame.trigger[1] = &SimHuman::OnGunUseHeld;
    mFrame.trigger[2] = &SimHuman::OnGunUseReleased;
    mFrame.trigger[3] = &SimHuman::OnEmptyUse;
    mFrame.gunTriggers = true;
}

// --- What the soldier can operate

// The log marks the frame a soldier's clamber starts (where he stands, the height, the point he
// climbs to) and the frame it ends (where it put him).
void SimHuman::LogClamberEdges() {
    // mFrame.clambering holds the last state logged, so a line is written only when it changes.
    const bool clambering = IsClambering();
    if (clambering == mFrame.clambering) return;
    mFrame.clambering = clambering;
    const KQVector3& at = mCurrentState.GetLocation();
    if (clambering) {
        // The point and height are those the last successful clamber test in
        // UpdateManipulationTarget stored.
        const KQVector3& to = mFrame.clamberPoint;
        KQChannelLine(0, "SimHuman: ", GetName(), " clambers over ", mFrame.clamberHeight, " m from (", at.x, ", ",
                      at.y, ", ", at.z, ") to (", to.x, ", ", to.y, ", ", to.z, ")");
    } else {
        KQChannelLine(0, "SimHuman: ", GetName(), " has clambered, at (", at.x, ", ", at.y, ", ", at.z, ")");
    }
}

// Gives 0 for a height that cannot be clambered. With the fallback heights of 0.5, 0.9 and 1.1, a
// height of 0.4 gives 0, 0.7 gives 1.07, 1.0 gives 0.76, 1.2 gives 0.98 and 1.4, being over 1.32,
// gives 0 again. The negated test also turns NaN into 0.
float SimHuman::ClamberReach(float height) {
    if (!(StepHeight() <= height && height <= kClamberTopShare * ClamberHigh())) return 0.0f;
    if (height > ClamberHigh()) return kClamberReachHigh;
    return height > ClamberMedium() ? kClamberReachMedium : kClamberReachLow;
}

void SimHuman::UpdateManipulationTarget() {
    // On frames when the test is not due, the previous type and target stay in force; the return
    // therefore has to come before they are cleared.
    if (!IsActionFrame(4)) return;
    mManipulationType = kManipulate_None;
    mManipulationTarget = nullptr;
    // Clearing comes first, so a soldier who is busy, clambering, prone or riding is left with
    // nothing to operate.
    if (IsBusy() || IsClambering() || mStance == kProneStanceType || mFrame.riding) return;

    std::int32_t type = kManipulate_None;
    // A controller found here ends the search even when its type is none, so a gun that cannot be
    // manned hides a supply point or an obstacle behind it. Controllers come first, then supply
    // points, then the clamber.
    if (VokSimController* target = FindControllerTarget(type)) {
        // A target of an unexpected kind goes on as none.
        mManipulationType = type;
        mManipulationTarget = type != kManipulate_None ? target : nullptr;
        return;
    }
    if (const ISimSupplyPoints* points = ISimSupplyPoints::Get()) {
        const std::uint8_t index = points->FindInRange(mCurrentState.GetLocation(), kManipulationRange);
        if (index != kNoSupplyPoint) {
            mManipulationType = kManipulate_SupplyPoint;
            mPotentialSupplyPointIndex = index;
            return;
        }
    }

    // The clamber test over the navigation mesh.
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh || mesh->GetNumPolygons() == 0) return;
    const KQVector3& L = mCurrentState.GetLocation();
    const KQVector3& o = GetCollisionOffset();
    const KQVector3 f = GetFacingDirection();
    // The probe lies just ahead of the body: with a collision radius of 0.3 it is 0.4 from the
    // offset location.
    KQVector3 p = L + o + f * (GetCollisionRadius() + kProbeMargin);
    {
        KQPerfScope scope(gNavCheckLabel);
        bool clamber = false;
        // Goes on only when the query returns true and also sets clamber for the line from the
        // soldier to the probe.
        if (!KQPathFunctions::IsStraightLineWalkable(*mesh, L, p, &clamber) || !clamber) return;
    }
    {
        KQPerfScope scope(gMeshIndexLabel);
        if (!OnWalkableRoom(*mesh, p)) return;
    }
    float ground = 0.0f;
    {
        KQPerfScope scope(gFindHeightLabel);
        if (!scene->FindHeight(KQVector3(p.x, p.y, L.z + kClamberProbeLift), &ground, false)) return;
    }
    // The obstacle's height is measured from the soldier's feet: feet at 10.0 and ground at 10.9
    // give 0.9.
    const float h = ground - L.z;
    p.z = ground;
    if (gClamberBall) SimDebugShapes::Get().AddSphere(p, kClamberBallRadius, kClamberProbeColour);
    const float k = ClamberReach(h);
    if (k <= 0.0f) return;
    // The landing point is measured from the soldier and not from the probe, so the reach is not
    // added to the probe distance.
    KQVector3 q = L + o + f * k;
    if (!OnWalkableRoom(*mesh, q)) return;
    KQVector3 free = q;
    // Any collision at the landing point rules the clamber out; the position written to free is
    // not used.
    if (StaticCollision2D(q, free, ProbeRadius(), true, static_cast<std::int32_t>(mStance), false)) return;
    // The landing point takes the ground height found at the probe.
    q.z = ground;
    if (gClamberBall) SimDebugShapes::Get().AddSphere(q, kClamberBallRadius, kClamberPointColour);
    // Stored only after every test has passed, so the point and height belong to an obstacle that
    // can be clambered.
    mFrame.clamberPoint = q;
    mFrame.clamberHeight = h;
    mManipulationType = kManipulate_Clamber;
}

// Shared by UpdateManipulationTarget and PerformAction, so both search with the same range and the
// same rules. It can return a target while type is none.
VokSimController* SimHuman::FindControllerTarget(std::int32_t& type) {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    VokSimController* target = sim ? sim->FindManipulationTarget(this, kManipulationRange) : nullptr;
    type = ClassifyTarget(target);
    return target;
}

std::int32_t SimHuman::ClassifyTarget(VokSimController* target) const {
    if (!target) return kManipulate_None;
    // The gun itself decides whether this soldier may man it; a refusal makes it no target and is
    // not logged.
    if (const ISimGun* gun = target->GetSimGunInterface())
        return gun->CanBeMannedBy(*this) ? kManipulate_StationaryGun : kManipulate_None;
    if (const ISimHuman* human = target->GetSimHumanInterfaceConst()) {
        // Being incapacitated outranks carrying items, so a wounded soldier is treated and not
        // used as a cache.
        if (human->IsIncapacitated()) return kManipulate_Medic;
        // The first item slot decides: a soldier who is not incapacitated counts as a cache only
        // with something in it.
        if (target->GetItem(0)) return kManipulate_WeaponCache;
        KQChannelLine(0, "SimHuman::UpdateManipulationTarget: Target ", target->GetName(),
                      " is a human, but not medic or weapon cache?");
        return kManipulate_None;
    }
    KQChannelLine(0, "SimHuman::UpdateManipulationTarget: Target ", target->GetName(), " is not a human or SimGun?");
    return kManipulate_None;
}

// --- The action button

void SimHuman::PerformAction() {
    // Usage under way takes the button over completely, so no other action starts while the supply
    // is running.
    if (IsUsingSupplyPoint()) {
        UpdateSupplyPointUsage();
        return;
    }
    const bool footing = mStance == kUprightStanceType || mStance == kCrouchStanceType;
    if (mManipulationTarget && footing) {
        // Requests are sent only by the console that owns the soldier, and not while he is busy.
        if (!IsLocalOwner() || IsBusy()) return;
        std::int32_t type = kManipulate_None;
        // The stored target may date from an earlier frame, as it is not refreshed in each one. A
        // fresh search must give the same controller, or nothing is sent.
        if (FindControllerTarget(type) != mManipulationTarget) return;
        const std::uint32_t id = GetGameObjectID();
        const std::uint32_t targetID = mManipulationTarget->GetGameObjectID();
        // Both ids as 32-bit unsigned ints, the form the simulation master reads.
        KQSendMessage(kMsgID_ManipulateController, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [id, targetID](KQGameMessage* msg) {
                          msg->AddPayload(static_cast<unsigned int>(id));
                          msg->AddPayload(static_cast<unsigned int>(targetID));
                      });
        auto* controller = dynamic_cast<VokSimController*>(mManipulationTarget);
        // For a gun the soldier's state is sent out at once, after the request.
        if (controller && controller->GetSimGunInterface()) BroadcastNow();
    } else if (mManipulationType == kManipulate_Clamber) {
        // A clamber starts in the motion controller directly and sends no request here.
        if (mHumanMotion) mHumanMotion->RequestState(HumanMotion::kState_Clamber);
    } else if (mManipulationType == kManipulate_SupplyPoint && footing) {
        if (!IsLocalOwner() || IsBusy() || mPotentialSupplyPointIndex == kNoSupplyPoint) return;
        const std::uint32_t id = GetGameObjectID();
        const std::uint8_t index = mPotentialSupplyPointIndex;
        // The id as a 32-bit unsigned int, the form the simulation master reads.
        KQSendMessage(kMsgID_RequestSupplyPointUsage, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [id, index](KQGameMessage* msg) {
                          msg->AddPayload(static_cast<unsigned int>(id));
                          msg->AddPayload(static_cast<unsigned char>(index));
                      });
    }
}

void SimHuman::UpdateVehicleAction(bool pressed) {
    // pressed must be the edge and not the held state, or the request would go out again every
    // frame. AI soldiers, the dead and soldiers owned elsewhere stop here.
    if (!pressed || !IsPlayerControlled() || !IsLocalOwner() || IsDead()) return;
    const auto soldier = static_cast<unsigned int>(GetGameObjectID());
    if (mIsAttachedToVehicle) {
        // A rider already getting off does not send a second request, and a negative id means
        // there is no vehicle to leave.
        if (mIsDismounting || mVehicleID < 0) return;
        const auto vehicle = static_cast<unsigned int>(mVehicleID);
        KQSendMessage(kMsgID_ExitVehicle, KQMessageRoute::SendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
            msg->AddPayload(vehicle);
            msg->AddPayload(soldier);
        });
        return;
    }
    // A gun, a patient, a cache, a supply point or a wall to climb comes first.
    const bool footing = mStance == kUprightStanceType || mStance == kCrouchStanceType;
    // One button serves all of these, so the vehicle search runs only when nothing else claims the
    // press.
    if (!footing || mManipulationTarget || mManipulationType != kManipulate_None || IsBusy() || IsClambering() ||
        IsUsingSupplyPoint())
        return;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokSimController* target = sim ? sim->FindVehicleToEnter(this, kVehicleReach) : nullptr;
    if (!target) return;
    const auto vehicle = static_cast<unsigned int>(target->GetGameObjectID());
    KQChannelLine(0, "SimHuman: ", GetName(), " gets into ", target->GetName());
    // He asks for no seat: the vehicle gives a local player its driver's seat when it is free.
    KQSendMessage(kMsgID_EnterVehicle, KQMessageRoute::SendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(vehicle);
        msg->AddPayload(soldier);
        msg->AddPayload(false);
    });
}

void SimHuman::StopSupplyPointUsage() {
    // Does nothing without usage under way, so letting go of the button after some other action
    // leaves the panel alone.
    if (!IsUsingSupplyPoint()) return;
    HidePanel(GetGameObjectID());
    mFrame.actionPanelShown = false;
    // A start time of -1 and the index kNoSupplyPoint together mean that no usage is running;
    // UpdateSupplyPointUsage tests for both.
    mSupplyPointStartTime = -1.0f;
    mSupplyPointIndex = kNoSupplyPoint;
}

void SimHuman::UpdateSupplyPointUsage() {
    if (mSupplyPointStartTime < 0.0f || mSupplyPointIndex == kNoSupplyPoint) return;
    // Progress from 0 to 1 over kSupplyPointTime: started at 100, it is 0.4 at 104 and complete at
    // 110.
    const float p = (Now() - mSupplyPointStartTime) / kSupplyPointTime;
    const std::uint32_t id = GetGameObjectID();
    if (p >= 1.0f) {
        // The server alone sends the two messages, but every console that gets here clears its own
        // usage, or the finished timer would complete again in the next frame.
        if (soldier_frame::IsServer()) {
            const std::uint8_t index = mSupplyPointIndex;
            KQSendMessage(kMsgID_ReplenishInventory, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                          [id](KQGameMessage* msg) { msg->AddPayloadULong(id); });
            KQSendMessage(kMsgID_SupplyPointUsed, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                          [index](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned char>(index)); });
        }
        mSupplyPointStartTime = -1.0f;
        mSupplyPointIndex = kNoSupplyPoint;
        HidePanel(id);
        mFrame.actionPanelShown = false;
        return;
    }
    // Only the panel is limited to the local player or an observer; completion above applies to
    // any soldier.
    if (!IsLocalPlayerControlled() && !IsObserverOn()) return;
    mFrame.actionPanelShown = true;
    mFrame.actionPanelKind = kSupplyPanelKind;
    mFrame.actionPanelProgress = p;
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->UpdateActionPanel(kSupplyPanelKind, p, id);
}

// --- Weapons on their holsters

void SimHuman::UpdateAttachments() {
    KQPerfScope scope(gAttachmentsLabel);
    const IActor* actor = GetActor();
    // Placing holstered weapons is skipped for a soldier who is not visible or is too small on
    // screen; his nodes keep their last placement.
    if (!actor || !actor->IsVisible() || mFrame.screenSize < kHolsterScreenSize) return;
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    if (!motion || !mHumanMotion->HasCharacter()) return;
    static const KQString kPistol("pistolholster");
    static const KQString kRifle("rifleholster");
    static const KQString kRocket("rocketholster");
    static const KQString kHolsterPoint("HolsterPoint");
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        KQNode* node = mItemNodes[slot];
        // The weapon in hand and the cache node are left alone, since moving them here would pull
        // them to a holster.
        if (!node || node == mWeaponNode || node == mCacheNode) continue;
        const auto* item = dynamic_cast<const IInventoryItem*>(GetItem(static_cast<std::int32_t>(slot)));
        const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
        bool placed = false;
        if (firearm) {
            const std::int32_t kind = firearm->GetWeaponMotionType();
            // Motion types map to holsters: 0 pistol, 1 to 3 rifle, 4 rocket. Another type gives
            // no holster and the weapon stays unplaced.
            const KQString* helper = kind == 0 ? &kPistol : (kind >= 1 && kind <= 3 ? &kRifle : (kind == 4 ? &kRocket : nullptr));
            KQASSERT(helper && "weapon motion type");
            KQQuat bodyRotation;
            KQVector3 bodyPosition;
            if (helper && motion->GetHelperPoint(*helper, &bodyRotation, &bodyPosition)) {
                KQQuat weaponRotation;
                KQVector3 weaponPosition(0.0f, 0.0f, 0.0f);
                if (!node->GetHelperPointTransform(kHolsterPoint, weaponPosition, weaponRotation)) {
                    // The flag is static, so the message appears once for all soldiers and weapons
                    // together.
                    static bool reported = false;
                    if (!reported) {
                        reported = true;
                        KQChannelLine(2, "ARTIST_OUT: ", "Unable to find helper point 'HolsterPoint' on node ",
                                      node->GetName());
                    }
                    // Without its own holster point the weapon hangs by its origin, unrotated
                    // against the body's point.
                    weaponRotation = KQQuat();
                    weaponPosition = KQVector3(0.0f, 0.0f, 0.0f);
                }
                // Negating x, y and z inverts a unit quaternion, so the weapon's own holster
                // rotation is undone before the body's is applied.
                const KQQuat rotation = bodyRotation * KQQuat(-weaponRotation.x, -weaponRotation.y,
                                                              -weaponRotation.z, weaponRotation.w);
                // Subtracting the rotated offset brings the weapon's holster point onto the
                // body's. Without rotation, a body point at (0, 0, 1) and a weapon point at (0.2,
                // 0, 0) put the node at (-0.2, 0, 1).
                PlaceNode(*node, rotation, bodyPosition - rotation.Rotate(weaponPosition));
                placed = true;
            }
        }
        // The flag is cleared for a weapon that found its place and set for one that did not, so a
        // weapon placed again later gets it cleared.
        node->SetStateFlag(!placed);
    }
    for (KQNode* node : mAttachmentNodes) {
        KQQuat rotation;
        KQVector3 position;
        // An attachment's node name is also the name of its helper point on the body. Without such
        // a point the node keeps its transform and flag.
        if (!motion->GetHelperPoint(node->GetName(), &rotation, &position)) continue;
        PlaceNode(*node, rotation, position);
        node->SetStateFlag(false);
    }
}
