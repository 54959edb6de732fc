/*
 * Sets a vehicle up from its init message and data file, advances it each frame and answers
 * queries about its parts and items. Initialize checks the message, has the file looked up and the
 * model and turrets built, and then gives the current, remote and last-frame states the same pose.
 * Weapons are announced by message rather than put into the inventory directly. Update runs doors,
 * triggers, turrets and riders in a fixed order until a dead vehicle's destruction step takes
 * their place. The door clock and its flag are static, so all vehicles share them.
 */
#include "objects/vehicles/SimVehicle.h"

#include <cmath>
#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/files/KQPath.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/items/Firearm.h"
#include "objects/vehicles/VehicleBodyArrays.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/druvo/DruvoRecords.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokDataMgr.h"
#include "world/scene/SimScene.h"

bool SimVehicle::sShowBoundingSpheres = false;
bool SimVehicle::sShowAimAtLocations = false;
float SimVehicle::sDoorClock = 0.0f;
bool SimVehicle::sDoorOpened = false;

namespace {

// A memory-log line at a step of the set-up, when the log is on.
void Checkpoint(const char* label, const char* more = "") {
    if (!KQIsMemoryLogOn()) return;
    char line[256];
    std::snprintf(line, sizeof line, "%s%s", label, more);
    KQWriteMemoryLogLine(line);
}

// A null object or one that is no inventory item gives null, so callers test the result before
// asking its kind.
const IInventoryItem* ItemOf(const KQObject* object) { return dynamic_cast<const IInventoryItem*>(object); }

}  // namespace

SimVehicle::SimVehicle() : VokSimController(KQString()) {}

// The order matters: effects, doors and turrets refer to the model's nodes and go while those
// still exist, and the destruction pieces go while the scene's physics can be reached. The model
// node is deleted last.
SimVehicle::~SimVehicle() {
    ResetShadowing();
    // The effects keep no flashes on the nodes that go with the vehicle.
    for (std::uint8_t item = 0; item < SimVehicleState::kNumItems; ++item)
        if (mItemFiring[item]) StopWeaponEffects(item);
    DestroyDoors();
    for (SimTurret* turret : mTurret) delete turret;
    mTurret.RemoveAll();
    const SimScene* scene = SimScene::Get();
    mDestructionPieces.Release(scene ? scene->GetPhysics() : nullptr);
    mInventory.Clear();
    // Both pointers are fetched before SetActor clears them, as they are needed below for
    // deletion.
    KQNode* node = GetNode();
    IActor* actor = GetActor();
    SetRoom(nullptr);
    SetActor(nullptr, nullptr);
    if (Actor* body = dynamic_cast<Actor*>(actor)) {
        body->SetRoom(nullptr);
        // The node is taken from the actor first because it is deleted separately below.
        body->SetNode(nullptr);
        delete body;
    }
    delete node;
}

void SimVehicle::ResetDoorClock() {
    sDoorClock = 0.0f;
    sDoorOpened = false;
}

// --- Set-up

void SimVehicle::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimVehicle::Initialize";
    mState.Reset();
    mDestructionStarted = false;
    mPiecesLaunched = false;
    mModelBroken = false;
    const auto* msg = dynamic_cast<const KQGameMessage*>(initData);
    // Payload 3 is left out of these checks because it may come in either of two types; it is read
    // further down, and the awareness number keeps its value when neither fits.
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQStr, kClassID_KQFloat3}, kWho) ||
        !msg->GetPayloadChecked(4, kClassID_KQUInt) || !msg->GetPayloadChecked(5, kClassID_KQUInt) ||
        !msg->GetPayloadChecked(6, kClassID_KQFloat)) {
        KQChannelLine(0, kWho, " - malformed init message for vehicle ", GetGameObjectID(), ", not set up");
        return;
    }
    const KQString name(msg->GetPayloadString(0));
    const KQString path(msg->GetPayloadString(1));
    const KQVector3 position = msg->GetPayloadFloat3(2);
    float facing = msg->GetPayloadFloat(6);
    // One non-finite coordinate makes the squared length non-finite, so a single test covers all
    // three.
    if (!std::isfinite(facing) || !std::isfinite(position.LengthSquared())) {
        KQChannelLine(0, kWho, " - start of vehicle ", name.CStr(), " out of range, not set up");
        return;
    }
    // The name has to be set before the file is read, as InitializeModels hands it on to the
    // actor.
    SetName(name);
    SetActorName(name);
    SetTeam(static_cast<std::int32_t>(msg->GetPayloadUInt(4)));
    mVehicleNumber = static_cast<std::int32_t>(msg->GetPayloadUInt(5));
    // The mission's load gives the awareness number as a short, a respawn as an int.
    if (msg->GetPayloadChecked(3, kClassID_KQUShort)) mAwarenessNumber = msg->GetPayloadUShort(3);
    else if (msg->GetPayloadChecked(3, kClassID_KQInt)) mAwarenessNumber = msg->GetPayloadInt(3);
    if (!InitializeFromFile(path)) return;
    SimScene* scene = SimScene::Get();
    KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
    if (!room) {
        KQChannelLine(2, "ARTIST_OUT: ", "Start room not found from position: ", name.CStr());
        KQASSERT(false);
        return;
    }
    SetRoom(room);
    mState.mPosition = position;
    // All three states start from the same pose, so neither the first frame's comparison nor the
    // steering towards the remote state sees a jump from the origin.
    mRemoteState = mState;
    mLastFrameState = mState;
    SetPosition(position);
    mState.SetFacing(facing);
    mRemoteState.SetFacing(facing);
    mLastFrameState.SetFacing(facing);
    SetOrientation(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), facing));
    PlaceVehicle();
    // PlaceVehicle belongs to the kind, so the velocity is zeroed after it, whatever it left
    // there.
    mState.mVelocity = KQVector3(0.0f, 0.0f, 0.0f);
    mState.mAdvanceTime = KQClockMgr::GameTime();
    RegisterEffectsNode();
    CreateDestructionData();
}

VehicleFile* SimVehicle::FindVehicleFile(const KQString& name) {
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data || name.IsEmpty()) return nullptr;
    KQString file = name;
    file.ToLower();
    if (VehicleFile* found = data->GetVehicleByName(file)) return found;
    // A name that already has an extension gets no second try. "Truck" is looked up as "truck" and
    // then as "truck.vcl", while "truck.abc" fails at once.
    if (!KQGetFileExtension(file).IsEmpty()) return nullptr;
    file += ".vcl";
    return data->GetVehicleByName(file);
}

bool SimVehicle::InitializeFromFile(const KQString& path) {
    Checkpoint("SimVehicle::InitializeFromFile() begin");
    IVokDataMgr* data = IVokDataMgr::Get();
    mVehicleData = FindVehicleFile(path);
    // This also covers a missing data manager, for which FindVehicleFile answers null; that is why
    // data is used below without a test.
    if (!mVehicleData) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimVehicle: Load: could not parse ", path.CStr());
        return false;
    }
    mVehicleFileName = path;
    if (!InitializeModels()) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimVehicle: Could not initialize models for actor file ", path.CStr());
        return false;
    }
    Checkpoint("SimVehicle::InitializeFromFile() initialized models");
    if (mVehicleData->GetType() == kHeavyVehicleType) {
        const CombatModelFile* combat = data->GetCombatModel();
        // A heavy vehicle takes its armour from the combat model and falls back on the common 500
        // without one; its damage energy is the fixed 100 instead of 20.
        mArmorLevel = combat ? combat->GetHeavyVehicleArmorLevel() : kArmorLevel;
        mDamageEnergy = kHeavyDamageEnergy;
    } else {
        mArmorLevel = kArmorLevel;
        mDamageEnergy = kDamageEnergy;
    }
    const std::uint32_t count = mVehicleData->GetNumWeapons();
    const std::uint32_t id = GetGameObjectID();
    // The index in the file is also the inventory slot. An entry left out leaves its slot empty,
    // and the weapons after it keep their numbers.
    for (std::uint32_t i = 0; i < count && i < Inventory::kNumSlots; ++i) {
        const VehicleWeaponEntry& entry = mVehicleData->GetWeapon(i);
        std::uint16_t classID = 0;
        std::uint16_t dataID = kNullDataIndex;
        if (entry.mWeaponType == kVehicleWeapon_Firearm) {
            classID = kClassID_Firearm;
            dataID = data->GetGunIndex(entry.mFileName);
        } else if (entry.mWeaponType == kVehicleWeapon_Projectile) {
            classID = kClassID_ThrownItem;
            dataID = data->GetProjectileIndex(entry.mFileName);
        } else {
            KQASSERT(false);
        }
        // An entry of no known kind or file is not sent: no console could make its item.
        if (classID == 0 || dataID == kNullDataIndex) {
            KQChannelLine(0, "SimVehicle: weapon ", i, " (", entry.mFileName.CStr(), ") of ", path.CStr(),
                          " is of no known kind or file, left out");
            continue;
        }
        // The payloads are the vehicle's id, the slot, the item's class and its index in the data
        // tables. The casts fix the type each one is sent with, so a change here must be matched
        // where the message is read.
        KQSendMessage(kMsgID_AddInventoryItem, KQMessageRoute::SendScope0(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<unsigned char>(i));
            msg->AddPayload(static_cast<unsigned short>(classID));
            msg->AddPayload(static_cast<unsigned short>(dataID));
        });
    }
    Checkpoint("SimVehicle::InitializeFromFile() constructed inventory");
    if (count > 0) SelectItem(0);
    if (!mAudioController) AttachAudioController();
    UpdateFirstFirearmIndex();
    Checkpoint("SimVehicle::InitializeFromFile() end");
    return true;
}

KQNode* SimVehicle::LoadModel(const KQString& fileName) {
    KQRenderer* renderer = KQRenderer::Get();
    IKQNode* node = renderer ? renderer->LoadPOB(fileName.CStr(), kVehicleModelBlock, false) : nullptr;
    return node ? node->GetNode() : nullptr;
}

bool SimVehicle::InitializeModels() {
    Checkpoint("SimVehicle::InitializeModels() begin");
    const KQString& file = mVehicleData->GetModelName();
    // The model is loaded once. A later call keeps the actor and its nodes and restores the intact
    // look, so the turrets' node pointers stay good.
    if (!GetActor()) {
        KQNode* node = LoadModel(file);
        KQASSERT(node && "mNode");
        if (!node) return false;
        auto* actor = new Actor(0);
        Checkpoint("SimVehicle::InitializeModels() actor created");
        actor->SetNode(node);
        SetActor(actor, node);
        Checkpoint("SimVehicle::InitializeModels() node loaded: ", file.CStr());
    } else {
        ResetDestruction();
    }
    if (Actor* actor = dynamic_cast<Actor*>(VokSimController::GetActor())) actor->SetName(GetActorName());
    Set2DCollisionType(kBoxCollisionType);
    SetCollisionType(kPolygonCollisionType);
    KQBoundbox box;
    GetNode()->GetBoundingBox(box, false, true);
    SetBoundingBox(box);
    Checkpoint("SimVehicle::InitializeModels() set collision bounding box");
    // Turrets are built on the first call that finds none; building them again would add a second
    // set for the same nodes.
    if (mTurret.Size() == 0) CreateDefaultTurrets();
    IKQNode* owner = nullptr;
    mCameraPointOwnerNode = GetNode()->FindHelperPoint(KQString("camerapoint"), &owner) && owner ? owner->GetNode()
                                                                                                 : nullptr;
    SelectItem(0);
    MarkTransformDirty();
    Checkpoint("SimVehicle::InitializeModels() end");
    return true;
}

KQVector3 SimVehicle::PlacementFacing(const KQVector3& facing) const {
    KQVector3 direction = facing;
    if (!vehicle_body::Finite(direction) || direction.LengthSquared() < 1e-12f) direction = mState.mFacingDirection;
    // When the current facing has no length either, the x axis is used, so Normalize is not given
    // a zero vector.
    if (direction.LengthSquared() < 1e-12f) direction = KQVector3(1.0f, 0.0f, 0.0f);
    direction.Normalize();
    return direction;
}

// The facing must have unit length, since the velocity is simply facing times speed: (0, 1, 0) at
// 5 gives (0, 5, 0). Without a node the states are still set and the controller's pose is left
// alone. The remote state is not touched.
KQQuat SimVehicle::PlaceState(const KQVector3& position, const KQVector3& facing, float speed) {
    mState.mPosition = position;
    mState.mFacingDirection = facing;
    mState.ComputeFacingAngle();
    const KQQuat rotation = vehicle_body::FacingRotation(facing);
    if (GetNode()) {
        SetPosition(position);
        SetOrientation(rotation);
    }
    mState.mVelocity = facing * speed;
    mState.mSpeed = speed;
    // Copied field by field so that the next frame sees no jump, while the rest of the last
    // frame's state, such as what the triggers are compared with, stays as it was.
    mLastFrameState.mPosition = mState.mPosition;
    mLastFrameState.mFacingDirection = mState.mFacingDirection;
    mLastFrameState.mFacingAngle = mState.mFacingAngle;
    mLastFrameState.mSpeed = mState.mSpeed;
    mLastFrameState.mVelocity = mState.mVelocity;
    return rotation;
}

void SimVehicle::CreateDefaultTurrets() {
    KQNode* root = GetNode();
    for (int n = 1;; ++n) {
        char turretName[32];
        char gunName[32];
        std::snprintf(turretName, sizeof turretName, "<%s%d>", "turret", n);
        std::snprintf(gunName, sizeof gunName, "<%s%d>", "maingun", n);
        IKQNode* turretNode = root->FindNode(KQString(turretName));
        IKQNode* gunNode = root->FindNode(KQString(gunName));
        // Numbering starts at 1 and ends at the first number lacking either node: a model with
        // pairs 1, 2 and 4 gets two turrets.
        if (!turretNode || !gunNode) break;
        auto* turret = new SimTurret();
        // Components are added from the base outwards, and the speed and limit calls rely on that
        // order: 0 is the turret, 1 the gun.
        turret->AddComponent(turretNode->GetNode(), KQVector3(0.0f, 0.0f, 1.0f));
        turret->SetComponentSpeed(0, kTurretSpeed);
        turret->SetComponentLimits(0, -3.1415927f, 3.1415927f);
        turret->AddComponent(gunNode->GetNode(), KQVector3(0.0f, -1.0f, 0.0f));
        turret->SetComponentSpeed(1, kMainGunSpeed);
        // By the right-hand rule a positive turn about -y lifts the x axis, so these limits let
        // the gun sink 15 degrees and rise 45.
        turret->SetComponentLimits(1, kMainGunMinAngle, kMainGunMaxAngle);
        // The muzzle points are found in the world the model stands in now.
        root->Update();
        turret->InitializeComponents();
        // The array owns the turret; the destructor deletes it.
        mTurret.Add(turret);
        Checkpoint("SimVehicle::InitializeModels() turret");
    }
}

void SimVehicle::UpdateFirstFirearmIndex() {
    const std::uint32_t count = mInventory.CountItems();
    // The item count is the answer when no slot holds a firearm: three items without one give 3.
    // Otherwise the lowest slot with a firearm wins.
    mFirstFirearmIndex = static_cast<std::uint8_t>(count);
    for (std::uint32_t slot = 0; slot < Inventory::kNumSlots; ++slot) {
        const IInventoryItem* item = ItemOf(mInventory.GetItem(slot));
        if (item && item->IsFirearm()) {
            mFirstFirearmIndex = static_cast<std::uint8_t>(slot);
            return;
        }
    }
}

// --- The frame

void SimVehicle::DrawDebugMarks() const {
    if (!sShowBoundingSpheres && !sShowAimAtLocations) return;
    constexpr std::uint32_t kGreen = 0xFF00FF00u;
    constexpr std::uint32_t kRed = 0xFFFF0000u;
    constexpr float kAimAtCross = 6.0f;
    const KQVector3 torso = GetTorsoPosition();
    SimDebugShapes& shapes = SimDebugShapes::Get();
    if (sShowBoundingSpheres) {
        const KQNode* node = GetNode();
        if (node) shapes.AddSphere(torso, node->GetBoundingSphere().GetRadius(), kGreen);
    }
    if (sShowAimAtLocations) shapes.AddCross(torso, kAimAtCross, kRed);
}

void SimVehicle::Update() {
    sDoorClock += KQClockMgr::GameFrameTime();
    // Whichever vehicle's update carries the shared clock past the limit makes the one attempt;
    // the flag then keeps the others from it until ResetDoorClock.
    if (!sDoorOpened && sDoorClock > kDoorOpeningTime) {
        sDoorOpened = true;
        SetDoorOpen(true, 0, true);
    }
    if (!mDestructionStarted) {
        // The position goes in before the door bodies are placed, because they take their pose
        // from the model's nodes.
        if (GetActor()) SetPosition(mState.mPosition);
        UpdateDoorBodies();
        DrawDebugMarks();
        if (!mFirstUpdateDone) {
            OnFirstUpdate();
            mFirstUpdateDone = true;
        }
        if (mPassengerSlotsNeedLinking) LinkPassengerSlots();
    }
    if (IsDead()) {
        if (mDestructionStarted) {
            UpdateDestruction();
        } else {
            // A dead vehicle not yet breaking up still moves its turrets and carries its riders,
            // but its triggers and its kind's own update no longer run.
            UpdateTurrets();
            PlaceRiders();
        }
    } else {
        UpdateTriggers();
        UpdateKind();
        UpdateTurrets();
        PlaceRiders();
    }
    if (mDestructionStarted) return;
    ServeDismountQueue();
    UpdateDoors();
    // GetVelocity here gives the height of the bounding box along z, not a motion, so a box 3 high
    // puts the view point 3 above the vehicle's position.
    if (GetActor()) mViewPosition = GetWorldPosition() + GetVelocity();
    // Copied after the frame's work, so that the next frame's triggers can compare their bits with
    // this one's.
    mLastFrameState = mState;
    // The debugging tool hears of the vehicle when it moved 3 m or turned 60 degrees.
    const KQVector3 at = GetActor() ? GetWorldPosition() : mState.mPosition;
    const float dx = at.x - mLastReportedPosition[0];
    const float dy = at.y - mLastReportedPosition[1];
    // Height is ignored and the distance stays squared, which saves a root. The last reported
    // position starts at 1e9, so the first update reports at once.
    if (dx * dx + dy * dy > kReportDistanceSquared ||
        std::fabs(mState.mFacingAngle - mLastReportedPosition[2]) > kReportTurn) {
        mLastReportedPosition[0] = at.x;
        mLastReportedPosition[1] = at.y;
        mLastReportedPosition[2] = mState.mFacingAngle;
        DruvoRecord record(kDruvoType_Place, static_cast<std::int32_t>(GetGameObjectID()));
        record.PutFloat(12, at.x);
        record.PutFloat(16, at.y);
        record.PutFloat(20, mState.mFacingAngle);
        DruvoAccess::Get().SendNotification(record);
    }
}

// --- Queries

bool SimVehicle::IsDead() const {
    if (mState.IsDead()) return true;
    return mDriver && mDriver->IsDead();
}

std::int32_t SimVehicle::GetVehicleType() const {
    KQASSERT(mVehicleData && "mVehicleData");
    return mVehicleData ? mVehicleData->GetType() : kNumberOfVehicleTypes;
}

ISimHuman* SimVehicle::GetSimHumanInterface() {
    KQASSERT(false);
    return nullptr;
}

const ISimHuman* SimVehicle::GetSimHumanInterfaceConst() const {
    KQASSERT(false);
    return nullptr;
}

bool SimVehicle::TestOption(std::uint32_t) const {
    KQASSERT(false);
    return false;
}

KQString SimVehicle::GetHitLocationName(std::uint32_t location) const {
    // Just the low byte names the part; higher bits carry other data, such as the damage type in
    // bits 16 to 23.
    const std::uint32_t index = location & 0xFFu;
    KQASSERT(index <= 37 && "collisionFlags <= 37");
    char text[32];
    if (index == 0) return KQString("Vehicle Body");
    if (index <= 16) {
        // Odd numbers are right wheels and even ones left, in pairs counted from 0: 3 gives "Right
        // Wheel 1" and 4 "Left Wheel 1".
        std::snprintf(text, sizeof text, "%s Wheel %u", index % 2 == 1 ? "Right" : "Left", (index - 1) / 2);
        return KQString(text);
    }
    if (index <= 25) {
        // Engine blocks and gas tanks count from 1, unlike the wheels: 17 is "Engine Block 1" and
        // 26 is "Gas tank 1".
        std::snprintf(text, sizeof text, "Engine Block %u", index - 16);
        return KQString(text);
    }
    if (index <= 34) {
        std::snprintf(text, sizeof text, "Gas tank %u", index - 25);
        return KQString(text);
    }
    if (index == 35) return KQString("Treads");
    if (index == 36) return KQString("Turret");
    if (index == 37) return KQString("Barrel");
    return KQString("UNKNOWN");
}

KQVector3 SimVehicle::GetTorsoPosition() const {
    KQNode* node = GetNode();
    // GetPosition returns this point too, so the base's gas tank and engine positions are the
    // centre of the bounding sphere, not the model's origin.
    return node ? node->GetBoundingSphere().GetCenter() : mState.mPosition;
}

KQVector3 SimVehicle::GetVelocity() const {
    const KQBoundbox& box = GetBoundingBox();
    const float height = box.GetMax().z - box.GetMin().z;
    // A box that is inverted or not finite gives no offset, so the view point cannot drop below
    // the vehicle or become NaN.
    return KQVector3(0.0f, 0.0f, std::isfinite(height) && height > 0.0f ? height : 0.0f);
}

KQVector3 SimVehicle::GetTargetPoint() const { return GetTargetPoint(KQVector3(0.0f, 0.0f, 0.0f)); }

KQVector3 SimVehicle::GetTargetPoint(const KQVector3& local) const {
    KQNode* node = GetNode();
    if (!node) return mState.mPosition + local;
    // The node is refreshed first so that the point follows a pose set earlier in the same frame.
    // Without a node the local point is added unrotated.
    node->Update();
    return node->GetWorldTransform().TransformPoint(local);
}

KQVector3 SimVehicle::LocalToWorld(const KQVector3& point) const {
    IActor* actor = GetActor();
    return actor ? actor->GetTransform().TransformPoint(point) : mState.mPosition + point;
}

void SimVehicle::EnterOutdoorRoom() {
    const SimScene* scene = SimScene::Get();
    if (KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr) SetRoom(room);
}

void SimVehicle::Enable() {
    VokSimController::Enable();
    EnterOutdoorRoom();
}

void SimVehicle::ResetShadowing() {
    // The effects it started end with it: its muzzle flashes and, in a room, its node's.
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        for (const WeaponFXEmitter& emitter : mWeaponFXEmitters)
            if (emitter.mNode) effects->RemoveMuzzleFlashes(emitter.mNode);
        // The node's own effects are released only while the vehicle is in a room, so this has to
        // run before the room is cleared, as the destructor does.
        if (GetRoom() && GetNode()) effects->ReleaseNodeEffects(GetNode());
    }
    DetachAudioController();
}

KQObject* SimVehicle::GetItem(std::int32_t slot) const {
    // A negative slot is caught before the cast, which would turn -1 into 4294967295.
    return slot >= 0 ? mInventory.GetItem(static_cast<std::uint32_t>(slot)) : nullptr;
}

bool SimVehicle::IsFirearmAt(std::int32_t slot) const {
    const IInventoryItem* item = ItemOf(GetItem(slot));
    return item && item->IsFirearm();
}

bool SimVehicle::IsThrownItemAt(std::int32_t slot) const {
    const IInventoryItem* item = ItemOf(GetItem(slot));
    return item && item->IsThrownItem();
}

bool SimVehicle::IsHandHeldItemAt(std::int32_t slot) const {
    const IInventoryItem* item = ItemOf(GetItem(slot));
    return item && item->IsHandHeldItem();
}

// No round is taken from the item here; the answer depends on its kind alone. An empty slot is
// asserted and counts as no firearm, giving 3.
std::int32_t SimVehicle::ExpendRound(std::int32_t slot) {
    const KQObject* selected = GetItem(slot);
    KQASSERT(selected && "selectedItem");
    return IsFirearmAt(slot) ? 2 : 3;
}

bool SimVehicle::SetDoorOpen(bool, std::uint32_t, bool) { return false; }

std::int32_t SimVehicle::GetNearestGasTank(const KQVector3&, KQVector3& out) const {
    // The point is filled in even though -1 reports no tank, so the caller does not read an unset
    // vector.
    out = GetPosition();
    return -1;
}

void SimVehicle::GetGasTankPosition(std::int32_t, KQVector3& out) const { out = GetPosition(); }

void SimVehicle::GetEnginePosition(KQVector3& out) const { out = GetPosition(); }
