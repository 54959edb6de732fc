/*
 * Builds a ground vehicle's wheels or treads from its model, turns a local driver's stick into
 * pedals and steering, and saves and restores the vehicle's own state. InitializeModels finds the
 * body node first, then makes the treads, whose posed skeleton gives the wheel centres, and last
 * gathers anchors, centres and radii in mSetupInfo. Each frame, Update runs the dying timer and
 * the driver's input before the base class's update, and the engine sound after it. The position
 * queries answer in world space and fall back on the body or the vehicle's state when a helper or
 * node is missing.
 */
#include "objects/vehicles/SimGroundVehicle.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/perf/IKQPerfLabels.h"
#include "hud/IVokUIDataMgr.h"
#include "render/IKQModel.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/node/KQCharacterNode.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimVehicleRider.h"
#include "sound/controllers/KQAudioController.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/groundvehicle/GroundVehicleActions.h"
#include "world/physics/SimShapeMgr.h"
#include "world/physics/VehicleShape.h"

// Shared by all ground vehicles and only counted up here, so that each tread node gets a name of
// its own.
std::int32_t SimGroundVehicle::sTreadCounter = 0;

namespace {

constexpr const char* kReadWho = "SimGroundVehicle::Read";
constexpr const char* kDismountHelper = "eject_rear_start";

// The dismount helper's place and turn in the model; false, with one artists' line per
// caller, when the model has no such helper.
bool FindDismountHelper(IKQNode* root, const char* caller, bool& reported, KQVector3& position, KQQuat& rotation) {
    // On false the outputs hold nothing to rely on, and each caller puts in its own default. The
    // reported flag is a static of the calling method, so the line appears once for all vehicles
    // together, not once for each.
    if (root && root->GetHelperPointTransform(KQString(kDismountHelper), position, rotation)) return true;
    if (!reported) {
        reported = true;
        KQChannelLine(2, "ARTIST_OUT: ", caller, ". Vehicle is missing helper point: ", kDismountHelper);
    }
    return false;
}

// The first model node of the node itself or among its children (the node when none is).
IKQNode* ModelNodeOf(IKQNode* node) {
    // Looks one level down, no deeper. The result can be null, or a node without a model, so
    // callers that need a model check it again.
    if (!node || node->IsModelNode()) return node;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        if (child && child->IsModelNode()) return child;
    }
    return node;
}

// The format must take exactly one int: "leftwheel%danchor" with 2 gives "leftwheel2anchor". A
// text over 63 characters is cut.
KQString Numbered(const char* format, std::int32_t n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return KQString(text);
}

KQQuat RotationOf(const KQTransform& transform) {
    KQQuat q;
    q.FromMatrix(transform.GetRotation());
    return q;
}

// The tread skeleton's bones: its root and the thirteen wheels the treads run over.
const BoneList& TreadsBoneList() {
    // Built on the first call and shared from then on. A bone's index is also the number in its
    // name, and the count is one more than the last index because the root takes index 0.
    static const BoneList list = [] {
        BoneList bones;
        bones.SetNumBones(SimGroundVehicle::kLastTreadBone + 1);
        bones.SetBoneName(0, KQString("treads_root"));
        for (std::uint16_t i = SimGroundVehicle::kFirstTreadBone; i <= SimGroundVehicle::kLastTreadBone; ++i)
            bones.SetBoneName(i, Numbered("treads_wheel%d", i));
        return bones;
    }();
    return list;
}

}  // namespace

SimGroundVehicle::SimGroundVehicle() = default;

SimGroundVehicle::~SimGroundVehicle() {
    // The character node comes from the motion manager, so it is taken out of the tread node
    // before the manager is released below. Otherwise the tread node could be left with a child
    // that no longer exists.
    if (mTreadsNode) {
        KQASSERT(mMotionManager && "mMotionManager");
        if (mMotionManager && mMotionManager->GetCharacterNode())
            mTreadsNode->RemoveChild(static_cast<IKQNode*>(mMotionManager->GetCharacterNode()));
    }
    ReleasePhysics();
    if (mMotionManager) {
        mMotionManager->Release();
        mMotionManager = nullptr;
    }
}

// --- Set-up

IMotionManager* SimGroundVehicle::CreateTreadsMotionManager() { return new MotionManager(); }

const IBoneList* SimGroundVehicle::GetTreadsBoneList() const { return &TreadsBoneList(); }

MotionBank* SimGroundVehicle::GetTreadsMotionBank() const {
    // The UI data manager's bank once it has one; the program's own read until then.
    if (IVokUIDataMgr* data = IVokUIDataMgr::Get(); data && data->GetTreadsMotionBank()) {
        return data->GetTreadsMotionBank();
    }
    static MotionBank bank;
    // The file is read at most once. A failed read is remembered too, and every later call that
    // gets this far returns null without trying again.
    static const bool loaded = bank.ReadMotionDataBank(KQString("motion\\treadsmotion.dat"));
    return loaded ? &bank : nullptr;
}

bool SimGroundVehicle::InitializeModels() {
    if (!SimVehicle::InitializeModels()) return false;
    // The seats of the model's helpers and the doors of its numbered nodes.
    BuildSeats();
    CreateDoors();
    // Treads, wheels and the bounding box all depend on this node. Without it the method still
    // returns true, and the vehicle keeps its seats and doors but gets no wheels.
    mBody = GetNode() ? GetNode()->FindNodeContaining(KQString("<body>")) : nullptr;
    KQASSERT(mBody && "mBody");
    const std::int32_t type = mVehicleData ? mVehicleData->GetType() : 0;
    // Types 0 and 1 run on wheels, every other type counts as tracked. A vehicle without data is
    // taken as type 0, so as wheeled.
    mIsWheeled = type == 0 || type == 1;
    mSetupInfo.mTracked = mIsWheeled ? 0 : 1;
    if (!mBody) {
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " has no <body> node: no wheels, treads or physics");
        return true;
    }
    // This must come before BuildWheelList: a vehicle with treads reads its wheel centres from the
    // motion manager made here, and without one its anchor list is emptied.
    if (HasTreads()) CreateTreads();
    BuildWheelList();
    IKQNode* boxNode = mBody;
    // On a vehicle with a turret the body may be a plain node that groups others; the box is then
    // measured on its first model child.
    if (mTurret.Size() > 0 && !boxNode->IsModelNode()) {
        boxNode = ModelNodeOf(mBody);
        KQASSERT(boxNode->IsModelNode() && "bBoxNode->IsModelNode()");
    }
    KQBoundbox box;
    boxNode->GetBoundingBox(box, false, true);
    SetBoundingBox(box);
    if (mTreadsNode) mTreadsNode->SetStateFlag(false);
    for (IKQNode* wheel : mWheelNodes) wheel->SetStateFlag(false);
    // The damage energy stays as the file or the saved form gave it.
    return true;
}

void SimGroundVehicle::CreateTreads() {
    // The manager marks the work as done, even when the treads file did not load, so a second call
    // does not try the file again.
    if (mMotionManager) return;
    mMotionManager = CreateTreadsMotionManager();
    KQASSERT(mMotionManager && "mMotionManager");
    if (!mMotionManager) return;
    // A treads file named alone is a character of the character folder.
    KQString file = mVehicleData ? mVehicleData->GetTreadsFile() : KQString();
    // A name without a slash of either kind gets the folder in front: "treads.x" becomes
    // "character\treads.x". A name that has one is used as it stands.
    if (!file.IsEmpty() && !std::strchr(file.CStr(), '\\') && !std::strchr(file.CStr(), '/')) {
        KQString path("character\\");
        path += file;
        file = path;
    }
    // An empty name counts as a failed load without asking the manager. The manager is kept after
    // a failure, but no tread node is made.
    const bool result = !file.IsEmpty() && mMotionManager->Load(file, GetTreadsBoneList());
    KQASSERT(result && "result");
    mMotionManager->UpdateSkinMatrices();
    mMotionManager->UpdateModels();
    KQASSERT(!mTreadsNode && "!mTreadsNode");
    if (!result) {
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " - treads \"", file.CStr(), "\" did not load");
        return;
    }
    KQRenderer* renderer = KQRenderer::Get();
    // Without a renderer a plain node takes its place, so the treads still have a node to hang
    // from.
    mTreadsNode = renderer ? renderer->CreateNode() : static_cast<IKQNode*>(new KQNode());
    KQASSERT(mTreadsNode && "mTreadsNode");
    if (!mTreadsNode) return;
    mTreadsNode->SetName(Numbered("TankTread%d", sTreadCounter++));
    // The identity transform puts the treads at the body's own origin, and as a child of the body
    // they move with it.
    mTreadsNode->SetLocalTransform(KQTransform());
    mBody->AddChild(mTreadsNode);
    if (KQCharacterNode* character = mMotionManager->GetCharacterNode()) mTreadsNode->AddChild(character);
    // Done last, once the treads hang below the body, so that the sphere is worked out with them
    // in place.
    mBody->GetNode()->UpdateBoundingSphere();
}

void SimGroundVehicle::BuildWheelList() {
    if (HasTreads()) {
        BuildTreadWheels();
    } else {
        BuildWheels();
    }
    // Both ways of building leave the vehicle's data to be set here, so the set-up info has it for
    // wheels and treads alike.
    mSetupInfo.mVehicleFile = mVehicleData;
}

// Pairs the model's anchor helpers with the wheel bones of the tread skeleton, index by index. The
// lists are emptied first, so it can be run again, and mWheelNodes stays empty because treads have
// no wheel nodes.
void SimGroundVehicle::BuildTreadWheels() {
    mSetupInfo.mWheelCenterPoint.RemoveAll();
    mSetupInfo.mWheelRadius.RemoveAll();
    mSetupInfo.mWheelAnchorPoint.RemoveAll();
    mWheelNodes.RemoveAll();
    KQNode* model = GetNode();
    std::int32_t left = 1;
    std::int32_t right = 1;
    // Even steps ask for a left anchor, odd ones for a right: left 1, right 1, left 2, right 2.
    // The first name missing ends the search: without right 2 the list holds three anchors, and
    // left 3 is not looked for.
    for (std::uint32_t k = 0; k < kMaxWheels; ++k) {
        const KQString name = k % 2 == 0 ? Numbered("leftwheel%danchor", left++) : Numbered("rightwheel%danchor", right++);
        KQVector3 position;
        KQQuat rotation;
        if (!model->GetHelperPointTransform(name, position, rotation)) break;
        mSetupInfo.mWheelAnchorPoint.Add(position);
    }
    KQASSERT(mMotionManager && "mMotionManager");
    if (!mMotionManager) {
        mSetupInfo.mWheelAnchorPoint.RemoveAll();
        return;
    }
    // The skeleton has to be posed before its bones can be measured: the bank is set, motion 0
    // started and advanced, applied to the bones, and the bone transforms updated.
    // GetBoneTransform below reads the result of these steps.
    mMotionManager->SetMotionBank(GetTreadsMotionBank());
    mMotionManager->SetNextMotionInterrupt(0, true, true, 10.0f, 0, 0.0f, false, 1.0f, false);
    mMotionManager->UpdateMotion(1.0f);
    mMotionManager->ApplyMotionsToBones();
    mMotionManager->UpdateBoundingBox();
    mMotionManager->UpdateBoneModelTransforms();
    for (std::uint16_t bone = kFirstTreadBone; bone <= kLastTreadBone; ++bone) {
        KQVector3 position;
        KQQuat rotation;
        if (mMotionManager->GetBoneTransform(bone, position, rotation)) mSetupInfo.mWheelCenterPoint.Add(position);
    }
    const std::uint32_t numAnchorPoints = mSetupInfo.mWheelAnchorPoint.Size();
    const std::uint32_t numWheelCenters = mSetupInfo.mWheelCenterPoint.Size();
    KQASSERT(numAnchorPoints == numWheelCenters && "numAnchorPoints == numWheelCenters");
    // Lists that differ are cut to the shorter, so that every wheel has both points.
    if (numAnchorPoints != numWheelCenters) {
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " has ", numAnchorPoints, " tread anchors and ",
                      numWheelCenters, " tread wheels; the longer list is cut");
        const std::uint32_t n = numAnchorPoints < numWheelCenters ? numAnchorPoints : numWheelCenters;
        mSetupInfo.mWheelAnchorPoint.SetSize(n);
        mSetupInfo.mWheelCenterPoint.SetSize(n);
    }
    for (std::uint32_t i = 0; i < mSetupInfo.mWheelAnchorPoint.Size(); ++i) {
        KQVector3& anchor = mSetupInfo.mWheelAnchorPoint[i];
        KQVector3& centre = mSetupInfo.mWheelCenterPoint[i];
        // The radius is the height between anchor and centre, taken before the two are moved. With
        // the anchor at 1.0 and the centre at 0.6 it is 0.4; the offset then moves them apart
        // without changing it.
        const float radius = std::fabs(anchor.z - centre.z);
        anchor.z += kTreadWheelOffset;
        centre.z -= kTreadWheelOffset;
        KQASSERT(radius > 0.0f && "radius > 0.0f");
        mSetupInfo.mWheelRadius.Add(radius);
    }
}

// Measures each wheel from its own node. Anchors, centres, nodes and radii are added together, so
// one index means the same wheel in all four lists.
void SimGroundVehicle::BuildWheels() {
    mSetupInfo.mWheelCenterPoint.RemoveAll();
    mSetupInfo.mWheelRadius.RemoveAll();
    mSetupInfo.mWheelAnchorPoint.RemoveAll();
    mWheelNodes.RemoveAll();
    KQNode* model = GetNode();
    std::int32_t left = 1;
    std::int32_t right = 1;
    // The world transforms must be current, since each centre below is worked out from the wheel's
    // and the model's.
    model->Update();
    const KQTransform& modelWorld = model->GetWorldTransform();
    for (std::uint32_t k = 0; k < kMaxWheels; ++k) {
        const bool isLeft = k % 2 == 0;
        const std::int32_t n = isLeft ? left++ : right++;
        IKQNode* wheel = model->FindNode(Numbered(isLeft ? "<leftwheel%d>" : "<rightwheel%d>", n));
        // Left and right alternate as for treads, and here too the first missing wheel ends the
        // list.
        if (!wheel) break;
        KQVector3 anchor;
        KQQuat rotation;
        // A missing anchor is asserted but does not drop the wheel; a point above the centre
        // stands in for it below.
        const bool rtVal = model->GetHelperPointTransform(
            Numbered(isLeft ? "leftwheel%danchor" : "rightwheel%danchor", n), anchor, rotation);
        KQASSERT(rtVal && "rtVal");
        // The centre in the model's frame, before the vehicle is placed.
        const KQVector3 centre = modelWorld.InverseTransformPoint(wheel->GetWorldTransform().GetPosition());
        // A wheel without its anchor hangs from a point 0.5 m above its centre.
        if (!rtVal) anchor = KQVector3(centre.x, centre.y, centre.z + 0.5f);
        mSetupInfo.mWheelAnchorPoint.Add(anchor);
        mSetupInfo.mWheelCenterPoint.Add(centre);
        mWheelNodes.Add(wheel);
        IKQNode* boxNode = ModelNodeOf(wheel);
        KQASSERT(boxNode->IsModelNode() && "wheelNode->IsModelNode()");
        KQBoundbox box;
        // Half the height of the wheel's box: from -0.4 to 0.4 gives 0.4. A wheel without a model
        // box is asserted and gets 0, but is still added, which keeps the lists equally long.
        const float radius = ModelBoxOf(boxNode, false, box) ? (box.GetMax().z - box.GetMin().z) / 2.0f : 0.0f;
        KQASSERT(radius > 0.0f && "radius > 0.0f");
        mSetupInfo.mWheelRadius.Add(radius);
    }
}

// Joins the boxes of the node's own model and of its direct model children, in the node's space
// or, on request, its parent's. Returns false with an empty box when none of them has a usable
// model.
bool SimGroundVehicle::ModelBoxOf(IKQNode* node, bool inParentSpace, KQBoundbox& out) {
    out.Reset();
    bool any = false;
    const auto add = [&](IKQNode* holder, const KQTransform* placed) {
        const IKQModel* model = holder && holder->GetNode() ? holder->GetNode()->GetModel() : nullptr;
        if (!model) return;
        KQBoundbox box;
        model->GetBoundingBox(box);
        const KQVector3& lo = box.GetMin();
        const KQVector3& hi = box.GetMax();
        // Written as a negated test so that a box with NaN limits is skipped along with an empty
        // one, whose minimum lies above its maximum.
        if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;
        // The three bits of the number choose the high or low limit of x, y and z: corner 5 is
        // high x, low y, high z. All eight are needed because, after a turn, any of them can be
        // the outermost.
        for (int corner = 0; corner < 8; ++corner) {
            const KQVector3 c((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            out.AddPoint(placed ? placed->TransformPoint(c) : c);
        }
        any = true;
    };
    if (!node) return false;
    // The node's own model is already in the node's space and needs no transform; the children's
    // are brought there by their local ones.
    add(node, nullptr);
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        if (child && child->IsModelNode()) add(child, &child->GetLocalTransformConst());
    }
    if (!any || !inParentSpace) return any;
    // A copy, because the output is emptied and filled again from these corners. The new box
    // encloses the turned one and can be larger than the model needs.
    const KQBoundbox own = out;
    out.Reset();
    const KQTransform& local = node->GetLocalTransformConst();
    for (int corner = 0; corner < 8; ++corner) {
        const KQVector3& lo = own.GetMin();
        const KQVector3& hi = own.GetMax();
        out.AddPoint(local.TransformPoint(
            KQVector3((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z)));
    }
    return true;
}

// --- Driving

void SimGroundVehicle::SetGas(float value) {
    // A value out of range is refused, not clamped: 1.2 leaves the gas as it was. NaN fails both
    // comparisons and is refused too. The brake and the steering follow the same rule.
    KQASSERT(value >= 0.0f && value <= 1.0f && "value>=0.0f && value<=1.0f");
    if (value >= 0.0f && value <= 1.0f) mGas = value;
}

void SimGroundVehicle::SetBrake(float value) {
    KQASSERT(value >= 0.0f && value <= 1.0f && "value>=0.0f && value<=1.0f");
    if (value >= 0.0f && value <= 1.0f) mBrake = value;
}

void SimGroundVehicle::SetSteering(float value) {
    // Unlike the pedals, steering has a sign, so its range starts at -1.
    KQASSERT(value >= -1.0f && value <= 1.0f && "value>=-1.0f && value<=1.0f");
    if (value >= -1.0f && value <= 1.0f) mSteering = value;
}

bool SimGroundVehicle::IsDrivenByLocalPlayer() const {
    const VokSimController* driver = GetDriver();
    // False for an empty seat, a dead driver and one not controlled by a local player; Update then
    // leaves the controls alone.
    return driver && driver->IsLocalPlayerControlled() && !driver->IsDead();
}

void SimGroundVehicle::TakeDriverStick(float forward, float side) {
    // Clamped first, because the setters would refuse a value just past 1 and keep the last
    // frame's.
    forward = std::fmin(std::fmax(forward, -1.0f), 1.0f);
    side = std::fmin(std::fmax(side, -1.0f), 1.0f);
    // Decides the pedals and, further down, the hand brake. The stick's value is not rescaled past
    // the dead zone.
    const bool pedal = std::fabs(forward) > kStickDeadZone;
    // Forward is gas; back brakes, and reverses once the vehicle stands (the physics'
    // automatic reverse).
    SetGas(pedal && forward > 0.0f ? forward : 0.0f);
    // Both pedals are written on every call, so one of them is always 0: a stick at 0.8 gives gas
    // 0.8 and brake 0, one at -0.5 gives gas 0 and brake 0.5, when the dead zone is smaller than
    // that.
    SetBrake(pedal && forward < 0.0f ? -forward : 0.0f);
    SetSteering(std::fabs(side) > kStickDeadZone ? side : 0.0f);
    // Let go at a standstill, it stays where it stopped.
    SetHandBrake(!pedal && std::fabs(GetSignedSpeed()) < kHandBrakeSpeed);
}

float SimGroundVehicle::GetSignedSpeed() const {
    const float speed = mState.mSpeed;
    // The stored speed takes its sign from the direction of travel: at speed 5 with the velocity
    // against the facing direction the result is -5. Purely sideways movement counts as forward.
    return mState.mVelocity.Dot(mState.mFacingDirection) < 0.0f ? -speed : speed;
}

float SimGroundVehicle::TreadAnimationSpeed(float speed) {
    // Driving forward gives a negative animation speed: half of the full tread speed gives -0.5,
    // and the same in reverse 0.5. Anything below 0.01 becomes 0, so the treads rest when the
    // vehicle barely moves.
    float s = speed / kFullTreadSpeed;
    if (s > 1.0f) s = 1.0f;
    const float v = -s;
    return std::fabs(v) < 0.01f ? 0.0f : v;
}

float SimGroundVehicle::LauncherShakeAmplitude(float distance) {
    // Falls off in a straight line: full strength at the muzzle, half at half the distance, and 0
    // from the full distance on.
    return distance < kShakeDistance ? kShakeAmplitude * (kShakeDistance - distance) / kShakeDistance : 0.0f;
}

// --- The frame

void SimGroundVehicle::Update() {
    static KQPerfLabel label("SimMgr_SimGroundVehicleUpdate");
    KQPerfScope scope(label);
    if (IsDead()) mState.mAIValue = 0.0f;
    if (IsDying()) {
        float timer = GetDyingTimer() - KQClockMgr::GameFrameTime();
        KQChannelLine(0, "SimGroundVehicle: ", GetActorName().CStr(), " dying timer ", timer);
        if (timer < 0.0f) {
            // Cleared before OnDyingEnd, which therefore finds the vehicle no longer dying. A
            // timer of exactly 0 runs on for one more frame.
            SetDying(false, 0.0f);
            OnDyingEnd();
        } else {
            SetDying(true, timer);
        }
    }
    // A local player at the wheel drives with his movement stick; the vehicle AI drives
    // every other.
    if (IsDrivenByLocalPlayer() && !IsDead()) {
        // A driver who is not a rider with drive input leaves both at 0, which lets go of the
        // pedals and the wheel.
        float forward = 0.0f;
        float side = 0.0f;
        if (const auto* rider = dynamic_cast<const ISimVehicleRider*>(GetDriver())) rider->GetDriveInput(forward, side);
        TakeDriverStick(forward, side);
    }
    // Comes after the driver's input, so the base update finds this frame's controls, and before
    // the sound, which takes its position and velocity from the updated state.
    SimVehicle::Update();
    if (KQAudioController* audio = GetAudioController()) {
        KQVector3 engine;
        GetEngineBlockWorldPosition(engine);
        audio->UpdateEngineSound(mState.mPosition, engine, mState.mVelocity, mGas);
    }
}

// --- Places

KQVector3 SimGroundVehicle::GetTorsoPosition() const {
    return mBody ? mBody->GetBoundingSphere().GetCenter() : SimVehicle::GetTorsoPosition();
}

void SimGroundVehicle::GetEngineBlockWorldPosition(KQVector3& out) const {
    // The centre is in the body's space; without an engine block it is the body's origin. With no
    // body node the offset is added to the vehicle's position unturned.
    const KQVector3 centre = mEngineBlockExists ? mEngineBlockBox.GetCenter() : KQVector3(0.0f, 0.0f, 0.0f);
    out = mBody ? mBody->GetWorldTransform().TransformPoint(centre) : mState.mPosition + centre;
}

std::int32_t SimGroundVehicle::GetNearestGasTank(const KQVector3& point, KQVector3& out) const {
    // Without gas tanks the result is -1 and the output is not touched, so the caller has to test
    // the index first. Of two tanks equally near, the lower index wins.
    std::int32_t nearest = -1;
    float best = FLT_MAX;
    KQVector3 bestPosition;
    for (std::uint32_t i = 0; i < mGasTankNodes.Size(); ++i) {
        KQVector3 position;
        GetGasTankPosition(static_cast<std::int32_t>(i), position);
        const float d = (position - point).LengthSquared();
        if (d < best) {
            best = d;
            nearest = static_cast<std::int32_t>(i);
            bestPosition = position;
        }
    }
    if (nearest >= 0) out = bestPosition;
    return nearest;
}

void SimGroundVehicle::GetGasTankPosition(std::int32_t index, KQVector3& out) const {
    // The negative test comes first, before the cast to unsigned. A bad index still gives a usable
    // place, the torso's.
    if (index < 0 || static_cast<std::uint32_t>(index) >= mGasTankNodes.Size()) {
        KQASSERT(!"gas tank index out of range");
        out = GetTorsoPosition();
        return;
    }
    out = mGasTankNodes[static_cast<std::uint32_t>(index)]->GetWorldTransform().GetPosition();
}

void SimGroundVehicle::GetEnginePosition(KQVector3& out) const {
    // Only the first engine node counts, however many there are.
    out = mEngineNodes.Size() > 0 ? mEngineNodes[0]->GetWorldTransform().GetPosition() : GetTorsoPosition();
}

void SimGroundVehicle::GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const { out = SeatPointInWorld(seat); }

void SimGroundVehicle::GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const {
    // A seat number past the list passes the assertion, and so does a seat without a node as long
    // as the vehicle has an actor.
    KQASSERT((seat >= mSeats.Size() || mSeats[seat].mNode || GetActor()) && "mPassengerSlots[i].mNode");
    out = SeatDirectionInWorld(seat);
}

void SimGroundVehicle::GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const { out = SeatRotationInWorld(seat); }

void SimGroundVehicle::GetWorldDismountQueuePosition(KQVector3& out) const {
    static bool reported = false;
    KQVector3 position;
    KQQuat rotation;
    if (!FindDismountHelper(GetNode(), "SimGroundVehicle::GetWorldDismountQueuePosition", reported, position,
                            rotation)) {
        // Without the helper, riders get off 3 m behind the vehicle.
        position = KQVector3(-3.0f, 0.0f, 0.0f);
    }
    // The point is taken in the body's space, so it follows the body's own turn; without a body
    // the vehicle's place is used.
    out = mBody ? mBody->GetWorldTransform().TransformPoint(position) : LocalToWorld(position);
}

void SimGroundVehicle::GetWorldDismountQueueRotation(KQQuat& out) const {
    static bool reported = false;
    KQVector3 position;
    KQQuat rotation;
    if (!FindDismountHelper(GetNode(), "SimGroundVehicle::GetWorldDismountQueueRotation", reported, position,
                            rotation))
        rotation = KQQuat();
    // The vehicle's turn comes first and the helper's is multiplied onto it. Quaternion products
    // depend on their order, so the two cannot be swapped. Without the helper the second is the
    // identity and the vehicle's turn remains.
    out = mBody ? RotationOf(mBody->GetWorldTransform()) : FacingRotation();
    out *= rotation;
}

// --- Shots

void SimGroundVehicle::HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) {
    const auto* item = dynamic_cast<const IInventoryItem*>(GetItem(slot));
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    const KQVector3 muzzle = GetMuzzlePoint(static_cast<std::uint32_t>(slot));
    // A slot whose item is missing or is no firearm falls through to the launcher's effects below.
    if (item && item->IsFirearm()) {
        const IFirearm* firearm = item->GetFirearmConst();
        // Of a firearm's rounds only tracers show anything here; the others end without an effect.
        if (!firearm || !firearm->IsTracerRound()) return;
        if (sim) sim->ShowTracer(muzzle, direction, this);
        return;
    }
    // A launcher or main gun: its muzzle effect along the shot (the weapon's own effect
    // direction once the vehicle's weapons give one), and the cameras of local players near
    // its muzzle shake.
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        effects->CreateComboEffect(kLauncherMuzzleEffect, muzzle, direction, nullptr, nullptr, nullptr, 1.0f, 0.0f,
                                   0.0f, 0.0f, 1.0f);
    }
    if (!sim) return;
    for (std::uint32_t view = 0; view < kMaxSplitScreenViews; ++view) {
        SimCamera* camera = sim->GetSimCamera(view);
        // A view without a camera is skipped, not taken as the end, so the views after it still
        // get their shake.
        if (!camera) continue;
        const float amplitude = LauncherShakeAmplitude((camera->GetPosition() - muzzle).Length());
        if (amplitude > 0.0f) camera->StartShake(amplitude, kShakeDuration, kShakePeriod, false);
    }
}

// --- The saved form

void SimGroundVehicle::Write(std::ostream& out) const {
    // Read takes the values back in this same order and with the same types, so a change here
    // needs the same change there.
    SimVehicle::Write(out);
    VokPut<std::int32_t>(out, mStreamedValue);
    VokPut<std::uint8_t>(out, mEngineBlockExists ? 1 : 0);
    // The two engine block values are written only when there is one; otherwise the rotation
    // follows the flag directly. Read makes the same choice from that flag.
    if (mEngineBlockExists) {
        VokPut<float>(out, mEngineBlockValue);
        VokPut<std::uint8_t>(out, mEngineBlockEffectShown ? 1 : 0);
    }
    // Without a body a default matrix is written, so the nine floats are there in every case and
    // whatever follows in the stream stays in step.
    const KQMatrix33 rotation = mBody ? mBody->GetLocalTransformConst().GetRotation() : KQMatrix33();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) VokPut<float>(out, rotation(row, column));
}

void SimGroundVehicle::Read(std::istream& in) {
    SimVehicle::Read(in);
    // When the base class has failed, nothing more is read and this class's fields keep their
    // values.
    if (!in) return;
    VokStreamReader r(in, kReadWho);
    const auto value = r.Get<std::int32_t>();
    const bool engineBlock = r.Get<std::uint8_t>() != 0;
    // The values a vehicle without an engine block ends up with.
    float engineValue = -1.0f;
    bool effectShown = false;
    if (engineBlock) {
        engineValue = r.Get<float>();
        effectShown = r.Get<std::uint8_t>() != 0;
    }
    // Everything is read into locals and checked before a field is set, so a short or damaged
    // stream leaves this class's own fields unchanged. What the base class has read stays.
    float m[9];
    for (float& v : m) v = r.Get<float>();
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    bool finite = std::isfinite(engineValue);
    // The entries of a rotation lie between -1 and 1; the limit of 2 leaves room for rounding yet
    // refuses wild values. NaN and infinities are refused as well.
    for (float v : m) finite = finite && std::isfinite(v) && std::fabs(v) <= 2.0f;
    if (!finite) {
        r.Fail("engine block or body rotation", 0);
        return in.setstate(std::ios::failbit);
    }
    mStreamedValue = value;
    mEngineBlockExists = engineBlock;
    mEngineBlockValue = engineValue;
    mEngineBlockEffectShown = effectShown;
    // The rotation needs the body node, so InitializeModels has to run before Read, or the saved
    // turn is lost.
    if (mBody) {
        // Only the rotation is replaced; the copy keeps the rest of the body's transform, such as
        // its position.
        KQTransform local = mBody->GetLocalTransformConst();
        local.SetRotation(KQMatrix33(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
        mBody->SetLocalTransform(local);
    }
}
