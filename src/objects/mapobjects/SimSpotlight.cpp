/*
 * Drives a lamp through four states held in three bits of mState->mFlags: idle, tracking, lost and
 * returning. A message reaches StartTracking, which stores the soldier's id and the point to
 * return to; from then on Update steers the lamp through TurnTowards and tests the beam through
 * SeesPoint. Update compares the bits with those of mLastState to notice a change, and copies
 * mState over at its end. Losing sight is judged on every system, while finding the soldier again,
 * giving up and going idle are left to the local owner. SetupBeam must have found the lamp node
 * before the angles mean anything.
 */
#include "objects/mapobjects/SimSpotlight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kDegrees = 0.017453292f;
// The beam leaves the lamp along its own x axis.
const KQVector3 kForward(1.0f, 0.0f, 0.0f);

float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

float FrameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the frame time is 0, so the lamp holds its angles.
    return clock ? clock->GetFrameTime() : 0.0f;
}

// One step of at most `step` from value towards wanted.
float StepTowards(float value, float wanted, float step) {
    // Landing exactly on the wanted value stops the lamp swinging about it, and TurnTowards needs
    // it for its 1e-6 test: from 0.100 towards 0.105 with a step of 0.009 gives 0.105, not 0.109.
    if (std::fabs(value - wanted) <= step) return wanted;
    return value + (wanted > value ? step : -step);
}

}  // namespace

// --- Set-up

void SimSpotlight::Initialize(KQObject* initData) {
    SimDynamic::Initialize(initData);
    SetupBeam();
}

void SimSpotlight::SetupBeam() {
    KQNode* model = GetNode();
    // Without a part of its own the whole model stands in as the lamp; AnglesOf and
    // ApplyLampRotation test for that case.
    mBeamNode = model;
    if (!model) return;
    if (IKQNode* lamp = model->FindNodeContaining(KQString("<tracking>")); lamp && lamp->GetNode())
        mBeamNode = lamp->GetNode();
    KQString full;
    KQVector3 position;
    KQQuat orientation;
    IKQNode* holder = nullptr;
    if (mBeamNode->FindHelperPointByName(KQString("basedirection"), full, position, orientation, holder, true)) {
        // Up to three numbers in parentheses, in degrees: across, lowest and highest.
        float* limits[] = {&mHorizLimit, &mMinVertAngle, &mMaxVertAngle};
        const std::string name = full.CStr();
        std::size_t from = 0;
        // "basedirection(60)(-45)(30)" gives 1.047 across and -0.785 to 0.524 in height. The first
        // missing pair ends the loop, and the limits not reached keep the values they had. Empty
        // parentheses read as 0.
        for (float* limit : limits) {
            const std::size_t open = name.find('(', from);
            const std::size_t close = open == std::string::npos ? std::string::npos : name.find(')', open + 1);
            if (close == std::string::npos) break;
            const float degrees = std::strtof(name.substr(open + 1, close - open - 1).c_str(), nullptr);
            if (std::isfinite(degrees)) *limit = degrees * kDegrees;
            from = close + 1;
        }
    }
    mBeamNode->Update();
    const KQVector3 forward = GetLampForward();
    const float across = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    const float base = std::atan2(std::fabs(forward.z), across);
    KQChannelText(0, "Spotlight ", GetActorName(), " base vertical angle ", base * 57.29578f, "\n");
    // Only reported: neither the limits nor the lamp are changed.
    if (base > mMaxVertAngle || base < mMinVertAngle)
        KQChannelText(0, "***************** Spotlight vertical angle is out-of-range\n");
}

KQVector3 SimSpotlight::GetLampPosition() const {
    return mBeamNode ? mBeamNode->GetWorldTransform().GetPosition() : GetWorldPosition();
}

KQVector3 SimSpotlight::GetLampForward() const {
    return mBeamNode ? mBeamNode->GetWorldTransform().Rotate(kForward).Normalized() : kForward;
}

// With a lamp of its own the direction is first brought into the object's frame, so the limits
// turn with the object; otherwise the angles stay in world axes. In that frame (0, 1, 0) gives
// horiz 1.571 and vert 0, and a positive vert points up.
void SimSpotlight::AnglesOf(const KQVector3& worldDirection, float& horiz, float& vert) const {
    KQVector3 d = worldDirection;
    if (mBeamNode && mBeamNode != GetNode() && GetNode()) d = GetNode()->GetWorldTransform().InverseRotate(d);
    horiz = std::atan2(d.y, d.x);
    vert = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
}

void SimSpotlight::ClampAngles(bool& clamped) {
    const float h = std::clamp(mHorizAngle, -mHorizLimit, mHorizLimit);
    const float v = std::clamp(mVertAngle, mMinVertAngle, mMaxVertAngle);
    // An angle within its limits comes back from the clamp unchanged, so an exact comparison is
    // enough: 0.9 against a limit of 0.785 becomes 0.785 and counts as clamped.
    clamped = h != mHorizAngle || v != mVertAngle;
    mHorizAngle = h;
    mVertAngle = v;
}

void SimSpotlight::ApplyLampRotation() {
    // A lamp of its own turns in the object's frame; a model without one keeps its placement.
    if (!mBeamNode || mBeamNode == GetNode()) return;
    // Turned by h about z, then raised by v: the rows are the lamp's forward, left and up.
    const float ch = std::cos(mHorizAngle), sh = std::sin(mHorizAngle);
    const float cv = std::cos(mVertAngle), sv = std::sin(mVertAngle);
    // The first row gives h and v back when put through AnglesOf: h = 0 and v = 0.5 make forward
    // (0.878, 0, 0.479).
    mBeamNode->GetLocalTransform().SetRotation(
        KQMatrix33(cv * ch, cv * sh, sv, -sh, ch, 0.0f, -sv * ch, -sv * sh, cv));
    // GetLampPosition and GetLampForward read world transforms, so the new local rotation has to
    // be carried through the model.
    if (KQNode* node = GetNode()) node->Update();
    MarkPoseDirty();
}

// --- Tracking

SimHuman* SimSpotlight::Target() {
    // A dead soldier is still returned while his object exists, so callers test IsDead themselves.
    // An id that now belongs to another kind of object gives null.
    if (mTargetID == kNoTarget) return nullptr;
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? dynamic_cast<SimHuman*>(objects->GetGameObject(mTargetID)) : nullptr;
}

void SimSpotlight::SetBeamState(std::uint8_t bit) {
    if (!mState) return;
    // The other flag bits survive: flags 5 (bit 0 and lost) with tracking become 3. A bit of 0
    // makes the beam idle.
    mState->mFlags = static_cast<std::uint8_t>((mState->mFlags & ~kBeamBits) | bit);
}

// Drops the id only; the beam bits are changed separately through SetBeamState.
void SimSpotlight::ForgetTarget() { mTargetID = kNoTarget; }

void SimSpotlight::StartTracking(std::uint32_t soldierID) {
    if (IsDead()) return;
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    const auto* soldier = objects ? dynamic_cast<const SimHuman*>(objects->GetGameObject(soldierID)) : nullptr;
    if (!soldier || soldier->IsDead()) {
        KQChannelLine(0, "SimSpotlight::StartTracking - ", soldierID, " is no living soldier, not tracked");
        return;
    }
    mTargetID = soldierID;
    SetBeamState(kBeam_Tracking);
    mLostTime = 0.0f;
    const KQVector3 forward = GetLampForward();
    // The way back is kept as a world point, 40 units out with the default length, so that
    // returning can use TurnTowards just as tracking does. It must be taken before the lamp starts
    // to turn.
    mRestAimPoint = GetLampPosition() + forward * mBeamLength;
    // The stored angles are taken from where the lamp really points, so the first step starts
    // there and does not jump.
    AnglesOf(forward, mHorizAngle, mVertAngle);
    bool clamped = false;
    ClampAngles(clamped);
}

bool SimSpotlight::TurnTowards(const KQVector3& point, bool& reachable) {
    reachable = true;
    const KQVector3 towards = point - GetLampPosition();
    // A point at the lamp itself gives no direction to normalise, and counts as reached.
    if (!(towards.LengthSquared() > 0.0f)) return true;
    float h = 0.0f, v = 0.0f;
    AnglesOf(towards.Normalized(), h, v);
    // A frame of 0.02 s allows 0.0087 radians, half a degree, about each axis.
    const float step = FrameTime() * kTurnRate;
    mHorizAngle = StepTowards(mHorizAngle, h, step);
    mVertAngle = StepTowards(mVertAngle, v, step);
    bool clamped = false;
    ClampAngles(clamped);
    // The stepped angles are what is clamped, not the wanted ones, so a point outside the limits
    // is called unreachable only once the lamp has got to the limit and tries to pass it.
    reachable = !clamped;
    ApplyLampRotation();
    return std::fabs(mHorizAngle - h) <= 1e-6f && std::fabs(mVertAngle - v) <= 1e-6f;
}

bool SimSpotlight::CanSee(const SimHuman* target, float radius) const {
    if (!target || target->IsDead()) return false;
    KQVector3 p;
    target->GetBoneWorldPosition(p, kTargetBone);
    return SeesPoint(p, radius);
}

bool SimSpotlight::SeesPoint(const KQVector3& p, float radius) const {
    const KQVector3 start = GetLampPosition();
    const KQVector3 forward = GetLampForward();
    // A point behind the lamp gets 0 and is refused below. One past the end is measured from the
    // beam's end: with length 40 and radius 3.7, a point 43 units out on the axis is 3 away and
    // still counts.
    const float along = std::clamp((p - start).Dot(forward), 0.0f, mBeamLength);
    const KQVector3 nearest = start + forward * along;
    // The lamp itself is no place on the beam a soldier stands in.
    if (!(along > 0.0f) || (p - nearest).LengthSquared() > radius * radius) return false;
    const KQVector3 towards = p - start;
    const float distance = towards.Length();
    const SimScene* scene = SimScene::Get();
    // Without a scene, cover cannot be tested, and the point counts as unseen.
    if (!scene || !(distance > 0.0f)) return scene != nullptr;
    SimCastRayResult hit;
    // The ray stops at the point, so only what stands before it can hide it.
    return !scene->CastRay(KQLine3(start, towards * (1.0f / distance)), hit, distance,
                           static_cast<const ISimBodyOwner*>(this), kSightFilter, false);
}

// --- The run

void SimSpotlight::Update() {
    if (IsDisabled() || IsDead()) return;
    if (mNeedsFirstUpdate) FirstUpdate();
    if (!GetBody() && GetCollisionType() != kInvalidCollisionType) RefreshBody();
    if (!mState || !mLastState) return;
    const bool local = IsLocalOwner();
    const float now = Now();
    // The bits as the previous update left them; a difference marks the first update in a new
    // state, whoever set it.
    const std::uint8_t last = static_cast<std::uint8_t>(mLastState->mFlags & kBeamBits);
    const bool due = now - mLastScanTime >= kVisibilityInterval;
    SimHuman* target = Target();
    // The soldier's bone 10, where the lamp aims and what its beam must see.
    KQVector3 aim;
    // Without a target aim holds nothing useful, so its uses below are guarded by target or
    // living.
    if (target) target->GetBoneWorldPosition(aim, kTargetBone);
    const bool living = target && !target->IsDead();
    switch (GetBeamState()) {
        case kBeam_Tracking: {
            if (last != kBeam_Tracking) mTrackStartTime = now;
            bool reachable = true;
            // The turn comes first, so the sight test uses the beam as it points after this
            // frame's step.
            if (target) TurnTowards(aim, reachable);
            // A soldier who is gone is lost at once.
            if (!target || (local && !reachable) || (due && !(living && SeesPoint(aim, mBeamRadius + kSeeMargin)))) {
                // The id is kept, which lets the lost state find the same soldier again.
                SetBeamState(kBeam_Lost);
                mLostTime = now;
                BroadcastNow();
            }
            break;
        }
        case kBeam_Lost:
            if (last != kBeam_Lost) mLostTime = now;
            if (!local) break;
            // Tested before the time limit, so a soldier seen just as the search runs out is
            // tracked again.
            if (due && living && SeesPoint(aim, mBeamRadius + kSeeMargin)) {
                SetBeamState(kBeam_Tracking);
                BroadcastNow();
            } else if (now - mLostTime >= kSearchTime) {
                // Lost at 50 s, the lamp starts back at 60 s.
                SetBeamState(kBeam_Returning);
                BroadcastNow();
            }
            break;
        case kBeam_Returning: {
            bool reachable = true;
            const bool reached = TurnTowards(mRestAimPoint, reachable);
            // A rest point outside the limits also ends the return, or the lamp would push against
            // its limit for ever.
            if (local && (reached || !reachable)) {
                SetBeamState(0);
                BroadcastNow();
                // Tracking entered at 100 s and the return finished at 118 s move the start time
                // on by 18.
                mAnimationStartTime += now - mTrackStartTime;
                ForgetTarget();
            }
            break;
        }
        default:
            // For systems that did not finish the return themselves. The owner has already done
            // this above, and the copy at the end keeps it from coming here for the same return.
            if (last == kBeam_Returning) {
                mAnimationStartTime += now - mTrackStartTime;
                ForgetTarget();
            }
            if (IsAnimating()) UpdateAnimation(now - mAnimationTimeOffset);
            // The idle scan: its box takes no candidate, so tracking begins only by 875.
            if (local && now - mLastScanTime >= kScanInterval) mLastScanTime = now;
            break;
    }
    // Must follow the switch, which needs the old bits to notice a change.
    mLastState->CopyFrom(*mState);
}

void SimSpotlight::ResetDamageState() {
    if (!BelongsToMap()) return;
    SimDynamic::ResetDamageState();
    ForgetTarget();
}

void SimSpotlight::Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) {
    SimDynamic::Destroy(flags, position, b, c);
    KQNode* node = GetNode();
    if (!node || !mBeamNode) return;
    IKQNode* lamp = node->FindNodeContaining(KQString("<tracking>"));
    // When the base's destruction leaves a different lamp node in the model, it takes the old
    // one's local transform and so points the same way.
    if (KQNode* swapped = lamp ? lamp->GetNode() : nullptr; swapped && swapped != mBeamNode) {
        swapped->SetLocalTransform(mBeamNode->GetLocalTransformConst());
        swapped->Update();
    }
}

// --- Messages

void SimSpotlight::RegisterMessageHandlers() {
    SimDynamic::RegisterMessageHandlers();
    // Registered through the base's method pointer; HandleMessage is virtual, so the call still
    // arrives in this class.
    KQGameObjectMessageHandler<SimDynamic>::Register(this, kMsgID_SpotlightTrackTarget, GetGameObjectID(),
                                                     &SimDynamic::HandleMessage);
}

void SimSpotlight::UnregisterMessageHandlers() {
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        mgr->UnregisterGameObjectMessageHandler(kMsgID_SpotlightTrackTarget, GetGameObjectID());
    SimDynamic::UnregisterMessageHandlers();
}

void SimSpotlight::HandleMessage(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimSpotlight::HandleMessage";
    if (!msg || msg->GetMessageID() != kMsgID_SpotlightTrackTarget) {
        SimDynamic::HandleMessage(msg);
        return;
    }
    // The sender and the payload types are checked before a payload is read; payload 1 is the
    // soldier's id.
    if (!KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho) ||
        !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho))
        return;
    StartTracking(msg->GetPayloadUInt(1));
}

// --- Stream form

void SimSpotlight::Write(std::ostream& out) const {
    SimDynamic::Write(out);
    // Read takes the fields in this same order, so both must change together. The limits are not
    // written, as SetupBeam takes them from the model.
    for (float f : {mHorizAngle, mVertAngle, mRestAimPoint.x, mRestAimPoint.y, mRestAimPoint.z, mTrackStartTime, mLostTime})
        VokPut<float>(out, f);
    VokPut<std::uint32_t>(out, mTargetID);
    VokPut<float>(out, mBeamRadius);
    VokPut<float>(out, mBeamLength);
}

void SimSpotlight::Read(std::istream& in) {
    SimDynamic::Read(in);
    if (!in) return;
    SetupBeam();
    VokStreamReader r(in, "SimSpotlight::Read");
    float values[7];
    // Everything goes into locals first, so a short or non-finite record leaves the angles, times,
    // target and beam size untouched.
    for (float& f : values) f = r.Get<float>();
    const std::uint32_t target = r.Get<std::uint32_t>();
    const float radius = r.Get<float>();
    const float length = r.Get<float>();
    bool finite = std::isfinite(radius) && std::isfinite(length);
    for (float f : values) finite = finite && std::isfinite(f);
    if (!r.Ok() || !finite) {
        if (r.Ok()) KQChannelLine(0, "SimSpotlight::Read - a value that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mHorizAngle = values[0];
    mVertAngle = values[1];
    mRestAimPoint = KQVector3(values[2], values[3], values[4]);
    mTrackStartTime = values[5];
    mLostTime = values[6];
    mTargetID = target;
    mBeamRadius = radius;
    mBeamLength = length;
    // Needs the lamp node SetupBeam found above, and turns it to the angles just read.
    ApplyLampRotation();
}
