/*
 * Runs a breakable map object from set-up through its break to the resting pieces. Initialize
 * binds the node and lists sections and pieces. On the master, shots and blasts only send a
 * destroy message; HandleDestroy does the break when that message arrives, swapping the whole
 * section bodies for piece bodies and noting the impact. Update then delivers the noted push,
 * copies body places to the piece nodes and wakes the pieces after the settling time. Both timers
 * are clock times, with -1 meaning none.
 */
#include "objects/mapobjects/SimDestructible.h"

#include "objects/mapobjects/MapObjectInit.h"

#include <cmath>
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysWorld.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokScriptMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "simulation/SimDebugShapes.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/SimShapeMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

using DestructibleHandler = KQGameObjectMessageHandler<SimDestructible>;

constexpr KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);
// Registering and unregistering both walk this list, so an ID added here is covered by both;
// HandleMessage needs a case for it as well.
constexpr std::uint16_t kOwnMessages[] = {kMsgID_UpdateSimDestructible, kMsgID_DestroySimDestructible,
                                         kMsgID_ObjectAllowExplosionDamage, kMsgID_ObjectAllowGunshotDamage};

bool gBigShot = false;
float gBigShotImpulse = SimDestructible::kDefaultBigShotImpulse;

// Turns the mode on and has no way to turn it off. "BigShot 2000" sets the impulse to 2000,
// "BigShot" alone keeps the current one, and so does a value that is not finite. Text that is no
// number reads as 0 through atof.
void BigShotCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    float impulse = gBigShotImpulse;
    if (argc >= 2 && argv[1]) {
        const float value = static_cast<float>(std::atof(argv[1]));
        if (std::isfinite(value)) impulse = value;
    }
    SimDestructible::SetBigShot(true, impulse);
}
KQConsoleFunction gBigShotFunction("BigShot", BigShotCommand, 0, false);

// Without a clock the time stays 0, so waits measured with it do not run out.
float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

void ToArray(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

KQVector3 FromArray(const float v[3]) { return KQVector3(v[0], v[1], v[2]); }

// The place of a body as a transform: its position and the matrix of its rotation.
KQTransform PlaceOf(const plat::phys::RigidBody& body) {
    float p[3], q[4];
    body.GetPosition(p);
    body.GetRotation(q);
    KQTransform place;
    place.SetTranslation(FromArray(p));
    place.SetRotation(KQMatrix33(KQQuat(q[0], q[1], q[2], q[3])));
    return place;
}

}  // namespace

void SimDestructible::SetBigShot(bool on, float impulse) {
    gBigShot = on;
    gBigShotImpulse = impulse;
}

bool SimDestructible::IsBigShot() { return gBigShot; }

float SimDestructible::GetBigShotImpulse() { return gBigShotImpulse; }

SimDestructible::SimDestructible() { SetBroadcastInterval(kBroadcastInterval); }

// Teardown goes from the dependent to the depended on: constraints before the bodies they join, a
// body out of the world before it is deleted, and the shape reference given up after the body that
// used it.
SimDestructible::~SimDestructible() {
    plat::phys::World* world = mWorld;
    for (Section& section : mSections) {
        DropConstraints(section);
        for (Piece& piece : section.mPieces) {
            if (piece.mBody && world && piece.mBody->IsInWorld()) world->RemoveBody(piece.mBody);
            delete piece.mBody;
            if (piece.mShape) piece.mShape->RemoveReference();
        }
        if (section.mBody && world && section.mBody->IsInWorld()) world->RemoveBody(section.mBody);
        delete section.mBody;
        if (section.mShape) section.mShape->RemoveReference();
    }
    mSections.clear();
    SetRoom(nullptr);
    // The effects are left alone only for a map object that sits under a parent; in every other
    // case its own nodes and those of its children are released.
    if (!(GetParent() && mBelongsToMap)) {
        ReleaseNodeEffects();
        for (std::uint32_t i = 0; i < GetNumberOfChildren(); ++i) {
            VokSimController* child = GetChild(i);
            IVokEffectsMgr* effects = IVokEffectsMgr::Get();
            if (child && effects && child->GetNode()) effects->ReleaseNodeEffects(child->GetNode());
        }
    }
    delete mState;
    delete mLastState;
}

plat::phys::World* SimDestructible::GetWorld() const {
    // The world the bodies were put in wins over the scene's current one, so they are removed from
    // where they were added.
    if (mWorld) return mWorld;
    const SimScene* scene = SimScene::Get();
    const SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    return physics ? physics->GetHavokWorld() : nullptr;
}

void SimDestructible::ReleaseNodeEffects() const {
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    if (!effects) return;
    if (GetNode()) effects->ReleaseNodeEffects(GetNode());
    // The two nodes may be the same, and then one release is enough.
    if (mObjectNode && mObjectNode != GetNode()) effects->ReleaseNodeEffects(mObjectNode);
}

// --- Set-up

void SimDestructible::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimDestructible::Initialize";
    // The states are made before the message is read, so they exist even when the read fails, and
    // a second call does not make them again. They are made as a pair, which lets a check of
    // mState stand for both.
    if (!mState) {
        mState = CreateGameObjectState();
        mLastState = CreateGameObjectState();
    }
    MapObjectInit init;
    // Seeds the value so that a message rejected before its payloads are read leaves the member as
    // it was.
    init.mBelongsToMap = mBelongsToMap;
    const bool read = ReadMapObjectInit(initData, kWho, init);
    mBelongsToMap = init.mBelongsToMap;
    if (!read) return;
    SetName(init.mNode->GetName());
    mObjectNode = init.mNode;
    mInitialRoom = BindMapObject(*this, init);
    if (!SetupSections()) KQChannelText(0, "SimDestructible: Error initializing controller [", GetName(), "]\n");
    ScheduleNextBroadcast();
}

// Lists nodes only; bodies, shapes and springs stay null or empty here. Three model nodes, the
// first with 12 parts in group 0, give three sections, the first holding 12 pieces. Without a
// model node it returns false and the object has no sections.
bool SimDestructible::SetupSections() {
    mObjectNode->SetNodeFlag(1);
    MarkTransformDirty();
    KQArray<IKQModel*> models;
    KQArray<IKQNode*> nodes;
    mObjectNode->CollectModelNodes(models, nodes);
    mSections.clear();
    if (nodes.Size() == 0) {
        KQChannelLine(2, "ARTIST_OUT: ", "Destructible object ", GetName(), "'s has no model node children");
        return false;
    }
    mSections.resize(nodes.Size());
    for (std::uint32_t i = 0; i < nodes.Size(); ++i) {
        Section& section = mSections[i];
        section.mNode = nodes[i];
        const std::uint16_t count = section.mNode->GetPartGroupSize(0);
        section.mPieces.resize(count);
        for (std::uint16_t j = 0; j < count; ++j) section.mPieces[j].mNode = section.mNode->GetPart(0, j);
    }
    return true;
}

KQVector3 SimDestructible::GetExplosionDamageLocation(std::uint32_t index) const {
    (void)index;
    const KQNode* node = GetNode();
    // The centre of the node's bounding sphere stands for the whole object, whatever the index;
    // without a node it is the object's world position.
    return node ? node->GetBoundingSphere().GetCenter() : GetWorldPosition();
}

void SimDestructible::Enable() {
    const SimScene* scene = SimScene::Get();
    SetRoom(scene ? scene->GetOutdoorRoom() : nullptr);
    ClearDisabled();
}

// --- Messages

void SimDestructible::RegisterMessageHandlers() {
    VokSimController::RegisterMessageHandlers();
    for (std::uint16_t id : kOwnMessages)
        DestructibleHandler::Register(this, id, GetGameObjectID(), &SimDestructible::HandleMessage);
}

void SimDestructible::UnregisterMessageHandlers() {
    // The reverse order of registering: the object's own handlers go first, the base class's last.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        for (std::uint16_t id : kOwnMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
    VokSimController::UnregisterMessageHandlers();
}

void SimDestructible::HandleMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimDestructible::HandleMessage";
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_UpdateSimDestructible:
            // The object manager has taken it only from the owner or the master.
            if (!mState || !mState->IsValid(msg)) return;
            // The condition comes down to not being the local owner, as the string is always true:
            // an owner is the source of this state and should not receive it.
            KQASSERT(!IsLocalOwner() && "IVokNetworkMgr::Get()->IsJournalPlayActive() || IsLocalOwner() == false");
            // The old state must be saved before the message overwrites it.
            mLastState->CopyFrom(*mState);
            mState->ReadFromMessage(msg);
            return;
        case kMsgID_DestroySimDestructible:
            // The payload types are checked before any is read. Payload 0 is the object's ID, so
            // the point and impulse are 1 and 2, in the order SendDestroy adds them.
            if (!KQMaySend(msg, kSimMaster, kWho) ||
                !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat3, kClassID_KQFloat}, kWho))
                return;
            HandleDestroy(msg->GetPayloadFloat3(1), msg->GetPayloadFloat(2));
            return;
        case kMsgID_ObjectAllowExplosionDamage:
        case kMsgID_ObjectAllowGunshotDamage: {
            if (!KQMaySend(msg, kSimMaster, kWho) || !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat}, kWho))
                return;
            const float impulse = msg->GetPayloadFloat(1);
            // An infinite or NaN impulse would otherwise be stored and later reach the physics
            // bodies. A refused message leaves the permission as it was too.
            if (!std::isfinite(impulse)) {
                KQChannelLine(0, kWho, " - an impulse that is not finite, refused");
                return;
            }
            if (msg->GetMessageID() == kMsgID_ObjectAllowExplosionDamage) {
                mAllowExplosion = true;
                mExplosionImpulse = impulse;
            } else {
                mAllowGunshot = true;
                mGunshotImpulse = impulse;
            }
            return;
        }
        default: VokSimController::HandleMessage(msg); return;
    }
}

// --- The master's breaking decisions

void SimDestructible::SendDestroy(const KQVector3& point, float impulse) const {
    KQSendMessage(kMsgID_DestroySimDestructible, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<unsigned int>(GetGameObjectID()));
                      msg->AddPayload(point);
                      msg->AddPayload(impulse);
                  });
}

void SimDestructible::ApplyGunshot(const GunshotHit& hit, float& energy) {
    // The round spends all its energy here, whether it breaks the object or just marks it.
    energy = 0.0f;
    if ((mAllowGunshot || gBigShot) && !IsDestroyed()) {
        // The impulse set for this object goes before the console's, even while the BigShot mode
        // is on.
        SendDestroy(hit.mPoint, mAllowGunshot ? mGunshotImpulse : gBigShotImpulse);
        return;
    }
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    if (!effects) return;
    // The prop index goes in the high byte and the room in the low one: prop 5 in room 3 gives
    // 0x0503.
    const auto surface = static_cast<std::uint16_t>((UnpackPropIndex(hit.mLocation) << 8) | (GetRoomID() & 0xFFu));
    effects->AddBullethole(hit.mPoint, hit.mNormal, surface, GetNode(), 1);
}

// Neither distance nor direction plays a part: once explosions are allowed, any blast reported
// here breaks the object, with the stored impulse acting from the blast's centre.
void SimDestructible::ApplyExplosion(VokSimController* source, const ExplosionData* explosion,
                                     std::uint32_t location, bool forced, bool shaped, bool inFront, bool inCone,
                                     const KQPlane* conePlanes, float distance, const KQVector3& centre,
                                     const KQVector3& direction, bool first) {
    (void)source, (void)explosion, (void)location, (void)forced, (void)shaped, (void)inFront, (void)inCone;
    (void)conePlanes, (void)distance, (void)direction, (void)first;
    if (mAllowExplosion && !IsDestroyed()) SendDestroy(centre, mExplosionImpulse);
}

void SimDestructible::ApplyNearbyExplosion(const KQVector3& position, bool reaches) {
    if (!IsDestroyed() && mAllowExplosion && reaches) SendDestroy(position, mExplosionImpulse);
}

void SimDestructible::ApplyDamage(VokSimController* source, std::uint32_t location, float damage, std::int32_t kind,
                                  const KQVector3& point) {
    (void)source, (void)location, (void)damage, (void)kind, (void)point;
    // Damage by amount has no meaning here, as the object has no health; breaking goes through the
    // gunshot and explosion calls.
    KQASSERT(false && "false");
}

// --- Breaking, on every system

void SimDestructible::HandleDestroy(const KQVector3& point, float impulse) {
    // A repeated message does not break the object again or restart its timers; it pushes the
    // loose pieces at once.
    if (IsDestroyed()) {
        ApplyDestructionImpulse(point, impulse);
        return;
    }
    // The script event goes out before the destroyed flag is set, so a script that runs at once
    // still finds the object intact.
    if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireMapObjectDestroyed(GetGameObjectID());
    mDestroyTime = Now();
    plat::phys::World* world = GetWorld();
    std::vector<plat::phys::RigidBody*> moving;
    for (Section& section : mSections) {
        // The whole body has to leave before the pieces enter, or they would overlap it and be
        // thrown apart. It is taken out of the world but not deleted; the section still owns it.
        if (section.mBody && world && section.mBody->IsInWorld()) world->RemoveBody(section.mBody);
        section.mNode->SetPartGroupState(0, 1);
        moving.clear();
        for (Piece& piece : section.mPieces) {
            if (piece.mBody) {
                // Fixed pieces go in one by one, while the others are gathered and added in one
                // batch below.
                if (piece.mBody->GetMotionType() == plat::phys::kMotion_Fixed) {
                    if (world) world->AddBody(piece.mBody);
                } else {
                    moving.push_back(piece.mBody);
                }
            }
            if (piece.mNode) {
                // Pieces without a body get their place here as well, and keep it, since Update
                // moves only those that have one.
                piece.mNode->SetLocalTransform(piece.mRestFrame);
                piece.mNode->UpdateAndPropagate();
            }
        }
        if (mState) mState->mDestroyed = true;
        if (world && !moving.empty()) world->AddBodies(moving.data(), static_cast<std::int32_t>(moving.size()));
        // Constraints follow the bodies they join. Both lists are indexed by the same k, so they
        // must be equally long; where a slot has a breakable constraint, that one is added in
        // place of the plain spring. Empty slots are skipped.
        for (std::size_t k = 0; world && k < section.mSprings.size(); ++k) {
            if (section.mBreakables[k]) {
                world->AddConstraint(section.mBreakables[k]);
            } else if (section.mSprings[k]) {
                world->AddConstraint(section.mSprings[k]);
            }
        }
    }
    // Also covers an object without sections, for which the loop above never runs.
    if (mState) mState->mDestroyed = true;
    if (mObjectNode) mObjectNode->UpdateAndPropagate();
    // The push is only noted here. Broken at 20.0, an Update still at 20.0 does nothing, and the
    // first one at a later time delivers it.
    mImpulseTime = Now();
    mImpactPoint = point;
    mImpulseMagnitude = impulse;
}

void SimDestructible::ApplyDestructionImpulse(const KQVector3& point, float magnitude) {
    const plat::phys::World* world = GetWorld();
    if (!world) return;
    float at[3];
    ToArray(point, at);
    std::vector<plat::phys::RigidBody*> found;
    world->CollectBodiesInSphere(at, kImpulseRadius, found);
    // Owners are compared as plain addresses, so this must be the ISimBodyOwner part of the
    // object; with several bases its address can differ from that of the whole.
    const void* self = static_cast<const ISimBodyOwner*>(this);
    for (plat::phys::RigidBody* body : found) {
        if (body->GetOwner() != self) continue;
        float p[3];
        body->GetPosition(p);
        const KQVector3 d = FromArray(p) - point;
        // A piece exactly at the point has no direction to be pushed in and normalizing would
        // divide by zero. Written as a negation, the test skips NaN too.
        if (!(d.LengthSquared() > 0.0f)) continue;
        float impulse[3];
        // The strength does not fall with distance: with magnitude 1000 and the point at the
        // origin, pieces at (1, 0, 0) and (2, 0, 0) both get (1000, 0, 0).
        ToArray(d.Normalized() * magnitude, impulse);
        body->ApplyImpulseAtPoint(impulse, at);
    }
}

void SimDestructible::ActivatePieces() {
    // The pieces of an intact object are not in the world yet, so there is nothing to wake.
    if (!IsDestroyed()) return;
    for (Section& section : mSections)
        for (Piece& piece : section.mPieces)
            if (piece.mBody) piece.mBody->Activate();
}

// --- The run

void SimDestructible::Update() {
#if defined(KQ_DEBUG_TOOLS)
    const KQVector3 at = GetWorldPosition();
    SimDebugShapes& shapes = SimDebugShapes::Get();
    shapes.AddLine(at, at + KQVector3(kAxisLength, 0.0f, 0.0f), kAxisColour);
    shapes.AddLine(at, at + KQVector3(0.0f, kAxisLength, 0.0f), kAxisColour);
    shapes.AddLine(at, at + KQVector3(0.0f, 0.0f, kAxisLength), kAxisColour);
#endif
    // A disabled object stops here: its timers are not checked, its nodes do not follow and the
    // last state is not copied.
    if (IsDisabled()) return;
    mFirstUpdate = false;
    if (IsDestroyed()) {
        const float now = Now();
        // A time of the clock, 0 among them; -1 for none.
        if (mDestroyTime >= 0.0f) {
            // With the default of 10 seconds, an object broken at 20.0 has its pieces woken by the
            // first Update after 30.0, once, as the time is then set to -1.
            if (now - mDestroyTime > mStabilizeTime) {
                ActivatePieces();
                mDestroyTime = -1.0f;
            }
        } else if (!mSections.empty() && !mSections[0].mPieces.empty() && mSections[0].mPieces[0].mBody &&
                   mSections[0].mPieces[0].mBody->IsActive()) {
            // After that wait, the first piece of the first section speaks for all: while it is
            // awake, the whole object is kept awake, so pieces do not fall asleep one by one.
            ActivatePieces();
        }
        for (Section& section : mSections) {
            for (Piece& piece : section.mPieces) {
                if (!piece.mBody || !piece.mNode) continue;
                // The body leads and the node follows. This comes before the push below, so its
                // effect on the places shows in a later Update.
                piece.mNode->SetLocalTransform(PlaceOf(*piece.mBody));
                piece.mNode->UpdateAndPropagate();
            }
        }
        if (mImpulseTime >= 0.0f && now > mImpulseTime) {
            // Cleared before the push, so one break gives one delayed push.
            mImpulseTime = -1.0f;
            ApplyDestructionImpulse(mImpactPoint, mImpulseMagnitude);
        }
    }
    // The state as of this Update becomes the one later changes are measured against.
    if (mState && mLastState) mLastState->CopyFrom(*mState);
}
