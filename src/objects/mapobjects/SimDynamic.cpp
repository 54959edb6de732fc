/*
 * Runs a map object that can animate, take a fixed collision box, change to a destroyed model and
 * be reset with the mission. Initialize binds the node and parses its property text; those
 * settings feed SetupCollision, which gathers the bounds and ends by rebuilding the body. Model
 * changes, stream reads and resets pass through SetupCollision again, so collision types and the
 * disabled flag must be set before it. Update makes up for a body that could not be built earlier
 * and copies the current state into the last one at its end.
 */
#include "objects/mapobjects/SimDynamic.h"

#include "objects/mapobjects/MapObjectInit.h"

#include <cmath>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQQuat.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "sim/props/KQParseBuffer.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

using DynamicHandler = KQGameObjectMessageHandler<SimDynamic>;

// Asked of the play-animation and destruction messages in HandleMessage; the state update is not
// tested against it there.
constexpr KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);
// Registering and unregistering both walk this list, so an id added here is handled in pairs. It
// also needs a case in HandleMessage, or it falls through to the base class.
constexpr std::uint16_t kOwnMessages[] = {kMsgID_UpdateSimDynamic, kMsgID_SimDynamicPlayAnimation,
                                         kMsgID_TriggerControllerDestruction};

struct CategoryRow {
    const char* name;
    float hitPoints;
};
// The row number is the category stored in mDestroyCategory, so the order matters: "heavy" is row
// 2, and ResetHitPoints turns 2 back into 30 hit points.
constexpr CategoryRow kCategories[] = {
    {"light", 1.0f}, {"medium", 10.0f}, {"heavy", 30.0f}, {"extraheavy", 60.0f}, {"indestructible", 100.0f},
};

struct PenetrationRow {
    const char* name;
    float resistance;
    float loss;
};
// Found by exact name, so the order of the rows is free; both numbers of a row go to
// SetPenetration together.
constexpr PenetrationRow kPenetrationTypes[] = {
    {"hollowThinWood", 300.0f, 0.3f},       {"solidThinWood", 400.0f, 0.4f},
    {"hollowThickWood", 325.0f, 0.5f},      {"solidThickWood", 500.0f, 0.65f},
    {"hollowThinMetal", 400.0f, 0.4f},      {"solidThinMetal", 600.0f, 0.5f},
    {"hollowThickMetal", 700.0f, 0.65f},    {"solidThickMetal", 1000.0f, 100.0f},
    {"standardGlass", 10.0f, 0.05f},        {"safetyGlass", 100.0f, 0.1f},
    {"bulletResistantGlass", 500.0f, 0.5f}, {"heavyBulletResistantGlass", 1000.0f, 0.95f},
    {"concrete", 1500.0f, 100.0f},
};

// The value of the first line holding key, or nothing.
bool Property(const KQString& text, const char* key, KQString& value, std::int32_t occurrence = 0) {
    // Keys with a value are passed with their "=", since the key's length tells GetString how much
    // of the line to skip: 7 for "debris=". When no line matches, value keeps what it held, so
    // callers must go by the result.
    const KQString k(key);
    KQString line;
    if (!KQParseBuffer::FindLine(k, text, line, occurrence)) return false;
    value = KQParseBuffer::GetString(static_cast<std::int32_t>(k.Length()), line);
    return true;
}

bool HasKey(const KQString& text, const char* key) {
    KQString line;
    return KQParseBuffer::FindLine(KQString(key), text, line);
}

float Now() {
    // Without a clock the time is 0, so animation times stay finite.
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

const KQString& PropertyText(const KQNode* node) {
    // The function returns a reference, so a null node needs an empty string that outlives the
    // call. The text itself is whatever the node gives as its file name.
    static const KQString kNone;
    return node ? node->GetFileName() : kNone;
}

void KaboomCommand(KQConsoleVariable*, std::int32_t, char**) { SimDynamic::SendLightning(); }
KQConsoleFunction gKaboomFunction("kaboom", KaboomCommand, 0, false);

}  // namespace

SimDynamic::SimDynamic() { SetBroadcastInterval(kBroadcastInterval); }

SimDynamic::~SimDynamic() {
    // The body holds this object as its owner, so it leaves the world before anything else is torn
    // down.
    DestroyBody();
    SetRoom(nullptr);
    // Effects are left alone for a map object that has a parent.
    if (!(GetParent() && mBelongsToMap)) {
        if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
            if (GetNode()) effects->UntagEffectNodes(GetNode());
            if (mIntactNode) effects->ReleaseNodeEffects(mIntactNode);
            if (mDestroyedNode) effects->ReleaseNodeEffects(mDestroyedNode);
        }
    }
    // Of the two models the actor deletes the one it holds (the intact one, unless the
    // destroyed one took its place); the other is ours.
    const bool actorHoldsDestroyed = !GetParent() && mDestroyedNode == GetNode();
    if (mDestroyedNode) delete (actorHoldsDestroyed ? mIntactNode : mDestroyedNode);
    delete mState;
    delete mLastState;
}

void SimDynamic::SetStates() {
    // Initialize and Read both call this, and whichever comes second must not replace states
    // already in use. The pair is made together, so testing one is enough.
    if (mState) return;
    mState = CreateGameObjectState();
    mLastState = CreateGameObjectState();
}

void SimDynamic::SendLightning() {
    KQSendMessage(kMsgID_TriggerLightning, KQMessageRoute::SendScope0(kSystemChannel_Sim), [](KQGameMessage* msg) {
        // The payloads go by position: two bytes, then a vector.
        msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
    });
}

// --- Set-up

void SimDynamic::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimDynamic::Initialize";
    // The states exist even if the set-up data turns out to be unreadable.
    SetStates();
    MapObjectInit init;
    init.mBelongsToMap = mBelongsToMap;
    const bool read = ReadMapObjectInit(initData, kWho, init);
    // Copied back before the early return, because the destructor and ResetDamageState decide by
    // it even after a failed set-up.
    mBelongsToMap = init.mBelongsToMap;
    if (!read) return;
    // Remembered apart from the current node, so that a reset can return to this model after a
    // swap.
    mIntactNode = init.mNode;
    mInitialRoom = BindMapObject(*this, init);
    if (!ParseProperties()) KQChannelText(0, "SimDynamic: Error initializing controller [", GetName(), "]\n");
    ScheduleNextBroadcast();
    // Comes last, since parsing decides both whether the object is disabled and whether it starts
    // animating.
    if (!IsDisabled() && mStartsAnimating) SetAnimating(true);
}

// Turns the node's property text into settings and returns false only without a node. Missing keys
// take defaults, and an unknown category or penetration name is passed over without failing the
// parse.
bool SimDynamic::ParseProperties() {
    KQNode* node = GetNode();
    if (!node) return false;
    const KQString& text = PropertyText(node);
    // CollectCollisionBoxes skips children whose flag is not 0, so this mark keeps an enclosing
    // object from gathering the boxes of this subtree as its own.
    node->SetNodeFlag(1);
    // Must precede SetupCollision, because RefreshBody makes no body for a disabled object.
    if (HasKey(text, "startsdisabled")) {
        mStartsDisabled = 1;
        Disable();
    }
    KQString value;
    Set2DCollisionType(Property(text, "collision2d=", value) ? ParseCollisionType(value) : kInvalidCollisionType);
    // A default 3D type set for the object wins over the text; the "collision3d=" line counts only
    // where there is no default.
    if (GetDefaultCollision3DType() == kInvalidCollisionType) {
        SetCollisionType(Property(text, "collision3d=", value) ? ParseCollisionType(value) : kInvalidCollisionType);
    } else {
        SetCollisionType(GetDefaultCollision3DType());
    }
    SetupCollision();
    MarkPoseDirty();
    // A missing or unknown category name leaves the object at light.
    mDestroyCategory = kCategory_Light;
    if (Property(text, "destroycatagory=", value)) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kCategories)); ++i)
            if (value == kCategories[i].name) mDestroyCategory = i;
    }
    ResetHitPoints();
    if (Property(text, "penetrationType=", value)) SetPenetrationType(value);
    mDebrisNames.Clear();
    // The counter is the occurrence asked for, so each "debris=" line is taken in order until none
    // is left. The list is cleared first so that a second parse does not add to the first.
    for (std::int32_t n = 0; Property(text, "debris=", value, n); ++n) mDebrisNames.Add(value);
    if (Property(text, "specialfx=", value)) {
        // The value's ending selects its use: "pob" is a destroyed model to load, and anything
        // else is taken as an animation name.
        if (value.EndsWith(KQString("pob"))) {
            KQRenderer* renderer = KQRenderer::Get();
            IKQNode* loaded = renderer ? renderer->LoadPOB(value.CStr(), 8, false) : nullptr;
            if (KQNode* destroyed = loaded ? loaded->GetNode() : nullptr) {
                KQASSERT(!GetParent() && "GetParent() == NULL");
                delete mDestroyedNode;
                mDestroyedNode = destroyed;
                destroyed->SetNodeFlag(1);
                // The destroyed model gets the intact one's place and the same node flag, so it is
                // ready to stand in for it.
                destroyed->SetLocalTransform(node->GetLocalTransformConst());
                destroyed->Update();
                if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) effects->AssignEffectNodeIds(destroyed);
            }
        } else {
            KQASSERT(value.EndsWith(KQString("anm")) && "string.EndsWith( \"anm\" )");
            mHasAnimation = 1;
            mAnimationName = value;
        }
    }
    if (HasKey(text, "startsanimating")) mStartsAnimating = 1;
    if (HasKey(text, "endsdisabled")) mEndsDisabled = 1;
    return true;
}

// An unknown name returns false and leaves the present penetration values as they were.
bool SimDynamic::SetPenetrationType(const KQString& name) {
    for (const PenetrationRow& row : kPenetrationTypes) {
        if (name == row.name) {
            SetPenetration(row.resistance, row.loss);
            return true;
        }
    }
    return false;
}

void SimDynamic::ResetHitPoints() {
    // The cast turns a negative category into a huge index, so one comparison rejects both ends of
    // the range; the fallback is 1 hit point.
    const auto index = static_cast<std::size_t>(mDestroyCategory);
    mHitPoints = index < std::size(kCategories) ? kCategories[index].hitPoints : 1.0f;
}

void SimDynamic::SetupCollision() {
    KQNode* node = GetNode();
    if (!node) return;
    // CollectCollisionBoxes appends, so boxes from the previous model or call have to go first.
    ClearCollisionBoxes();
    KQBoundbox box;
    node->GetBoundingBox(box, false, true);
    SetBoundingBox(box);
    const KQVector3 extent = box.GetMax() - box.GetMin();
    // Extents of 2 by 4 by 3 give a height of 3 and a radius of 2, half the wider of the two
    // horizontal sides.
    const auto cylinder = [&] {
        SetCollisionHeight(extent.z);
        SetCollisionRadius(0.5f * std::fmax(extent.x, extent.y));
    };
    switch (Get2DCollisionType()) {
        case kBoxCollisionType:
        case kPolygonCollisionType: CollectCollisionBoxes(node); break;
        case kCylinderCollisionType: cylinder(); break;
        case kSphereCollisionType: KQASSERT(false); break;
        default: break;
    }
    switch (GetCollisionType()) {
        case kBoxCollisionType:
            // With a 2D type of box the first switch has already gathered the boxes, and a second
            // pass would add each of them twice.
            if (Get2DCollisionType() != kBoxCollisionType) CollectCollisionBoxes(node);
            break;
        case kCylinderCollisionType: cylinder(); break;
        case kSphereCollisionType: KQASSERT(false); break;
        default: break;
    }
    // Comes after SetBoundingBox, since the body's size and centre are taken from the stored box.
    RefreshBody();
}

// Walks the node tree and adds a box for each model node that carries a collision key and is
// either marked as a 2D box or belongs to an object with a default 3D type. A lone node with
// neither parent nor children is passed over.
void SimDynamic::CollectCollisionBoxes(KQNode* node) {
    if (!node || (!node->GetParent() && node->GetNumberOfChildren() == 0)) return;
    const KQString& text = PropertyText(node);
    if ((HasKey(text, "collision2d=") || HasKey(text, "collision3d=")) && node->IsModelNode()) {
        KQString value;
        const CollisionType type = Property(text, "collision2d=", value) ? ParseCollisionType(value) : kInvalidCollisionType;
        if (type == kBoxCollisionType || GetDefaultCollision3DType() != kInvalidCollisionType) {
            CollisionBox entry;
            entry.mNode = node;
            // The node is kept with its box, so each entry records which part of the tree it came
            // from.
            node->GetBoundingBox(entry.mBox, false, false);
            AddCollisionBox(entry);
        }
    }
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        // A flagged child is the root of another object, so its whole subtree is left out.
        if (child && child->GetNodeFlag() == 0) CollectCollisionBoxes(child->GetNode());
    }
}

// Takes both types from the text alone, and a missing key clears the type. A default 3D type is
// not considered here; ResetDamageState applies it afterwards.
void SimDynamic::ReadCollisionTypes(const KQString& text) {
    KQString value;
    Set2DCollisionType(Property(text, "collision2d=", value) ? ParseCollisionType(value) : kInvalidCollisionType);
    SetCollisionType(Property(text, "collision3d=", value) ? ParseCollisionType(value) : kInvalidCollisionType);
}

// Puts the destroyed model in the current one's place and rebuilds collision from the destroyed
// model's own text. If that text has no "collision3d=" line, the old body is removed and none
// replaces it. Without a destroyed model nothing happens.
void SimDynamic::SwitchToDestroyedModel() {
    KQNode* current = GetNode();
    if (!mDestroyedNode || !current) return;
    mDestroyedNode->SetLocalTransform(current->GetLocalTransformConst());
    IActor* actor = GetActor();
    // An object with a parent does not change the actor's node; the object's own record of its
    // node changes in either case.
    if (actor && !GetParent()) actor->SetNode(mDestroyedNode);
    SetActor(actor, mDestroyedNode);
    MarkPoseDirty();
    ReadCollisionTypes(PropertyText(mDestroyedNode));
    SetupCollision();
}

// --- The collision body

void SimDynamic::RefreshBody() {
    // The old body goes before the tests below, so an object that was disabled or lost its 3D type
    // ends up without one.
    DestroyBody();
    KQNode* node = GetNode();
    if (!node || GetCollisionType() == kInvalidCollisionType || IsDisabled()) return;
    SimScene* scene = SimScene::Get();
    SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    plat::phys::World* world = physics ? physics->GetHavokWorld() : nullptr;
    // No world yet leaves mBody null, which is what makes Update try again.
    if (!world) return;
    // Brings the world transform up to date before the place is read from it.
    node->Update();
    const KQTransform& place = node->GetWorldTransform();
    const KQBoundbox& box = GetBoundingBox();
    // The node's scale is folded into the size: a box 2 wide at scale 3 gets a half extent of 3.
    // The negated tests below turn away NaN sizes as well as flat ones.
    KQVector3 half = (box.GetMax() - box.GetMin()) * (0.5f * place.GetScale());
    if (!(half.x > 0.0f) || !(half.y > 0.0f) || !(half.z > 0.0f)) return;
    // The bounds need not be centred on the node's origin, so their middle is carried into world
    // space instead of using the node's position.
    const KQVector3 centre = place.TransformPoint((box.GetMax() + box.GetMin()) * 0.5f);
    KQQuat rotation;
    rotation.FromMatrix(place.GetRotation());
    auto* shape = new plat::phys::BoxShape(half.x, half.y, half.z);
    plat::phys::BodyDesc desc;
    desc.shape = shape;
    desc.motion = plat::phys::kMotion_Fixed;
    desc.position[0] = centre.x;
    desc.position[1] = centre.y;
    desc.position[2] = centre.z;
    desc.rotation[0] = rotation.x;
    desc.rotation[1] = rotation.y;
    desc.rotation[2] = rotation.z;
    desc.rotation[3] = rotation.w;
    mBody = new plat::phys::RigidBody(desc);
    shape->RemoveReference();
    mBody->SetOwner(static_cast<ISimBodyOwner*>(this));
    // The world is remembered only if it accepted the body, and DestroyBody removes the body only
    // from a remembered world.
    if (world->AddBody(mBody)) mBodyWorld = world;
}

void SimDynamic::DestroyBody() {
    if (!mBody) return;
    // The body has to leave the world before it is deleted, or the world would keep a dangling
    // pointer.
    if (mBodyWorld && mBody->IsInWorld()) mBodyWorld->RemoveBody(mBody);
    mBodyWorld = nullptr;
    delete mBody;
    mBody = nullptr;
}

// --- Messages

void SimDynamic::RegisterMessageHandlers() {
    // The base class registers first and unregisters last, so its handlers enclose the ones added
    // here.
    VokSimController::RegisterMessageHandlers();
    for (std::uint16_t id : kOwnMessages) DynamicHandler::Register(this, id, GetGameObjectID(), &SimDynamic::HandleMessage);
}

void SimDynamic::UnregisterMessageHandlers() {
    // The manager may already be gone at shutdown, in which case there is nothing to unregister
    // from.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        for (std::uint16_t id : kOwnMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
    VokSimController::UnregisterMessageHandlers();
}

void SimDynamic::HandleMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimDynamic::HandleMessage";
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_UpdateSimDynamic:
            // The object manager has taken it only from the owner or the master.
            if (!mState || !mState->IsValid(msg)) return;
            KQASSERT(!IsLocalOwner() && "IVokNetworkMgr::Get()->IsJournalPlayActive() || IsLocalOwner() == false");
            // The present state is saved before the message overwrites it, so the pair holds the
            // values before and after the update.
            mLastState->CopyFrom(*mState);
            mState->ReadFromMessage(msg);
            return;
        case kMsgID_SimDynamicPlayAnimation:
            if (!KQMaySend(msg, kSimMaster, kWho) || !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQStr}, kWho)) return;
            // The name is payload 1; payload 0 is the unsigned integer checked above.
            LoadAnimation(KQString(msg->GetPayloadString(1)));
            return;
        case kMsgID_TriggerControllerDestruction:
            if (!KQMaySend(msg, kSimMaster, kWho)) return;
            // A repeated message does not destroy the object a second time. The message's payloads
            // are not used, so the object's own position and the x axis stand for the hit.
            if (!IsDestroyed()) {
                const KQVector3 x(1.0f, 0.0f, 0.0f);
                Destroy(0, GetWorldPosition(), x, x);
            }
            return;
        default: VokSimController::HandleMessage(msg); return;
    }
}

bool SimDynamic::LoadAnimation(const KQString& name) {
    mAnimationFile = name;
    return false;
}

// --- The run

void SimDynamic::SetAnimating(bool on) {
    if (!mState) return;
    // The flag is changed by the owner alone and sent only when it really changes, so repeated
    // calls cause no traffic. The times below are set on every system that makes the call.
    if (IsLocalOwner()) {
        const std::uint8_t before = mState->mFlags;
        if (on) mState->mFlags |= SimDynamicState::kFlag_Animating;
        else mState->mFlags &= static_cast<std::uint8_t>(~SimDynamicState::kFlag_Animating);
        if (mState->mFlags != before) BroadcastNow();
    }
    if (on) {
        // Switching on restarts the animation clock even if the object was already animating;
        // switching off leaves the times as they are.
        mAnimationStartTime = mAnimationRestartTime = Now();
        mAnimationTimeOffset = mAnimationSpareTime = 0.0f;
    }
}

// Ends an animation that does not loop once its length has passed: started at 12 with a length of
// 3, it stops at the first update with a time of 15 or more. The time passed in already has the
// offset taken off.
void SimDynamic::UpdateAnimation(float time) {
    if (!mAnimationLoops && time >= mAnimationStartTime + mAnimationLength) {
        SetAnimating(false);
        if (mEndsDisabled) {
            ClearEffects(GetNode());
            Disable();
        }
    }
    MarkPoseDirty();
}

void SimDynamic::FirstUpdate() {
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get(); effects && GetNode()) {
        // Ids are given before the nodes are tagged.
        effects->AssignEffectNodeIds(GetNode());
        effects->TagEffectNodes(GetNode());
    }
    // ResetDamageState sets this flag again after removing the tags, so the next Update tags the
    // nodes anew.
    mNeedsFirstUpdate = 0;
}

void SimDynamic::Update() {
    if (mNeedsFirstUpdate) FirstUpdate();
    // The scene's world may come after the object (a map's objects come with its load).
    if (!mBody && GetCollisionType() != kInvalidCollisionType && !IsDisabled()) RefreshBody();
    if (IsAnimating()) UpdateAnimation(Now() - mAnimationTimeOffset);
    // Copied at the end, so that a change made by the animation step above is carried into the
    // last state as well.
    if (mState && mLastState) mLastState->CopyFrom(*mState);
}

void SimDynamic::ClearEffects(KQNode* node) const {
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get(); effects && node) effects->ReleaseNodeEffects(node);
}

// Puts a map object back to its starting condition; one that does not belong to the map is left as
// it is. The intact model, the disabled flag and the collision types are all restored before
// SetupCollision, which depends on them.
void SimDynamic::ResetDamageState() {
    if (!mBelongsToMap) return;
    if (mState) mState->Clear();
    if (mLastState) mLastState->Clear();
    // After a swap the actor and this object both return to the intact node; an object still on it
    // skips this.
    if (mIntactNode && GetNode() != mIntactNode) {
        IActor* actor = GetActor();
        if (actor && !GetParent()) actor->SetNode(mIntactNode);
        SetActor(actor, mIntactNode);
    }
    if (KQNode* node = GetNode()) node->SetStateFlag(false);
    if (mDestroyedNode) mDestroyedNode->SetStateFlag(false);
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        if (GetNode()) effects->UntagEffectNodes(GetNode());
        if (mIntactNode) effects->ReleaseNodeEffects(mIntactNode);
        if (mDestroyedNode) {
            effects->UntagEffectNodes(mDestroyedNode);
            effects->ReleaseNodeEffects(mDestroyedNode);
        }
    }
    // Cleared unconditionally, then set again below if the text asked for a disabled start.
    ClearDisabled();
    mDestroyed = 0;
    mNeedsFirstUpdate = 1;
    mAnimationStartTime = mAnimationTimeOffset = mAnimationSpareTime = mAnimationRestartTime = 0.0f;
    mAnimationReversed = 0;
    if (mStartsDisabled) Disable();
    // The text's types are read first, then a default 3D type replaces the one from the text,
    // which gives the same result as ParseProperties.
    if (mIntactNode) ReadCollisionTypes(PropertyText(mIntactNode));
    if (GetDefaultCollision3DType() != kInvalidCollisionType) SetCollisionType(GetDefaultCollision3DType());
    SetupCollision();
    ResetHitPoints();
    if (!IsDisabled() && mStartsAnimating) SetAnimating(true);
    MarkPoseDirty();
    SetRoom(mInitialRoom);
}

void SimDynamic::Enable() {
    const SimScene* scene = SimScene::Get();
    // Enabling moves the object to the outdoor room, not to the room it started in; without a
    // scene it has no room. A missing body is not rebuilt here but by the next Update.
    SetRoom(scene ? scene->GetOutdoorRoom() : nullptr);
    ClearDisabled();
    if (!IsAnimating() && mStartsAnimating) SetAnimating(true);
}

KQVector3 SimDynamic::GetEyePosition() const {
    KQNode* node = GetNode();
    if (!node) return GetWorldPosition();
    const KQBoundbox& box = GetBoundingBox();
    // The centre of the bounds in world space serves as the eye point; without a node it is the
    // object's position.
    return node->GetWorldTransform().TransformPoint((box.GetMin() + box.GetMax()) * 0.5f);
}

KQVector3 SimDynamic::GetExplosionDamageLocation(std::uint32_t index) const {
    // There is a single damage location, so 0 is the valid index.
    KQASSERT(index < 1 && "index < 1");
    return GetEyePosition();
}

// --- Stream form

void SimDynamic::Write(std::ostream& out) const {
    // Read takes these fields back in exactly this order and width, so a change here needs the
    // same change there.
    VokSimController::Write(out);
    VokPut<std::uint8_t>(out, mNeedsFirstUpdate);
    // An object without states writes a default one in their place, which keeps the layout the
    // same.
    const SimDynamicState none;
    (mState ? *mState : none).Write(out);
    (mLastState ? *mLastState : none).Write(out);
    VokPut<float>(out, mHitPoints);
    VokPut<std::uint8_t>(out, mDestroyed);
    for (float f : {mAnimationStartTime, mAnimationRestartTime, mAnimationTimeOffset, mAnimationSpareTime})
        VokPut<float>(out, f);
    VokPut<std::uint8_t>(out, mAnimationReversed);
    VokPut<std::uint32_t>(out, mAnimationFile.Length());
    out.write(mAnimationFile.CStr(), mAnimationFile.Length());
    const KQSimRoom* room = GetRoom();
    // This byte tells Read whether a room name follows.
    VokPut<std::uint8_t>(out, room ? 1 : 0);
    if (room) {
        VokPut<std::uint32_t>(out, room->GetName().Length());
        out.write(room->GetName().CStr(), room->GetName().Length());
    }
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(Get2DCollisionType()));
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(GetCollisionType()));
    const IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    // Effects go last and only for an object without a parent, the same condition that Read tests.
    if (effects && !GetParent()) effects->WriteNodeEffects(out, GetNode());
}

void SimDynamic::Read(std::istream& in) {
    static constexpr const char* kWho = "SimDynamic::Read";
    VokSimController::Read(in);
    if (!in) return;
    SetStates();
    VokStreamReader head(in, kWho);
    const std::uint8_t needsFirst = head.Get<std::uint8_t>();
    if (!head.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    // Everything is read into locals and checked before a member of this class changes, so a
    // stream that fails by then leaves them as they were.
    SimDynamicState current(mState->GetClassID()), last(mState->GetClassID());
    current.Read(in);
    if (in) last.Read(in);
    if (!in) return;
    // A new reader takes over here because the two states in between read straight from the
    // stream.
    VokStreamReader r(in, kWho);
    const float hitPoints = r.Get<float>();
    const std::uint8_t destroyed = r.Get<std::uint8_t>();
    float times[4];
    for (float& f : times) f = r.Get<float>();
    const std::uint8_t reversed = r.Get<std::uint8_t>();
    const KQString animation = r.Text(kMaxStreamName);
    const bool hasRoom = r.Get<std::uint8_t>() != 0;
    const KQString roomName = hasRoom ? r.Text(kMaxStreamName) : KQString();
    const std::uint32_t type2D = r.Get<std::uint32_t>();
    const std::uint32_t type3D = r.Get<std::uint32_t>();
    bool finite = std::isfinite(hitPoints);
    for (float f : times) finite = finite && std::isfinite(f);
    // kInvalidCollisionType itself is accepted, as it stands for no collision; larger numbers
    // fail, and so does a hit point or time value that is not finite.
    if (!r.Ok() || !finite || type2D > kInvalidCollisionType || type3D > kInvalidCollisionType) {
        if (r.Ok()) KQChannelLine(0, kWho, " - a value out of range, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mNeedsFirstUpdate = needsFirst;
    mState->CopyFrom(current);
    mLastState->CopyFrom(last);
    mHitPoints = hitPoints;
    mDestroyed = destroyed;
    // The swap has to come before the streamed collision types are set below, since
    // SwitchToDestroyedModel takes the types from the model's text and would overwrite them.
    if (IsDestroyed()) {
        if (mDestroyedNode) SwitchToDestroyedModel();
        else if (!mHasAnimation && GetNode()) GetNode()->SetStateFlag(true);
    }
    mAnimationStartTime = times[0];
    mAnimationRestartTime = times[1];
    mAnimationTimeOffset = times[2];
    mAnimationSpareTime = times[3];
    mAnimationReversed = reversed;
    if (!animation.IsEmpty()) LoadAnimation(animation);
    const SimScene* scene = SimScene::Get();
    KQSimRoom* room = hasRoom && scene ? scene->FindRoomByName(roomName) : nullptr;
    // An unknown room name is reported but does not fail the read; the object just ends up without
    // a room.
    if (hasRoom && !room) KQChannelLine(0, kWho, " - no room \"", roomName.CStr(), "\"; the object has none");
    SetRoom(room);
    Set2DCollisionType(static_cast<CollisionType>(type2D));
    SetCollisionType(static_cast<CollisionType>(type3D));
    // Rebuilds boxes and body for the streamed types, replacing whatever a model swap set up
    // above.
    SetupCollision();
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get(); effects && GetNode()) {
        if (!GetParent()) effects->ReadNodeEffects(in, GetNode());
        effects->TagEffectNodes(GetNode());
    }
    MarkPoseDirty();
}
