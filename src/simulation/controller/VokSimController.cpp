/*
 * Holds the shared behaviour of simulated objects: a world pose cached from a scene node, room
 * membership, 2D collision, shadow fading, explosion damage by location, and the saved record.
 * Setters write to the actor and mark the pose dirty; GetWorldPose rereads the node on the next
 * request, and room lookup, position history and collision all go through it. SetActor must
 * therefore come before any of these. Room changes go through SetRoom, which keeps the room's
 * list, the renderer's shadow table and the actor in step. Many remaining bodies only assert and
 * return a neutral value, because concrete classes must replace them.
 */
#include "simulation/controller/VokSimController.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQRandomStreams.h"
#include "data/equipment/ExplosionData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "scene/portal/PortalRenderer.h"
#include "sim/constants/SimConstants.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Seconds a shadow level takes to fade fully in or out.
float gShadowFadeTime = 0.5f;
// The time can be changed while running; UpdateShadowing treats 0 or less as an immediate change,
// so no value leads to a division by zero.
KQConsoleVariable gShadowFadeTimeVariable("shadowFadeTime", &gShadowFadeTime, "float", 0);


// The debugging tool's record of a soldier's alert level.
constexpr std::uint32_t kNotification_AlertLevel = 8;
// Longest actor name a stream may carry.
constexpr std::uint32_t kMaxActorNameLength = 1024;
constexpr float kShadowRayLength = 10000.0f;
// Bounds the cost of one swept collision test. With steps of 0.9 radius, ten steps cover nine
// radii.
constexpr std::int32_t kMaxSubSteps = 10;
// Extra distance added to each push. It leaves the shapes slightly apart, so that rounding does
// not make the next test report the same contact again.
constexpr float kPushSlack = 0.005f;

using Handler = KQGameObjectMessageHandler<VokSimController>;
// Registering and unregistering both walk this list, so they cannot drift apart. A new message
// needs an entry here and a case in HandleMessage.
constexpr std::uint16_t kControllerMessages[] = {kMsgID_EnableController, kMsgID_DisableController,
                                                 kMsgID_SetControllerDetectable};

const KQVector3 kZero(0.0f, 0.0f, 0.0f);

// Height is ignored and no root is taken, so callers compare the result with a squared length.
float Distance2DSquared(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The eight corners of the box, rotated and moved.
void PlaceCorners(const KQBoundbox& box, const KQMatrix33& rotation, const KQVector3& translation, KQVector3 (&out)[8]) {
    const KQVector3& lo = box.GetMin();
    const KQVector3& hi = box.GetMax();
    for (int i = 0; i < 8; ++i) {
        // Each bit of the index picks the low or high side of one axis: corner 5, binary 101, is
        // (hi.x, lo.y, hi.z). CylinderAgainstPlacedBox finds the box's edges from this numbering,
        // so the two must change together.
        const KQVector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        out[i] = rotation.Transform(corner) + translation;
    }
}

// One edge of a placed box against a 2D circle: c is pushed out along n when resolving.
bool EdgeTest(KQVector3& c, float r, const KQVector3& a, const KQVector3& b, const KQVector3& n, const KQVector3& q,
              bool resolve) {
    // Signed distance of the circle's centre from the edge's line, positive on the outer side. It
    // is a true distance only because the caller passes n with unit length.
    const float s = (c.x - a.x) * n.x + (c.y - a.y) * n.y;
    if (s < -r || s > r) return false;
    const KQVector3 onLine(c.x - n.x * s, c.y - n.y * s, c.z);
    // The edge runs at right angles to n, so it is measured along the axis in which it extends
    // further. On the other axis its two ends could coincide and tell nothing about position along
    // it.
    const bool alongX = std::fabs(n.y) >= std::fabs(n.x);
    const float p = alongX ? onLine.x : onLine.y;
    const float e0 = alongX ? a.x : a.y;
    const float e1 = alongX ? b.x : b.y;
    const float lo = e0 < e1 ? e0 : e1;
    const float hi = e0 < e1 ? e1 : e0;
    if (p < lo || p > hi) {
        const bool low = p < lo;
        const float beyond = low ? lo - p : p - hi;
        // Past an end of the edge, contact needs an overshoot of at most half the radius and the
        // corner itself within the radius. With r 0.4 and an edge from x 0 to 2, a centre at x 2.3
        // overshoots by 0.3, more than 0.2, and misses; at x 2.1 the corner distance decides.
        if (beyond > 0.5f * r) return false;
        // Picks the end that was overshot, whichever way the edge runs: a when a is the lower end
        // and p is below it, or when a is the upper end and p is above it.
        const KQVector3& end = ((e0 < e1) == low) ? a : b;
        if (Distance2DSquared(c, end) > r * r) return false;
    }
    const float sq = (q.x - a.x) * n.x + (q.y - a.y) * n.y;
    // The previous position must have been on the outer side of this edge. Something that came
    // from behind it is not pushed out through this face, which would carry it across the box.
    if (sq < 0.0f) return false;
    if (resolve) {
        // Moves the centre to r plus the slack from the line: with r 0.4, s 0.1 gives a push of
        // 0.305 and s -0.1 one of 0.505, and both end at 0.405.
        const float push = r - s + kPushSlack;
        c.x += n.x * push;
        c.y += n.y * push;
    }
    return true;
}

// A 2D circle of radius r at c, standing height tall, against a box placed by rotation and
// translation; the edges push the same point one after another.
bool CylinderAgainstPlacedBox(KQVector3& c, const KQVector3& q, float r, float height, const KQBoundbox& box,
                              const KQMatrix33& rotation, const KQVector3& translation, bool resolve) {
    KQVector3 corners[8];
    PlaceCorners(box, rotation, translation, corners);
    float minZ = corners[0].z;
    float maxZ = corners[0].z;
    KQVector3 centre(0.0f, 0.0f, 0.0f);
    for (const KQVector3& corner : corners) {
        minZ = corner.z < minZ ? corner.z : minZ;
        maxZ = corner.z > maxZ ? corner.z : maxZ;
        centre = centre + corner * 0.125f;
    }
    // c.z is the cylinder's foot. The box counts as filling its whole height range, even when
    // tilted, and shapes that just touch in height go on to the edge tests.
    if (c.z > maxZ || minZ > c.z + height) return false;
    // The pushes work on a copy, so c stays as it was unless there is a hit and the caller asked
    // to resolve it.
    KQVector3 point = c;
    bool hit = false;
    // Corners differing in one index bit lie along one box axis (bit 0 x, 1 y, 2 z).
    for (int axis = 0; axis < 3; ++axis) {
        const int bit = 1 << axis;
        const KQVector3 along = corners[bit] - corners[0];
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        // An axis that stands upright projects to a point and has no side to hit; dividing by its
        // length would also fail. For an upright box this leaves the four x edges and four y
        // edges.
        if (length <= 0.0f) continue;
        // The edge direction turned by a quarter and scaled to unit length: an edge along (2, 0)
        // gives (0, 1). Which way it faces is settled per edge below.
        const KQVector3 normal(-along.y / length, along.x / length, 0.0f);
        for (int i = 0; i < 8; ++i) {
            // Starting just from corners without this bit visits each of the axis's four edges
            // once: for y, the starts are 0, 1, 4 and 5.
            if (i & bit) continue;
            const KQVector3& a = corners[i];
            const KQVector3& b = corners[i | bit];
            KQVector3 n = normal;
            const KQVector3 mid = (a + b) * 0.5f;
            // Turns the normal away from the box's centre, as EdgeTest takes positive distances to
            // be outside.
            if ((mid.x - centre.x) * n.x + (mid.y - centre.y) * n.y < 0.0f) n = n * -1.0f;
            if (EdgeTest(point, r, a, b, n, q, resolve)) hit = true;
        }
    }
    if (hit && resolve) {
        c.x = point.x;
        c.y = point.y;
    }
    return hit;
}

// The lighting of an object's actor at its shadow level, as its visibility factor in [0, 1]:
// the effects manager gives the actor's node the lights of the scene that reach it and answers
// the brightness the node then has; without the effects manager (or a node), the sun alone: lit
// fully at level 0, half as visible in full shadow.
float LightActor(IActor& actor, float shadowLevel) {
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    KQNode* node = actor.GetNode();
    // A level of 0.5, for example, gives a factor of 0.75.
    if (!effects || !node) return 1.0f - 0.5f * shadowLevel;
    const float lit = effects->LightNode(node, shadowLevel);
    return lit < 0.0f ? 0.0f : (lit > 1.0f ? 1.0f : lit);
}

}  // namespace

VokSimController::VokSimController(const KQString& actorName) : mActorName(actorName) {}

VokSimController::~VokSimController() {
    // This must come first, while mNode is still set: it takes the object out of the room's list
    // and its node out of the renderer's shadow table, either of which would otherwise keep a
    // dangling pointer.
    SetRoom(nullptr);
    // Neither the parent nor the children keep a pointer to an object that is gone.
    if (mParent) {
        const std::int32_t at = mParent->mChildren.Find(this);
        if (at >= 0) mParent->mChildren.RemoveAt(static_cast<std::uint32_t>(at));
    }
    // Children are only detached, not deleted; they go on as objects without a parent.
    for (VokSimController* child : mChildren) child->mParent = nullptr;
    // SetRoom returns early when the object was already in no room, so the actor's own room is
    // cleared here too. Without a scene the actor is left alone.
    if (SimScene::Get() && !mParent && mActor) mActor->SetRoom(nullptr);
}


// --- Stream form: the game object's id, then the actor name (u32 length and the
// characters), the inaccuracy (float), team (u32), alert level, awareness index (two
// signed 32-bit values), the awareness point (three floats), four flag bytes (disabled,
// detectable, vulnerable, potent) and the last attacker's id (u32).

void VokSimController::Write(std::ostream& out) const {
    // The order and width of these fields must match Read exactly, as the record has no tags or
    // version by which a reader could find its place again.
    KQGameObject::Write(out);
    const std::uint32_t length = mActorName.Length();
    VokPut<std::uint32_t>(out, length);
    out.write(mActorName.CStr(), length);
    VokPut<float>(out, mInaccuracy);
    // The signed team goes out as its bits, and the cast in Read restores it: -1 is written as
    // 0xFFFFFFFF and comes back as -1.
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTeam));
    VokPut<std::int32_t>(out, mAlertLevel);
    VokPut<std::int32_t>(out, mAwarenessIndex);
    VokPut<float>(out, mAwarenessPoint.x);
    VokPut<float>(out, mAwarenessPoint.y);
    VokPut<float>(out, mAwarenessPoint.z);
    VokPut<std::uint8_t>(out, mIsDisabled ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsDetectable ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsVulnerable ? 1 : 0);
    VokPut<std::uint8_t>(out, mIsPotent ? 1 : 0);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLastAttackerID));
}

void VokSimController::Read(std::istream& in) {
    // The base class's Read takes in the id before the rest of the record has been checked, so the
    // old one is kept to be put back on failure.
    const std::uint32_t previousID = KQGameObject::GetGameObjectID();
    KQGameObject::Read(in);
    if (!in) return;
    VokStreamReader r(in, "VokSimController::Read");
    // All values go into locals first, so that a broken record leaves the object's own fields
    // unchanged. The length limit keeps a damaged count from asking for a huge name.
    const KQString name = r.Text(kMaxActorNameLength);
    const float inaccuracy = r.Get<float>();
    const auto team = static_cast<std::int32_t>(r.Get<std::uint32_t>());
    const auto alert = r.Get<std::int32_t>();
    const auto awareness = r.Get<std::int32_t>();
    KQVector3 point;
    point.x = r.Get<float>();
    point.y = r.Get<float>();
    point.z = r.Get<float>();
    std::uint8_t flags[4];
    for (std::uint8_t& flag : flags) flag = r.Get<std::uint8_t>();
    const auto attacker = static_cast<std::int32_t>(r.Get<std::uint32_t>());
    // A complete stream can still carry an infinity or a NaN, which would spread through later
    // calculations. In that case the line is logged here, and either way the failbit tells the
    // caller.
    if (!r.Ok() || !std::isfinite(inaccuracy) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z)) {
        if (r.Ok()) KQChannelLine(0, "VokSimController::Read - values out of range, record not read");
        KQGameObject::SetGameObjectID(previousID);
        in.setstate(std::ios::failbit);
        return;
    }
    mActorName = name;
    // An override runs with the new name in place, while the fields below still hold their old
    // values.
    OnActorNameSet();
    mInaccuracy = inaccuracy;
    mTeam = team;
    mAlertLevel = alert;
    mAwarenessIndex = awareness;
    mAwarenessPoint = point;
    // The flag is set directly and not through Enable or Disable, so reading a record does not
    // move the object into or out of a room.
    mIsDisabled = flags[0] != 0;
    mIsDetectable = flags[1] != 0;
    mIsVulnerable = flags[2] != 0;
    mIsPotent = flags[3] != 0;
    mLastAttackerID = attacker;
}

void VokSimController::Initialize(KQObject* initData) {
    (void)initData;
    KQASSERT(false);
}

void VokSimController::Update() { KQASSERT(false); }

// --- Per-object messages

void VokSimController::HandleMessage(KQGameMessage* msg) {
    // Enable and disable need no payload beyond the message id. Unknown messages are ignored
    // without a word.
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_EnableController:
            Enable();
            return;
        case kMsgID_DisableController:
            Disable();
            return;
        case kMsgID_SetControllerDetectable: {
            // The flag is the second payload, after an unsigned integer. A message without a bool
            // there leaves mIsDetectable as it was.
            const KQObject* flag = msg->GetPayloadChecked(1, kClassID_KQBool);
            if (!flag) {
                KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, "VokSimController::HandleMessage");
                return;
            }
            mIsDetectable = flag->GetBool();
            return;
        }
        default:
            return;
    }
}

void VokSimController::RegisterMessageHandlers() {
    // The base class registers first and unregisters last. Handlers are filed under the object's
    // id, so the id must be the same at both calls.
    KQGameObject::RegisterMessageHandlers();
    for (std::uint16_t id : kControllerMessages) Handler::Register(this, id, GetGameObjectID(), &VokSimController::HandleMessage);
}

void VokSimController::UnregisterMessageHandlers() {
    // The object manager may already be gone, and then there is nothing to unregister from.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        for (std::uint16_t id : kControllerMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
    KQGameObject::UnregisterMessageHandlers();
}

// --- Interface answers the concrete classes replace

KQVector3 VokSimController::GetFacingDirection() const {
    KQASSERT(0);
    return mActor && mNode ? GetWorldPosition() : kZero;
}

KQVector3 VokSimController::GetLookDirection() const {
    // Fallback for objects with no look direction of their own: the x axis, from the constants
    // when they exist.
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f);
}

KQVector3 VokSimController::GetWorldPosition() const {
    // Without an actor and a node there is no pose, and the origin is returned after the check
    // reports it. Callers for whom that may happen test both pointers first, as UpdateRoom does.
    if (!KQVERIFY(mActor && mNode)) return kZero;
    return GetWorldPose().mPosition;
}

KQVector3 VokSimController::GetMuzzlePoint(std::uint32_t) const {
    KQASSERT(false);
    return kZero;
}

KQVector3 VokSimController::GetTargetPoint() const {
    KQASSERT(false);
    return kZero;
}

KQVector3 VokSimController::GetBonePosition(std::uint32_t) const {
    KQASSERT(false);
    return kZero;
}

// The value for no room is 0xFFFF, which keeps it apart from room 0.
std::uint16_t VokSimController::GetRoomID() const { return mRoom ? mRoom->GetID() : 0xFFFF; }

std::int32_t VokSimController::GetRoomNumber() const {
    if (!mRoom) return 0;
    // The number is read from the front of the room's name: "12_hall" gives 12. A name that starts
    // with no digits gives 0, the same answer as having no room.
    return static_cast<std::int32_t>(std::strtol(mRoom->GetName().CStr(), nullptr, 10));
}

bool VokSimController::TestOption(std::uint32_t) const {
    KQASSERT(false);
    return false;
}

KQString VokSimController::GetHitLocationName(std::uint32_t) const { return KQString(); }

// --- Operations the concrete classes replace

void VokSimController::ResetShadowing() {
    mShadowLevel = 0.0f;
    mTargetShadowLevel = 0.0f;
    // Times this far in the past make both intervals count as elapsed, so the next UpdateShadowing
    // samples at once, even at game time 0.
    mShadowSampleTime = -100.0f;
    mShadowVisibilityTime = -100.0f;
}

ISimBodyOwner::Kind VokSimController::GetBodyOwnerKind() const {
    // The first match decides, so an object that answers yes to more than one question gets the
    // earlier kind.
    if (IsSimHuman()) return kKind_Human;
    if (IsSimVehicle()) return kKind_Vehicle;
    if (IsSimDestructible()) return kKind_Destructible;
    if (IsSimRigidBody()) return kKind_RigidBody;
    return kKind_Other;
}

// Only classes with packed model and prop indices can answer these four; they must be replaced in
// pairs, so that unpacking reverses packing.
void VokSimController::PackModelIndex(std::uint32_t, std::uint32_t&) const { KQASSERT(false); }
void VokSimController::PackPropIndex(std::uint32_t, std::uint32_t&) const { KQASSERT(false); }

std::uint32_t VokSimController::UnpackModelIndex(std::uint32_t) const {
    KQASSERT(false);
    return 0;
}

std::uint32_t VokSimController::UnpackPropIndex(std::uint32_t) const {
    KQASSERT(false);
    return 0;
}

KQVector3 VokSimController::GetExplosionDamageLocation(std::uint32_t) const {
    // A class that reports damage locations must replace this as well, since both explosion
    // functions below call it for each index.
    KQASSERT(false);
    return kZero;
}

bool VokSimController::ThrowItem(std::int32_t) {
    KQASSERT(false);
    return false;
}

bool VokSimController::FireWeapon(std::int32_t) {
    KQASSERT(false);
    return false;
}

bool VokSimController::PlaceItem(std::int32_t) {
    KQASSERT(false);
    return false;
}

KQVector3 VokSimController::GetMuzzlePosition(std::int32_t) const {
    KQASSERT(false);
    return kZero;
}

KQVector3 VokSimController::GetTorsoPosition() const {
    KQASSERT(false);
    return kZero;
}

KQVector3 VokSimController::GetPositionDefault() const {
    KQASSERT(false);
    return kZero;
}

void VokSimController::HandleFiredWeapon(std::int32_t, const KQVector3&) { KQASSERT(false); }

KQObject* VokSimController::GetItem(std::int32_t) const {
    KQASSERT(false);
    return nullptr;
}

bool VokSimController::IsThrownItemAt(std::int32_t) const {
    KQASSERT(false);
    return false;
}

bool VokSimController::IsFirearmAt(std::int32_t) const {
    KQASSERT(false);
    return false;
}

bool VokSimController::IsHandHeldItemAt(std::int32_t) const {
    KQASSERT(false);
    return false;
}

void VokSimController::ApplyGunshot(VokSimController*, std::uint32_t, const KQVector3&, const KQVector3&, float, float,
                                    std::int32_t, bool, bool) {
    KQASSERT(false);
}

void VokSimController::ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t, bool, bool, bool, bool,
                                      const KQPlane*, float, const KQVector3&, const KQVector3&, bool) {
    KQASSERT(false);
}

void VokSimController::ApplyDamage(VokSimController*, std::uint32_t, float, std::int32_t, const KQVector3&) {
    KQASSERT(false);
}

std::int32_t VokSimController::ExpendRound(std::int32_t) {
    // Unlike the neighbouring defaults, which answer zero, null or false, this one answers 1.
    KQASSERT(false);
    return 1;
}

void VokSimController::StartedShooting() { KQASSERT(false); }
void VokSimController::StoppedShooting() { KQASSERT(false); }

// --- Pose, room and children

void VokSimController::SetActor(IActor* actor, KQNode* node) {
    mActor = actor;
    // An explicit node takes precedence over the actor's own, so the pose can come from a part of
    // the actor. With neither, the node is null and pose requests are refused.
    mNode = node ? node : (actor ? actor->GetNode() : nullptr);
    MarkPoseDirty();
}

void VokSimController::RefreshWorldPose() const {
    // Both flags are cleared together because one refresh covers both. The caller must have made
    // sure that mNode is set.
    mPoseDirty = false;
    mBoundsDirty = false;
    // The node's world transform follows its local one and its parent's.
    mNode->Update();
    const KQTransform& world = mNode->GetWorldTransform();
    // The rotation is kept as a matrix beside the quaternion because CylinderAgainstBoxes needs it
    // in that form.
    mWorldRotation = world.GetRotation();
    mWorldPose.mRotation.FromMatrix(mWorldRotation);
    mWorldPose.mPosition = world.GetPosition();
    mWorldPose.mScale = world.GetScale();
}

const SimPose& VokSimController::GetWorldPose() const {
    if (!KQVERIFY(mActor && mNode)) return mWorldPose;
    // Either flag forces a refresh. The result is a reference to the cache, so a caller who wants
    // to keep a pose across later changes must copy it.
    if (mPoseDirty || mBoundsDirty) RefreshWorldPose();
    return mWorldPose;
}

void VokSimController::SetPosition(const KQVector3& position) {
    // Only an object without a parent may be placed directly; a child's place follows from its
    // parent's. If a check fails, nothing moves.
    if (!KQVERIFY(mActor) || !KQVERIFY(GetParent() == NULL)) return;
    // The cache is only marked here. The new place is read back from the node at the next
    // GetWorldPose, so several changes in a row cost one refresh.
    mPoseDirty = true;
    mActor->GetTransform().SetTranslation(position);
}

void VokSimController::ResetLastPositions() {
    if (!mActor || !mNode) return;
    // Both positions become the present one, so a jump such as a teleport does not look like
    // movement between two steps.
    mPreviousPosition = mLastPosition = GetWorldPose().mPosition;
}

void VokSimController::RecordLastPosition() {
    if (!mActor || !mNode) return;
    // The shift must come before the new position is stored. After calls at places 1, 2 and 3, the
    // previous position is 2 and the last is 3.
    mPreviousPosition = mLastPosition;
    mLastPosition = GetWorldPose().mPosition;
}

void VokSimController::SetOrientation(const KQQuat& rotation) {
    if (!KQVERIFY(mActor) || !KQVERIFY(GetParent() == NULL)) return;
    mPoseDirty = true;
    mActor->GetTransform().SetRotation(KQMatrix33(rotation));
}

void VokSimController::SetOrientation(const KQMatrix33& rotation) {
    if (!KQVERIFY(mActor) || !KQVERIFY(GetParent() == NULL)) return;
    mPoseDirty = true;
    mActor->GetTransform().SetRotation(rotation);
}

VokSimController* VokSimController::GetChild(std::uint32_t index) const {
    if (!KQVERIFY(index < mChildren.Size())) return nullptr;
    return mChildren.Get(index);
}

void VokSimController::AddChild(VokSimController* child) {
    // A null child, or one already in the list, changes nothing. The list entry and mParent belong
    // together: the destructor uses both to clear the links from either side.
    if (!child || mChildren.Find(child) >= 0) return;
    mChildren.Add(child);
    child->mParent = this;
}

const CollisionBox& VokSimController::GetCollisionBox(std::uint32_t index) const {
    // There is no fallback value as in GetChild, because a reference must refer to something; the
    // index has to be below the size.
    KQASSERT(index < mCollisionBoxes.Size());
    return mCollisionBoxes.Get(index);
}

Room* VokSimController::GetSceneRoom() const { return mRoom ? mRoom->GetSceneRoom() : nullptr; }

bool VokSimController::GetNodeFlag() const {
    if (!KQVERIFY(mNode)) return false;
    return mNode->GetStateFlag();
}

void VokSimController::MarkTransformDirty() {
    if (KQVERIFY(mNode)) {
        // Marking the bounds alone is enough for GetWorldPose to reread the node. MarkPoseDirty
        // differs in that it sets flags only and needs no node.
        mBoundsDirty = true;
        mNode->UpdateBounds();
    }
    for (VokSimController* child : mChildren) child->MarkTransformDirty();
}

void VokSimController::MarkPoseDirty() {
    mPoseDirty = true;
    mBoundsDirty = true;
    for (VokSimController* child : mChildren) child->MarkPoseDirty();
}

void VokSimController::SetRoom(KQSimRoom* room) {
    // Staying in the same room costs nothing and leaves the room's list and the shadow table
    // untouched.
    if (room == mRoom) return;
    // The renderer's shadow table holds the node only while the object is in a room, so a
    // node never outlives its entry there.
    KQRenderer* renderer = KQRenderer::Get();
    if (mRoom) {
        mRoom->RemoveController(this);
        if (mNode && renderer) renderer->RemoveShadowCaster(mNode);
    }
    if (room) {
        room->AddController(this);
        // A soldier's shadow is his animated character's, which he keeps in the table himself.
        if (ReceivesShadows() && mNode && renderer && !IsSimHuman()) renderer->AddShadowCaster(mNode);
    }
    // mRoom changes only after the old room has been left and the new one entered, so code called
    // from those steps still sees the old room.
    mRoom = room;
    // A child's actor is not given a room here; only the top object's actor is.
    if (!mParent && mActor) mActor->SetRoom(room ? room->GetSceneRoom() : nullptr);
}

void VokSimController::UpdateRoom() {
    if (const SimScene* scene = SimScene::Get(); scene && mActor && mNode)
        SetRoom(scene->FindRoomAt(GetWorldPosition()));
    // Children are looked up by their own positions, so a child can be in a different room from
    // its parent.
    for (VokSimController* child : mChildren) child->UpdateRoom();
}

void VokSimController::Enable() {
    const SimScene* scene = SimScene::Get();
    // The object goes into room 0 whatever its position; UpdateRoom then finds the room in which
    // it really stands. Without a scene it is enabled but in no room.
    SetRoom(scene ? scene->GetRoom(0) : nullptr);
    mIsDisabled = false;
}

void VokSimController::Disable() {
    // Leaving the room also drops the shadow entry. Children are not touched and must be disabled
    // on their own.
    SetRoom(nullptr);
    mIsDisabled = true;
}

// --- Alert level, inaccuracy and shadows

void VokSimController::SetAlertLevel(std::int32_t level) {
    // Only a soldier's real change is reported, so setting the same level each frame sends
    // nothing. The field is updated after the send.
    if (IsSimHuman() && level != mAlertLevel) {
        // 12 the kind of change (1, alert level), 16 the new level.
        DruvoRecord record(kNotification_AlertLevel, static_cast<std::int32_t>(GetGameObjectID()));
        record.PutS32(12, 1);
        record.PutS32(16, level);
        DruvoAccess::Get().SendNotification(record);
    }
    mAlertLevel = level;
}

void VokSimController::AddInaccuracy(float amount) {
    const float raised = amount - kNearMissAllowance;
    // Amounts do not add up, whatever the name suggests: the larger value stays. Two equal amounts
    // in a row leave the same inaccuracy as one.
    if (raised > mInaccuracy) mInaccuracy = raised;
}

void VokSimController::DecayInaccuracy() {
    // A value at or below rest is left as it is, so this never raises it. Above rest it falls in
    // proportion to the frame time, independent of frame rate, and stops exactly at rest.
    if (mInaccuracy <= kRestingInaccuracy) return;
    mInaccuracy -= kInaccuracyRecoveryRate * KQClockMgr::GameFrameTime();
    if (mInaccuracy < kRestingInaccuracy) mInaccuracy = kRestingInaccuracy;
}

void VokSimController::UpdateShadowing() {
    // Without a room or a node nothing is sampled or faded, and the level stays where it was.
    if (!mRoom || !mRoom->GetSceneRoom() || !mNode) return;
    // Decides how often the costly work below is done: a clear node flag means a ray every 0.1 s
    // and lighting on every call, a set one means once a second for both.
    const bool fast = !GetNodeFlag();
    const float now = KQClockMgr::GameTime();
    if (ReceivesShadows()) {
        const KQBoundingSphere& sphere = mNode->GetBoundingSphere();
        // The ray starts half a radius above the centre of the bounding sphere, so the upper part
        // of the object decides whether it is in shadow.
        const KQVector3 sample = sphere.GetCenter() + KQVector3(0.0f, 0.0f, sphere.GetRadius() * 0.5f);
        if (now - mShadowSampleTime >= (fast ? 0.1f : 1.0f)) {
            mShadowSampleTime = now;
            SimCastRayResult hit;
            const SimScene* scene = SimScene::Get();
            // Toward the scene's light: the portal renderer's sun direction, negated (its
            // default sun shines straight down).
            const PortalRenderer* portal = PortalRenderer::Get();
            KQVector3 towardsLight = portal ? portal->GetSunDirection() * -1.0f : KQVector3(0.0f, 0.0f, 1.0f);
            // A light direction of almost no length cannot be normalised; straight up is used
            // instead.
            towardsLight = towardsLight.LengthSquared() > 1e-6f ? towardsLight.Normalized() : KQVector3(0.0f, 0.0f, 1.0f);
            // Anything hit on the way to the light means full shadow. This sets only the target;
            // the level itself moves towards it below.
            mTargetShadowLevel =
                scene && scene->CastRay(KQLine3(sample, towardsLight), hit, kShadowRayLength, this, 0, false) ? 1.0f
                                                                                                              : 0.0f;
        }
        const float diff = mTargetShadowLevel - mShadowLevel;
        const float fade = gShadowFadeTime > 0.0f ? KQClockMgr::GameFrameTime() / gShadowFadeTime : 1.0f;
        // The step is cut to the remaining difference, so the level does not swing past its
        // target. With 0.05 s frames and a fade time of 0.5, a level going from 0.75 to 1 passes
        // 0.85 and 0.95 and then stops at 1.
        const float step = fade < std::fabs(diff) ? fade : std::fabs(diff);
        float level = mShadowLevel + step * (diff < 0.0f ? -1.0f : 1.0f);
        mShadowLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        if (KQRenderer* renderer = KQRenderer::Get()) renderer->SetShadowCasterValue(mNode, mShadowLevel);
    }
    if (CanUseWeapons() && mActor) {
        if (!fast && now - mShadowVisibilityTime < 1.0f) return;
        mShadowVisibilityTime = now;
        // The faded level is used and not the target, so visibility changes gradually as an object
        // enters or leaves shadow.
        mShadowVisibility = LightActor(*mActor, mShadowLevel);
    }
}

// --- Explosions

void VokSimController::ApplyExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                                 const KQVector3& centre, const ExplosionData* explosion,
                                                 std::int32_t serial) {
    (void)room;
    if (!explosion) return;
    const SimScene* scene = SimScene::Get();
    bool first = true;
    const std::uint32_t count = GetNumberOfExplosionDamageLocations();
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQVector3 p = GetExplosionDamageLocation(i);
        const KQVector3 toP = p - centre;
        const float d2 = toP.LengthSquared();
        // A radius of 0 is ruled out separately, as otherwise a location exactly at the centre
        // would pass with 0 >= 0.
        const bool inRange = explosion->GetBlastRadius() != 0.0f && explosion->GetBlastRadiusSquared() >= d2;
        // A forced explosion passes over both the range test here and the line-of-sight test
        // below.
        if (!inRange && !forced) continue;
        const float distance = std::sqrt(d2);
        if (!forced && scene && distance > 0.0f) {
            SimCastRayResult hit;
            // The ray ends at the location, so only something between it and the centre shields
            // it. A location at the centre itself is not tested, as it has no direction to divide
            // out.
            if (scene->CastRay(KQLine3(centre, toP * (1.0f / distance)), hit, distance, this, kExplosionRayFilter, true))
                continue;
        }
        std::uint32_t location = 0;
        SetExplosionLocationBone(i, location);
        // Points from the location back to the centre: for a centre at the origin and a location
        // at (0, 3, 4), the distance is 5 and the direction (0, -0.6, -0.8).
        const KQVector3 direction = distance > 0.0f ? toP * (-1.0f / distance) : kZero;
        ApplyExplosion(source, explosion, location, forced, false, true, true, nullptr, distance, centre, direction,
                       first);
        // Recorded only once a location has really been reached, and after ApplyExplosion, which
        // therefore still sees the previous serial on the first location.
        mLastExplosionSerial = serial;
        // Skipped locations do not clear this, so exactly the first one damaged is passed as
        // first, whatever its index.
        first = false;
    }
}

void VokSimController::ApplyShapedExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                                       const KQVector3& centre, std::int32_t unused,
                                                       const KQPlane& dividingPlane, const KQPlane* frontPlanes,
                                                       const KQPlane* rearPlanes, const ExplosionData* explosion,
                                                       std::int32_t serial) {
    (void)room;
    (void)unused;
    if (!explosion || !frontPlanes || !rearPlanes) return;
    const SimScene* scene = SimScene::Get();
    bool first = true;
    const std::uint32_t count = GetNumberOfExplosionDamageLocations();
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQVector3 p = GetExplosionDamageLocation(i);
        const KQVector3 toP = p - centre;
        const float d2 = toP.LengthSquared();
        // A location on the dividing plane counts as front. The side then selects the radius and
        // the set of planes used for it.
        const bool front = dividingPlane.DistanceTo(p) >= 0.0f;
        const float radius = front ? explosion->GetBlastRadius() : explosion->GetBackBlastRadius();
        const float radius2 = front ? explosion->GetBlastRadiusSquared() : explosion->GetBackBlastRadiusSquared();
        const bool inRange = radius != 0.0f && radius2 >= d2;
        if (!inRange && !forced) continue;
        const float distance = std::sqrt(d2);
        if (!forced && scene && distance > 0.0f) {
            SimCastRayResult hit;
            if (scene->CastRay(KQLine3(centre, toP * (1.0f / distance)), hit, distance, this, kExplosionRayFilter, true))
                continue;
        }
        const KQPlane* cone = front ? frontPlanes : rearPlanes;
        bool inCone = true;
        // Each array must hold four planes. A location is in the cone when it lies on or to the
        // positive side of all four.
        for (int k = 0; k < 4; ++k) inCone = inCone && cone[k].DistanceTo(p) >= 0.0f;
        std::uint32_t location = 0;
        SetExplosionLocationBone(i, location);
        const KQVector3 direction = distance > 0.0f ? toP * (-1.0f / distance) : kZero;
        // A location in range but outside the cone is still passed on, with inCone false and no
        // plane; what it suffers is up to ApplyExplosion.
        ApplyExplosion(source, explosion, location, forced, true, front, inCone, inCone ? cone : nullptr, distance,
                       centre, direction, first);
        mLastExplosionSerial = serial;
        first = false;
    }
}

// --- Controller collision

bool VokSimController::ControllerCollision(VokSimController* other, KQVector3& projected, const KQVector3& previous,
                                           bool resolve) {
    if (!other) return false;
    KQVector3 pw = projected + mCollisionOffset;
    // The previous position takes the offset of that time, so a change of offset between the two
    // counts as part of the movement.
    const KQVector3 qw = previous + mPreviousCollisionOffset;
    bool collided = false;
    KQVector3 tested = pw;
    if (m2DCollisionType == kCylinderCollisionType) {
        // Steps shorter than the radius make neighbouring circles overlap, so a thin wall is not
        // jumped over. With radius 0.5 and a move of 2, the circle is tested at 0.45, 0.9, 1.35
        // and 1.8, and then at the end.
        const float stepLength = 0.9f * mCollisionRadius;
        KQVector3 s = qw;
        std::int32_t steps = 0;
        while (Distance2DSquared(s, pw) > stepLength * stepLength && steps < kMaxSubSteps) {
            ++steps;
            const KQVector3 towards = pw - s;
            const float length = std::sqrt(towards.LengthSquared());
            // The length cannot be 0 here, because the loop condition requires a distance above
            // the step length.
            KQVector3 c = s + towards * (stepLength / length);
            if (CylinderTest(other, c, qw, resolve)) {
                collided = true;
                tested = c;
                // The first contact ends the move: when resolving, the object stays at the pushed
                // place and the rest of its way is dropped.
                break;
            }
            s = c;
        }
        if (!collided) {
            tested = pw;
            collided = CylinderTest(other, tested, qw, resolve);
        }
    } else if (m2DCollisionType == kBoxCollisionType) {
        collided = BoxTest(other, tested, qw, resolve);
    }
    // The tests work on the shape's position, so the offset is taken off again before the result
    // is returned. Without resolve, projected is left unchanged.
    if (collided && resolve) projected = tested - mCollisionOffset;
    return collided;
}

bool VokSimController::CylinderTest(VokSimController* other, KQVector3& point, const KQVector3& previous, bool resolve) {
    KQASSERT(Get2DCollisionType() == kCylinderCollisionType);
    if (other->m2DCollisionType == kCylinderCollisionType) return CylinderCollision(point, other, resolve);
    if (other->m2DCollisionType == kBoxCollisionType)
        return CylinderAgainstBoxes(other, point, previous, mCollisionRadius, mCollisionHeight, resolve);
    // Spheres and polygons have no test here and do not stop a cylinder.
    return false;
}

bool VokSimController::BoxTest(VokSimController* other, KQVector3& point, const KQVector3& previous, bool resolve) {
    KQASSERT(Get2DCollisionType() == kBoxCollisionType);
    (void)point;
    // Anything other than a cylinder is compared by its bounding box, each box turned by its own
    // object's rotation. This only answers yes or no and moves nothing.
    if (other->m2DCollisionType != kCylinderCollisionType) {
        if (!mActor || !mNode || !other->mActor || !other->mNode) return false;
        const SimPose& mine = GetWorldPose();
        const SimPose& theirs = other->GetWorldPose();
        return mBoundingBox.IntersectsOriented(mine.mRotation, mine.mPosition, other->mBoundingBox, theirs.mRotation,
                                               theirs.mPosition);
    }
    // Against a cylinder the roles are swapped: the other object's cylinder is tested against this
    // object's boxes. A push would move the wrong object, so this is a query only.
    KQASSERT(resolve == false);
    if (!other->mActor || !other->mNode) return false;
    KQVector3 centre = other->GetWorldPosition() + other->mCollisionOffset;
    return CylinderAgainstBoxes(this, centre, previous, other->mCollisionRadius, other->mCollisionHeight, false);
}

bool VokSimController::CylinderAgainstBoxes(const VokSimController* boxes, KQVector3& centre, const KQVector3& previous,
                                            float radius, float height, bool resolve) {
    if (boxes->mCollisionBoxes.Size() == 0) {
        if (!boxes->mActor || !boxes->mNode) return false;
        // Called for its effect: it refreshes mWorldRotation and mWorldPose, which the next
        // statement reads directly and which could otherwise be stale.
        boxes->GetWorldPose();
        return CylinderAgainstPlacedBox(centre, previous, radius, height, boxes->mBoundingBox, boxes->mWorldRotation,
                                        boxes->mWorldPose.mPosition, resolve);
    }
    bool hit = false;
    // There is no early exit, as each box may push centre further and the next one must be tested
    // from the place reached so far.
    for (const CollisionBox& box : boxes->mCollisionBoxes) {
        if (!box.mNode) continue;
        const KQTransform& world = box.mNode->GetWorldTransform();
        if (CylinderAgainstPlacedBox(centre, previous, radius, height, box.mBox, world.GetRotation(),
                                     world.GetPosition(), resolve))
            hit = true;
    }
    return hit;
}

bool VokSimController::CylinderCollision(KQVector3& point, VokSimController* other, bool resolve) {
    // A cylinder without radius or height, on either side, takes no part in collision.
    if (mCollisionRadius <= 0.0f || mCollisionHeight <= 0.0f) return false;
    if (other->mCollisionRadius <= 0.0f || other->mCollisionHeight <= 0.0f) return false;
    if (!other->mActor || !other->mNode) return false;
    const KQVector3 o = other->GetWorldPosition() + other->mCollisionOffset;
    const float d2 = Distance2DSquared(point, o);
    const float r = mCollisionRadius + other->mCollisionRadius;
    // Circles that just touch do not collide. Written as a negated comparison, the test also turns
    // away a distance that is not a number.
    if (!(d2 < r * r)) return false;
    // The height ranges must really overlap: with the other's foot at 0 and height 2, a cylinder
    // whose foot is at 2 stands on top of it without colliding.
    if (!(o.z + other->mCollisionHeight > point.z && point.z + mCollisionHeight > o.z)) return false;
    if (resolve) {
        float nx = point.x - o.x;
        float ny = point.y - o.y;
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length == 0.0f) {
            std::ostringstream where;
            where << "(" << point.x << ", " << point.y << ", " << point.z << ")";
            KQChannelLine(0, "SIMController::CylinderCollision: Controllers ", mActorName.CStr(), " and ",
                          other->mActorName.CStr(), " are both in the same XY spot ", where.str().c_str(),
                          ", moving a default direction");
            // With both centres in one spot there is no direction to push in and dividing by the
            // length would fail, so +y is chosen to separate them.
            nx = 0.0f;
            ny = 1.0f;
        } else {
            nx /= length;
            ny /= length;
        }
        // Brings the centres to the sum of the radii plus the slack: with two radii of 0.4 at
        // distance 0.5, the push is 0.305 and the new distance 0.805. Height is not changed.
        const float push = r - std::sqrt(d2) + kPushSlack;
        point.x += nx * push;
        point.y += ny * push;
    }
    return true;
}

CollisionType VokSimController::ParseCollisionType(const KQString& word) {
    if (word == "box") return kBoxCollisionType;
    if (word == "cylinder") return kCylinderCollisionType;
    if (word == "sphere") return kSphereCollisionType;
    if (word == "polygon") return kPolygonCollisionType;
    // Unknown words give the invalid type, for which ControllerCollision runs no test and reports
    // no contact.
    return kInvalidCollisionType;
}

std::ostream& operator<<(std::ostream& out, const VokSimController& controller) {
    return out << controller.mActorName.CStr() << "[ " << controller.KQGameObject::GetName() << " ("
               << controller.GetGameObjectID() << ") ]";
}

KQRandom& VokSimController::Random() const {
    // The generator is looked up once, by kind and actor name, and kept by pointer. The name
    // should be final before the first call, since it selects the stream.
    if (!mRandom) mRandom = &KQRandomStreams::ForOwner(RandomKind(), mActorName.CStr());
    return *mRandom;
}

KQRandom& VokSimController::CasingsRandom() const {
    // Casings draw under a key of their own, so their number does not shift the sequence that
    // Random gives to the rest of the object.
    if (!mCasingsRandom) mCasingsRandom = &KQRandomStreams::ForOwner("casings", mActorName.CStr());
    return *mCasingsRandom;
}
