/*
 * Turns a hand-held item into an object in the scene, from either a create message (Initialize) or
 * a saved stream (Read). Both check the numbers, find the item record, load its model through
 * LoadNode and set the pose through PlaceAt; the type in mItemData then decides what the object
 * may do. Owner and charge are linked by id: mOwnerID names the soldier, and the soldier's
 * detonator is given this object's id until Destroy releases it. For a sensor, Update also runs a
 * timer that passes its sightings to its team.
 */
#include "objects/mapobjects/SimExplosive.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/HandHeldItemFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Marks the absence of an owner and equals the starting value of mOwnerID. OwnerSoldier does not
// look it up, and Read leaves out the owner link for it.
constexpr std::uint32_t kNoPlacer = 0xFFFFFFFFu;

// Without a clock the time is 0, and a sensor then makes no report, because Update needs a time
// strictly later than mNextSensorTime.
float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

bool FiniteQuat(const KQQuat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A rotation the matrix can take: a unit quaternion as sent, a zero or unusable one the
// identity.
KQQuat Usable(KQQuat q) {
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Normalizing divides by the length, so one near zero would give wild values. (0, 0, 0, 0)
    // measures 0 and becomes the identity; (0, 0, 0, 2) measures 4 and is normalized to (0, 0, 0,
    // 1).
    if (!std::isfinite(length) || length < 1e-6f) return KQQuat(0.0f, 0.0f, 0.0f, 1.0f);
    q.Normalize();
    return q;
}

}  // namespace

SimExplosive::SimExplosive() {
    // Its states exist before Initialize (a charge can be asked for them as it is made).
    if (!mState) {
        // A virtual call made in a constructor stops at this class, so a type derived from
        // SimExplosive would not get its own kind of state here.
        mState = CreateGameObjectState();
        mLastState = CreateGameObjectState();
    }
}

SimExplosive::~SimExplosive() { ReleaseNode(); }

// The -1 for no item matches none of the ItemType values, so IsSensor and IsPlacedExplosive are
// false until an item is set.
std::int32_t SimExplosive::ItemTypeOf() const { return mItemData ? mItemData->GetItemType() : -1; }

bool SimExplosive::IsSensor() const { return ItemTypeOf() == kItem_Sensor; }

bool SimExplosive::IsPlacedExplosive() const { return ItemTypeOf() == kItem_SoldierPlaced; }

const ExplosionData* SimExplosive::GetExplosionRecord() const {
    return mItemData ? &mItemData->GetExplosionData() : nullptr;
}

// Gives null for kNoPlacer, for a missing object manager, for an id with no object and for an
// object that is not a SimHuman. Callers have to test the result, since the assertion does not
// change it.
SimHuman* SimExplosive::OwnerSoldier(std::uint32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    auto* guy = objects && id != kNoPlacer ? dynamic_cast<SimHuman*>(objects->GetGameObject(id)) : nullptr;
    KQASSERT_TEXT(guy, "guy");
    return guy;
}

// --- Set-up

void SimExplosive::Initialize(KQObject* initData) {
    static constexpr const char* kWho = "SimExplosive::Initialize";
    const auto* msg = dynamic_cast<const KQGameMessage*>(initData);
    // The list fixes the class and order of the payloads, which the reads by index below rely on.
    if (!msg || !KQHasPayloads(msg,
                               {kClassID_KQStr, kClassID_KQUShort, kClassID_KQFloat3, kClassID_KQFloat4,
                                kClassID_KQFloat, kClassID_KQUInt},
                               kWho))
        return;
    const std::uint16_t index = msg->GetPayloadUShort(1);
    KQVector3 location = msg->GetPayloadFloat3(2);
    const KQVector4 q = msg->GetPayloadFloat4(3);
    const KQQuat rotation(q.x, q.y, q.z, q.w);
    const float placed = msg->GetPayloadFloat(4);
    // One test covers the three coordinates: a NaN or infinity in one of them spoils the squared
    // length. Finite coordinates from about 1.8e19 up are refused too, since their square
    // overflows a float.
    if (!std::isfinite(location.LengthSquared()) || !FiniteQuat(rotation) ||
        !std::isfinite(placed)) {
        KQChannelLine(0, kWho, " - a value that is not finite, nothing made");
        return;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    mItemData = data ? data->GetHandHeldItem(index) : nullptr;
    if (!mItemData) {
        KQChannelLine(0, kWho, " - no hand-held item of index ", index, ", nothing made");
        return;
    }
    const std::int32_t type = ItemTypeOf();
    if (type != kItem_Sensor && type != kItem_Other && type != kItem_SoldierPlaced) {
        KQASSERT(false);
        KQChannelLine(0, kWho, " - hand-held item ", mItemData->GetFileName().CStr(), " of type ", type,
                      " is no explosive, nothing made");
        // Cleared again so that ItemTypeOf answers -1 and the refused item is not taken for this
        // object's own.
        mItemData = nullptr;
        return;
    }
    mPlacedTime = placed;
    // Only a soldier owns a charge; any other id leaves it without an owner link.
    mOwnerID = msg->GetPayloadUInt(5);
    // A kItem_Other object keeps the id it was sent without a lookup, and takes no team from that
    // soldier here.
    if (type == kItem_SoldierPlaced || type == kItem_Sensor) {
        SimHuman* guy = OwnerSoldier(mOwnerID);
        if (!guy) {
            mOwnerID = kNoPlacer;
        } else {
            // Only a placed charge goes to the soldier's detonator. A sensor takes just the team,
            // which ShareSightings needs to find whom to tell.
            if (type == kItem_SoldierPlaced) guy->SetDetonator(true, static_cast<std::int32_t>(GetGameObjectID()));
            SetTeam(guy->GetTeam());
        }
    }
    mBelongsToMap = false;
    SetName(KQString(msg->GetPayloadString(0)));
    SetActorName(KQString(msg->GetPayloadString(0)));
    KQSimRoom* room = nullptr;
    if (const SimScene* scene = SimScene::Get()) {
        float ground = 0.0f;
        int surface = 0;
        KQVector3 normal;
        // The ground found replaces the height that was sent: ground at 3.0 gives z = 3.02, just
        // clear of the surface. Where no room is found, the sent height stays and the model is
        // loaded with a null room.
        if (scene->FindRoomAt(location, &room, &ground, &surface, &normal, false)) {
            location.z = ground + kGroundClearance;
        } else {
            room = nullptr;
        }
    }
    // A sensor is due at its first run after this moment, not a whole interval later.
    mNextSensorTime = Now();
    if (!LoadNode(room)) {
        KQChannelText(0, "SimExplosive: Could not initialize models for hand held item index ", index, "\n");
        KQASSERT(false);
        return;
    }
    PlaceAt(location, rotation);
    if (!ParseProperties()) {
        KQChannelText(0, "SimExplosive: Error initializing sim dynamic data [", GetName(), "]\n");
        KQASSERT(false);
        return;
    }
    ScheduleNextBroadcast();
    if (!IsDisabled() && mStartsAnimating) SetAnimating(true);
}

bool SimExplosive::LoadNode(KQSimRoom* room) {
    KQASSERT(mOwnActor == nullptr && "mActor == NULL");
    // An actor already there is kept and counts as success; overwriting the pointer would lose the
    // only owner of the old one.
    if (mOwnActor) return true;
    KQRenderer* renderer = KQRenderer::Get();
    IKQNode* loaded = renderer && mItemData ? renderer->LoadPOB(mItemData->GetModelFileName().CStr(), kModelFlags, false)
                                            : nullptr;
    KQNode* model = loaded ? loaded->GetNode() : nullptr;
    if (!model) {
        KQChannelText(0, "SimExplosive: Couldn't load node for explosive ", GetName(), "\n");
        KQASSERT(false);
        return false;
    }
    auto* actor = new Actor(0);
    actor->SetName(KQString(GetName()));
    // The actor and mIntactNode hold this new outer node; the loaded model is only its child.
    auto* node = new KQNode();
    node->SetName(KQString(GetName()));
    node->AddChild(model);
    actor->SetNode(node);
    mOwnActor = actor;
    SetActor(actor, node);
    mIntactNode = node;
    mInitialRoom = room;
    SetRoom(room);
    // Both callers have already refused other types, so the default is not reached from them.
    switch (ItemTypeOf()) {
        case kItem_Sensor: mCanBeDamaged = true; break;
        case kItem_Other: mCanBeDamaged = false; break;
        case kItem_SoldierPlaced: mCanBeDamaged = true; break;
        default: KQASSERT(false); break;
    }
    return true;
}

void SimExplosive::PlaceAt(const KQVector3& location, const KQQuat& rotation) {
    SetPosition(location);
    SetOrientation(Usable(rotation));
    MarkPoseDirty();
}

void SimExplosive::ReleaseNode() {
    if (!mOwnActor) return;
    // Read before SetActor drops the link, because this pointer tells which of the two models goes
    // with the actor.
    KQNode* current = GetNode();
    // Effects are let go while both models still exist, since they are tied to nodes deleted
    // further down.
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) {
        if (current) effects->UntagEffectNodes(current);
        if (mIntactNode) effects->ReleaseNodeEffects(mIntactNode);
        if (mDestroyedNode) effects->ReleaseNodeEffects(mDestroyedNode);
    }
    // The actor deletes the model it holds; the other of the two is ours.
    KQNode* other = current == mDestroyedNode ? mIntactNode : mDestroyedNode;
    DestroyBody();
    SetRoom(nullptr);
    SetActor(nullptr, nullptr);
    delete mOwnActor;
    mOwnActor = nullptr;
    // With the intact model showing, this is mDestroyedNode, which may be null, and deleting null
    // does nothing. The test prevents a second delete of a model the actor has already taken with
    // it.
    if (other != current) delete other;
    mIntactNode = nullptr;
    mDestroyedNode = nullptr;
}

// --- Run and destruction

void SimExplosive::Update() {
    SimDynamic::Update();
    if (!IsSensor() || IsDestroyed()) return;
    const float now = Now();
    // A sensor made at 10.0 and next run at 10.1 reports then, and again at the first run after
    // 12.1. The interval counts from the run itself, so missed reports are not made up. Read does
    // not restore this time, so a newly made object filled from a stream starts at 0 and is due at
    // once.
    if (!(now > mNextSensorTime)) return;
    mNextSensorTime = now + kSensorInterval;
    ShareSightings();
}

void SimExplosive::ShareSightings() const {
    KQASSERT(IsSensor() && "IsSensor()");
    AwarenessMgr* awareness = AwarenessMgr::GetActive();
    const AwarenessEntry* first = awareness ? awareness->GetFirstSeen(this) : nullptr;
    if (!first) return;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    // A negative team has to stop here: the cast below would turn -1 into company 4294967295.
    if (!rules || !objects || GetTeam() < 0) return;
    const auto company = static_cast<std::uint32_t>(GetTeam());
    for (std::uint32_t p = 0; p < rules->GetNumberOfPlatoons(company); ++p) {
        for (std::uint32_t t = 0; t < rules->GetNumberOfFireTeams(company, p); ++t) {
            const FireTeam* team = rules->GetFireTeam(company, p, t);
            for (std::uint32_t m = 0; team && m < team->GetNumberOfMembers(); ++m) {
                // Negative ids are skipped before the cast to unsigned, and so are ids whose
                // object is missing or is not a VokSimController.
                const std::int32_t id = team->GetMemberID(m);
                auto* member = id >= 0 ? dynamic_cast<VokSimController*>(
                                             objects->GetGameObject(static_cast<std::uint32_t>(id)))
                                       : nullptr;
                if (!member) continue;
                // The list starts again from the same first entry for each member: 3 sightings and
                // 12 members make 36 calls.
                for (const AwarenessEntry* e = first; e; e = e->GetNext(kALTSeen)) awareness->ShareEntry(member, *e);
            }
        }
    }
}

void SimExplosive::Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) {
    // Tested before the base's Destroy runs, so a call on an already destroyed charge leaves the
    // soldier's link alone.
    if (!IsDestroyed() && ItemTypeOf() == kItem_SoldierPlaced) {
        // The owner lets go of this charge (not of one placed after it).
        SimHuman* guy = OwnerSoldier(mOwnerID);
        if (guy && guy->GetExplosiveID() == static_cast<std::int32_t>(GetGameObjectID())) guy->SetDetonator(false, -1);
    }
    SimDynamic::Destroy(flags, position, b, c);
}

// --- Stream form

void SimExplosive::Write(std::ostream& out) const {
    // The item goes out by file name, as a length and then that many characters, and Read finds it
    // by that name. A saved charge thus does not depend on the item's index.
    const KQString name = mItemData ? mItemData->GetFileName() : KQString();
    VokPut<std::uint32_t>(out, name.Length());
    out.write(name.CStr(), name.Length());
    VokPut<float>(out, mPlacedTime);
    VokPut<std::uint32_t>(out, mOwnerID);
    SimPose pose;
    // Without an actor and node a default pose is written, so the stream keeps the layout Read
    // expects.
    if (GetActor() && GetNode()) pose = GetWorldPose();
    VokPutVector(out, pose.mPosition);
    VokPutQuat(out, pose.mRotation);
    SimDynamic::Write(out);
}

void SimExplosive::Read(std::istream& in) {
    static constexpr const char* kWho = "SimExplosive::Read";
    VokStreamReader r(in, kWho);
    const KQString name = r.Text(kMaxItemName);
    const float placed = r.Get<float>();
    const std::uint32_t owner = r.Get<std::uint32_t>();
    const KQVector3 position = r.Vector();
    const KQQuat rotation = r.Quat();
    // The values so far are locals. Members are first written after the stream, the numbers and
    // the item have passed, so an earlier failure leaves the object as it was.
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    if (!std::isfinite(placed) || !std::isfinite(position.LengthSquared()) ||
        !FiniteQuat(rotation)) {
        KQChannelLine(0, kWho, " - a value that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    const HandHeldItemFile* item = data ? data->GetHandHeldItemByName(name) : nullptr;
    const std::int32_t type = item ? item->GetItemType() : -1;
    if (type != kItem_Sensor && type != kItem_Other && type != kItem_SoldierPlaced) {
        KQChannelLine(0, kWho, " - no explosive item named ", name.CStr(), ", not restored");
        in.setstate(std::ios::failbit);
        return;
    }
    mItemData = item;
    mPlacedTime = placed;
    mOwnerID = owner;
    mBelongsToMap = false;
    if (!mOwnActor) {
        const SimScene* scene = SimScene::Get();
        // No room is among the values read above, so a newly loaded model starts in the outdoor
        // one.
        KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
        if (!LoadNode(room)) {
            in.setstate(std::ios::failbit);
            return;
        }
    }
    PlaceAt(position, rotation);
    SimDynamic::Read(in);
    // A failure in the base's part ends here, before a soldier is linked to a charge that was not
    // fully restored.
    if (!in) return;
    // The owner holds this charge again, whatever the item.
    if (mOwnerID != kNoPlacer) {
        if (SimHuman* guy = OwnerSoldier(mOwnerID)) guy->SetDetonator(true, static_cast<std::int32_t>(GetGameObjectID()));
    }
}
