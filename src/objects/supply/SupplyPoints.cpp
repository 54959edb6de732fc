/*
 * Keeps the list of supply points and the crate models that show them. On the master,
 * CreateFromSetupData turns a stream into messages; Create turns such a message into a point
 * through Add, which places the model and hands it to the scene. From then on a point is known by
 * its index in the list alone, so points must be added in the same order on every system.
 * UseRefill and SetHidden change a point's state, and Update carries the hiding and the closing
 * lid over to the model, so it has to run regularly. Write stores what is needed to build the
 * points again.
 */
#include "objects/supply/SupplyPoints.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/PortalRenderer.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr const char* kWho = "SupplyPoints";
// The memory block the crates' models are counted in: the map objects'.
constexpr std::uint32_t kCrateModelBlock = 8;
constexpr std::uint32_t kMostBoxes = 10;
// The lid stands open 60 degrees about the crate's y axis, and closes over a second.
constexpr float kLidOpenAngle = -1.0471976f;
constexpr float kLidClosingSeconds = 1.0f;
constexpr float kEarliestClosing = 1e-3f;
// The least bytes of one point's stream form: two empty names, two vectors, the refills and
// the hidden flag.
constexpr std::uint32_t kPointBytes = 4 + 12 + 12 + 2 + 4 + 1;
constexpr std::uint32_t kMostPoints = 0xFFFF;
constexpr std::uint32_t kMostNameLength = 255;

// Set by Create and deleted by Destroy.
SupplyPoints* sInstance = nullptr;

KQNode* Child(KQNode* node, const char* name) {
    IKQNode* child = node ? node->FindNode(KQString(name)) : nullptr;
    return child ? child->GetNode() : nullptr;
}

void PutVector(std::ostream& out, const KQVector3& v) {
    VokPut<float>(out, v.x);
    VokPut<float>(out, v.y);
    VokPut<float>(out, v.z);
}

// The reads stand in separate statements because C++ leaves the order of evaluating function
// arguments open: inside the constructor call, x, y and z could be swapped.
KQVector3 TakeVector(VokStreamReader& r) {
    const float x = r.Get<float>();
    const float y = r.Get<float>();
    const float z = r.Get<float>();
    return KQVector3(x, y, z);
}

// The rotation that turns the x axis onto facing, which is scaled to unit length first. A zero
// facing has no direction and would divide by zero, so it leaves the quaternion as constructed.
KQQuat FromXAxis(const KQVector3& facing) {
    KQQuat q;
    const float length = facing.Length();
    if (length > 0.0f) q.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), facing * (1.0f / length));
    return q;
}

}  // namespace

SupplyPoints* SupplyPoints::Create() {
    return ISimSupplyPoints::Fill<SupplyPoints>([] { return sInstance = new (std::nothrow) SupplyPoints(); });
}

void SupplyPoints::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

SupplyPoints::SupplyPoints() = default;

SupplyPoints::~SupplyPoints() {
    Clear();
    ISimSupplyPoints::Vacate(this);
}

void SupplyPoints::Release(Point& point) {
    // The scene owns the actor, and the actor the node; a scene already gone took both with it.
    if (point.mActor) {
        if (PortalRenderer* portal = PortalRenderer::Get()) portal->DestroyActor(point.mActor);
    } else {
        delete point.mNode;
    }
    // Resetting the slot drops the pointers, so a second release finds nothing to delete. It also
    // restores the fields Add does not set: mHidden, mLidClosingStart and the box list.
    point = Point();
}

void SupplyPoints::Clear() {
    for (Point& point : mPoints) Release(point);
    mPoints.SetSize(0);
}

void SupplyPoints::Create(const KQGameMessage& msg) {
    static constexpr const char* kCreate = "SupplyPoints::Create";
    if (!KQHasPayloads(&msg, {kClassID_KQStr, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQShort, kClassID_KQStr},
                       kCreate))
        return;
    const KQString name(msg.GetPayloadString(0));
    const KQString model(msg.GetPayloadString(4));
    // The count travels as a signed short; a negative one becomes 0 below, as a plain cast would
    // turn -1 into 65535 refills.
    const short refills = msg.GetPayloadShort(3);
    KQNode* node = nullptr;
    // A point is added even when it has no model, or its model does not load: it still gives
    // refills, and the points after it keep the same indexes as on the other systems.
    if (model.Length() > 0) {
        KQRenderer* renderer = KQRenderer::Get();
        IKQNode* loaded = renderer ? renderer->LoadPOB(model.CStr(), kCrateModelBlock, false) : nullptr;
        node = loaded ? loaded->GetNode() : nullptr;
        if (renderer && !node) KQChannelLine(2, "ARTIST_OUT: ", kCreate, ": could not load crate ", model.CStr());
    }
    Add(name, model, msg.GetPayloadFloat3(1), msg.GetPayloadFloat3(2),
        static_cast<std::uint16_t>(refills > 0 ? refills : 0), node);
}

// Takes over node: it is deleted here if the point cannot be stored, and otherwise belongs to the
// point until an actor takes it.
void SupplyPoints::Add(const KQString& name, const KQString& modelFile, const KQVector3& location,
                       const KQVector3& facing, std::uint16_t refills, KQNode* node) {
    const std::uint16_t index = mPoints.Size();
    if (index == kMostPoints) {
        KQChannelLine(0, kWho, " - no room for supply point ", name.CStr());
        delete node;
        return;
    }
    // Capacity doubles from 4 up to 32768. Doubling once more would give 65536, one too many for a
    // 16-bit size, so the last step goes to 65535.
    if (index == mPoints.Capacity() && !mPoints.SetCapacity(index < 0x8000 ? (index ? index * 2 : 4) : kMostPoints)) {
        delete node;
        return;
    }
    mPoints.SetSize(index + 1);
    Point& point = mPoints[index];
    point.mName = name;
    point.mModelFile = modelFile;
    point.mLocation = location;
    point.mFacing = facing;
    point.mRefills = refills;
    point.mNode = node;
    if (!node) return;

    node->SetName(name);
    node->SetStateFlag(false);
    point.mLid = Child(node, "<lid>");
    // Boxes are named from <ammo_box0> to <ammo_box9>. A missing number is skipped and the list
    // stays dense, so with boxes 0, 1 and 3 in the model, box 3 is entry 2.
    for (std::uint32_t n = 0; n < kMostBoxes; ++n) {
        char boxName[24];
        std::snprintf(boxName, sizeof boxName, "<ammo_box%u>", n);
        KQNode* box = Child(node, boxName);
        if (!box) continue;
        const std::uint16_t at = point.mBoxes.Size();
        if (at == point.mBoxes.Capacity()) point.mBoxes.SetCapacity(at + 5);
        point.mBoxes.SetSize(at + 1);
        point.mBoxes[at] = box;
    }
    KQTransform place = node->GetLocalTransform();
    place.SetTranslation(location);
    place.SetRotation(KQMatrix33(FromXAxis(facing)));
    node->SetLocalTransform(place);
    if (point.mLid) {
        // The pose in the model file counts as closed. The open pose differs from it in rotation
        // only, which is why Update blends nothing but the rotation.
        point.mLidClosed = point.mLid->GetLocalTransform();
        point.mLidOpen = point.mLidClosed;
        KQMatrix33 open;
        KQMatrix33::Multiply(open, point.mLidClosed.GetRotation(),
                             KQMatrix33(KQQuat(KQVector3(0.0f, 1.0f, 0.0f), kLidOpenAngle)));
        point.mLidOpen.SetRotation(open);
        if (refills > 0) point.mLid->SetLocalTransform(point.mLidOpen);
    }
    // World transforms and bounds, down the whole crate.
    node->Update();
    // Placed, the crate goes into the outdoor room.
    if (PortalRenderer* portal = PortalRenderer::Get()) {
        const SimScene* scene = SimScene::Get();
        const KQSimRoom* outdoors = scene ? scene->GetOutdoorRoom() : nullptr;
        point.mActor = portal->CreateActor();
        // Without an actor the node stays the point's own, and Release deletes it directly.
        if (point.mActor) {
            point.mActor->SetName(name);
            point.mActor->SetNode(node);
            if (outdoors) point.mActor->SetRoom(outdoors->GetSceneRoom());
        }
    }
    // A set state flag hides a node. With 2 refills and 5 boxes, entries 2, 3 and 4 are hidden;
    // with more refills than boxes, all of them stay in view.
    for (std::uint16_t i = refills; i < point.mBoxes.Size(); ++i) point.mBoxes[i]->SetStateFlag(true);
}

// Only marks the point; the model follows at the next Update, while FindInRange skips a hidden
// point at once.
void SupplyPoints::SetHidden(std::uint32_t index, bool show) {
    if (!KQVERIFY(index < mPoints.Size())) return;
    mPoints[static_cast<std::uint16_t>(index)].mHidden = !show;
}

// With 5 refills and 3 boxes, the first two uses change only the count. The third leaves 2 and
// hides entry 2, the fourth hides entry 1, and the fifth hides entry 0 and starts the lid.
void SupplyPoints::UseRefill(std::uint32_t index) {
    if (!KQVERIFY(index < mPoints.Size())) return;
    Point& point = mPoints[static_cast<std::uint16_t>(index)];
    if (point.mRefills == 0) return;
    --point.mRefills;
    // Only a refill that empties a box shows; the lid closes when the last box goes.
    if (point.mRefills >= point.mBoxes.Size()) return;
    point.mBoxes[point.mRefills]->SetStateFlag(true);
    // A start of 0 means "not closing": a use at the clock's very start still closes the lid.
    if (point.mRefills == 0) point.mLidClosingStart = std::max(KQClockMgr::GameTime(), kEarliestClosing);
}

// Gives the first match in list order, not the nearest, and a distance equal to range still
// counts. 255 means none found, so only indexes 0 to 254 can be returned and later points are not
// searched.
std::uint8_t SupplyPoints::FindInRange(const KQVector3& point, float range) const {
    const std::uint16_t usable = mPoints.Size() < 255 ? mPoints.Size() : 255;
    for (std::uint16_t i = 0; i < usable; ++i) {
        const Point& each = mPoints[i];
        // An empty crate has nothing to give.
        if (each.mHidden || each.mRefills == 0) continue;
        if ((each.mLocation - point).LengthSquared() <= range * range) return static_cast<std::uint8_t>(i);
    }
    return 255;
}

void SupplyPoints::Update() {
    for (Point& point : mPoints) {
        if (point.mNode) point.mNode->SetStateFlag(point.mHidden);
        if (point.mLidClosingStart <= 0.0f || !point.mLid) continue;
        // A lid that starts at 12.0 is a quarter closed at 12.25. From 13.0 on it gets the exact
        // closed pose and a start of 0, which ends the work. A start set slightly ahead of the
        // clock makes t negative, so the blend holds it at 0.
        const float t = (KQClockMgr::GameTime() - point.mLidClosingStart) / kLidClosingSeconds;
        if (t >= 1.0f) {
            point.mLid->SetLocalTransform(point.mLidClosed);
            point.mLid->UpdateAndPropagate();
            point.mLidClosingStart = 0.0f;
            continue;
        }
        KQQuat open;
        KQQuat closed;
        open.FromMatrix(point.mLidOpen.GetRotation());
        closed.FromMatrix(point.mLidClosed.GetRotation());
        KQQuat turned;
        KQQuat::FastSlerp(turned, open, closed, t > 0.0f ? t : 0.0f);
        KQTransform lid = point.mLidClosed;
        lid.SetRotation(KQMatrix33(turned));
        point.mLid->SetLocalTransform(lid);
        point.mLid->UpdateAndPropagate();
    }
}

// The field order must match the reads in CreateFromSetupData. A lid in mid-close is not stored: a
// point rebuilt with 0 refills has its lid closed from the start.
void SupplyPoints::Write(std::ostream& out) const {
    VokPut<std::uint16_t>(out, mPoints.Size());
    for (const Point& point : mPoints) {
        KQString::WriteBinary(out, point.mName);
        PutVector(out, point.mLocation);
        PutVector(out, point.mFacing);
        VokPut<std::uint16_t>(out, point.mRefills);
        KQString::WriteBinary(out, point.mModelFile);
        VokPut<std::uint8_t>(out, point.mHidden ? 1 : 0);
    }
}

// Adds no point itself: it sends messages, and the points appear when Create handles them. Only
// the master may do this; a false return means that nothing was sent.
bool SupplyPoints::CreateFromSetupData(std::istream& in) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!KQVERIFY(systems && systems->IsMaster(kSystemChannel_Sim))) return false;
    // The stream may come from a saved game: it reads whole before anything is sent.
    struct Record {
        KQString name;
        KQVector3 location{0.0f, 0.0f, 0.0f};
        KQVector3 facing{1.0f, 0.0f, 0.0f};
        std::uint16_t refills = 0;
        KQString model;
        bool hidden = false;
    };
    VokStreamReader r(in, "SupplyPoints::CreateFromSetupData");
    const std::uint32_t count = r.Count<std::uint16_t>(kPointBytes, kMostPoints, "supply point count");
    KQArray16<Record> records(static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(count));
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        Record& record = records[static_cast<std::uint16_t>(i)];
        record.name = r.Text(kMostNameLength);
        record.location = TakeVector(r);
        record.facing = TakeVector(r);
        record.refills = r.Get<std::uint16_t>();
        record.model = r.Text(kMostNameLength);
        record.hidden = r.Get<std::uint8_t>() != 0;
    }
    if (!r.Ok()) return false;
    for (std::uint16_t i = 0; i < records.Size(); ++i) {
        const Record& record = records[i];
        // The payload order is the one Create checks for. This message goes first, since SetHidden
        // refuses an index that has no point yet.
        KQSendMessage(kMsgID_CreateSupplyPoint, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true),
                      [&](KQGameMessage* msg) {
                          msg->AddPayload(record.name);
                          msg->AddPayload(record.location);
                          msg->AddPayload(record.facing);
                          msg->AddPayload(static_cast<short>(record.refills));
                          msg->AddPayload(record.model);
                      });
        KQSendMessage(kMsgID_SetSupplyPointHideShow, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
                          // The index is the record's place in the stream, which is the point's
                          // own index only if the list was empty beforehand. The flag says shown,
                          // the reverse of the stored one.
                          msg->AddPayload(static_cast<unsigned short>(i));
                          msg->AddPayload(!record.hidden);
                      });
    }
    return true;
}
