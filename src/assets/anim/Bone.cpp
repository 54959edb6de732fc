/*
 * Keeps a skeleton as a tree in which a bone owns its first child and its next sibling, and
 * carries local offsets and rotations into model space from parent to child. Motion state is
 * looked up on bones marked as root, found by walking up the parents. Limb anchors take two
 * passes: UpdateLimbAnchors blends them and records where joints should go, then
 * ApplyLocationOverrides turns bones towards those places. Both passes work from the current model
 * transforms. The write and read methods share one field order, so a change to one side needs the
 * same change to the other.
 */
#include "assets/anim/Bone.h"

#include <cmath>
#include <new>

#include "assets/anim/AnimStreams.h"
#include "assets/anim/MotionData.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQPlane.h"
#include "core/streams/KQStreamIO.h"

namespace {

// Equals the inverse only for a quaternion of unit length, which the callers rely on to undo a
// parent's rotation.
KQQuat Conjugate(const KQQuat& q) { return KQQuat(-q.x, -q.y, -q.z, q.w); }

// A quaternion with w near -1 turns nothing either but is not caught here; it merely takes the
// full update.
bool IsIdentity(const KQQuat& q) {
    return std::fabs(q.x) <= 0.000001f && std::fabs(q.y) <= 0.000001f && std::fabs(q.z) <= 0.000001f &&
           std::fabs(1.0f - q.w) <= 0.000001f;
}

// The model rotation of a bone's parent; the identity at the top of the tree.
const KQQuat& ParentRotation(const Bone* parent) {
    // Static because the function returns a reference, which must outlive the call.
    static const KQQuat identity;
    return parent ? parent->GetModelRotation() : identity;
}

}  // namespace

Bone::Bone() : mOneOverFrameSpeed(1.0f / kDefaultFrameSpeed) {}

// Deleting the child and the sibling frees everything below and to the right of this bone. A bone
// deleted on its own must first be unlinked from whichever bone points to it.
Bone::~Bone() {
    delete mLeftChild;
    mLeftChild = nullptr;
    delete mRightSibling;
    mRightSibling = nullptr;
    mMotionPlayInfoList.Clear();
    mLimbAnchorList.Clear();
}

// Stores the reciprocal, frames per second: 0.05 seconds per frame becomes 20. Zero is stored as
// 0, which makes limb anchor time stand still instead of dividing by zero.
void Bone::SetFrameSpeed(float secondsPerFrame) {
    mOneOverFrameSpeed = secondsPerFrame == 0.0f ? 0.0f : 1.0f / secondsPerFrame;
    if (mRightSibling) mRightSibling->SetFrameSpeed(secondsPerFrame);
    if (mLeftChild) mLeftChild->SetFrameSpeed(secondsPerFrame);
}

void Bone::ResetMotion() {
    mSetAsRoot = false;
    mReturningToParent = false;
    mMotionPlayInfoList.Clear();
    mMotionPlayInfoLerpFactor = 1.0f;
    mMotionPlayInfoNumBlendFrames = 0.0f;
    if (mLeftChild) mLeftChild->ResetMotion();
    if (mRightSibling) mRightSibling->ResetMotion();
}

// Reads the parent's model transform, so the parent must be up to date first.
void Bone::UpdateModelTransform() {
    if (!mParent) {
        mModelPosition = mLocalLocation;
        mModelRotation = mLocalRotation;
        return;
    }
    mModelPosition = mParent->mModelRotation.Rotate(mLocalLocation) + mParent->mModelPosition;
    mModelRotation = mParent->mModelRotation * mLocalRotation;
}

// The bone itself goes before its children, which build on its result. Siblings are covered too,
// so a call on an inner bone also refreshes the bones to its right.
void Bone::UpdateModelTransforms() {
    UpdateModelTransform();
    if (mLeftChild) mLeftChild->UpdateModelTransforms();
    if (mRightSibling) mRightSibling->UpdateModelTransforms();
}

// Solves for the local rotation that makes the model rotation q * mModelRotation: the parent's
// inverse put in front cancels the parent factor that UpdateModelTransform multiplies back in. The
// model rotations of this bone and its parent must be current.
void Bone::RotateInModelSpace(const KQQuat& q) {
    if (IsIdentity(q)) return;
    // A bone at the top has the identity above it.
    mLocalRotation = Conjugate(ParentRotation(mParent)) * q * mModelRotation;
    UpdateModelTransforms();
}

// With q on the right, the turn is about the bone's own axes, not the model's.
void Bone::RotateInLocalSpace(const KQQuat& q) {
    if (IsIdentity(q)) return;
    mLocalRotation = mLocalRotation * q;
    UpdateModelTransforms();
}

// Uses the nearest bone marked as root, counting this one, or the top of the tree when none is
// marked, so there is always a list to return.
MotionPlayInfoList& Bone::GetMotionPlayInfoList() {
    Bone* bone = this;
    while (!bone->mSetAsRoot && bone->mParent) bone = bone->mParent;
    return bone->mMotionPlayInfoList;
}

// Looks only at the first entry of each root's list. A root whose first entry is not playing is
// passed over and the search goes on upwards.
MotionPlayInfo* Bone::GetLastCurrentlyPlayingMotionInfo() {
    for (Bone* bone = this; bone; bone = bone->mParent) {
        MotionPlayInfo* first = bone->mMotionPlayInfoList.First();
        if (bone->mSetAsRoot && first && first->IsCurrentlyPlaying()) return first;
    }
    return nullptr;
}

float Bone::GetLastCurrentlyPlayingMotionFrameNumber() {
    const MotionPlayInfo* info = GetLastCurrentlyPlayingMotionInfo();
    return info ? info->GetFrameNumber() : 0.0f;
}

// Takes the last playing entry of the nearest root that has one. Without searchParents only this
// bone is tried, and it yields null unless it is marked as root.
MotionPlayInfo* Bone::GetNextCurrentlyPlayingMotionInfo(bool searchParents) {
    for (Bone* bone = this; bone; bone = searchParents ? bone->mParent : nullptr) {
        MotionPlayInfo* info = bone->mSetAsRoot ? bone->mMotionPlayInfoList.GetLastPlaying() : nullptr;
        if (info) {
            KQASSERT(info->IsCurrentlyPlaying() || info->GetInterruptCurrentMotion());
            KQASSERT(!info->GetNext() || !info->GetNext()->IsCurrentlyPlaying());
            return info;
        }
    }
    return nullptr;
}

float Bone::GetNextCurrentlyPlayingMotionFrameNumber() {
    const MotionPlayInfo* info = GetNextCurrentlyPlayingMotionInfo(true);
    return info ? info->GetFrameNumber() : 0.0f;
}

MotionPlayInfo* Bone::GetLastMotionInfo(bool searchParents) {
    for (Bone* bone = this; bone; bone = searchParents ? bone->mParent : nullptr) {
        MotionPlayInfo* info = bone->mSetAsRoot ? bone->mMotionPlayInfoList.Last() : nullptr;
        if (info) return info;
    }
    return nullptr;
}

// The nearest root with a non-empty list decides alone: it is blending when its second entry
// already plays. Roots further up are not asked.
bool Bone::IsBlendingMotion() {
    for (Bone* bone = this; bone; bone = bone->mParent) {
        const MotionPlayInfo* first = bone->mMotionPlayInfoList.First();
        if (bone->mSetAsRoot && first) return first->GetNext() && first->GetNext()->IsCurrentlyPlaying();
    }
    return false;
}

// Searches this bone's own list without going up to a root, and counts an entry whether or not it
// is playing at the moment.
bool Bone::IsPlayingMotion(std::uint16_t motionID) const {
    for (const MotionPlayInfo* info = mMotionPlayInfoList.First(); info; info = info->GetNext()) {
        if (info->UsesMotion(motionID)) return true;
    }
    return false;
}

float Bone::GetFirstMotionNumFrames() const {
    const MotionPlayInfo* first = mMotionPlayInfoList.First();
    return first && first->GetMotionData(0) ? first->GetNumFrames() : 0.0f;
}

std::uint32_t Bone::GetFirstMotionFlags() const {
    const MotionPlayInfo* first = mMotionPlayInfoList.First();
    return first ? first->GetMotionFlags() : 0;
}

float Bone::GetNextMotionNumFrames() {
    const MotionPlayInfo* info = GetNextCurrentlyPlayingMotionInfo(true);
    return info && info->GetMotionData(0) ? info->GetNumFrames() : 0.0f;
}

std::uint32_t Bone::GetNextMotionFlags() {
    const MotionPlayInfo* info = GetNextCurrentlyPlayingMotionInfo(true);
    return info ? info->GetMotionFlags() : 0;
}

MotionData* Bone::GetNextMotionData(std::uint32_t ndx) {
    const MotionPlayInfo* info = GetNextCurrentlyPlayingMotionInfo(true);
    return info && ndx < MotionPlayInfo::kMaxBlendedAnimations ? info->GetMotionData(ndx) : nullptr;
}

// 0 is also the answer when there is no motion, so a caller that must tell the two apart should
// use GetNextMotionData.
std::int16_t Bone::GetNextMotionID(std::uint32_t ndx) {
    const MotionData* motion = GetNextMotionData(ndx);
    return motion ? motion->GetMotionID() : 0;
}

Bone* Bone::GetRootBone() {
    Bone* bone = this;
    while (!bone->mSetAsRoot && bone->mParent) bone = bone->mParent;
    return bone;
}

float Bone::GetMotionPlayInfoLerpFactor() {
    Bone* root = GetRootBone();
    // The factor is kept on the root alone; a value other than 1 on a lower bone would be ignored.
    if (root != this) KQASSERT(mMotionPlayInfoLerpFactor == 1.0f);
    return root->mMotionPlayInfoLerpFactor;
}

void Bone::AddToBoundingBox(KQBoundbox& box) const {
    box.AddPoint(mModelPosition);
    if (mLeftChild) mLeftChild->AddToBoundingBox(box);
    if (mRightSibling) mRightSibling->AddToBoundingBox(box);
}

// The top bone sets the centre, while a call on a lower bone measures from the centre passed in.
// The radius only grows, so the caller must give it a starting value. With radius 3, a bone at
// squared distance 25 passes 25 > 9 and makes it 5.
void Bone::GetMaxDistance(float& radius, KQVector3& centre) const {
    if (!mParent) centre = mModelPosition;
    const float squared = KQVector3::DistanceSquared(centre, mModelPosition);
    if (squared > radius * radius) radius = std::sqrt(squared);
    if (mLeftChild) mLeftChild->GetMaxDistance(radius, centre);
    if (mRightSibling) mRightSibling->GetMaxDistance(radius, centre);
}

void Bone::WriteState(std::ostream& out) const {
    const std::uint8_t setAsRoot = mSetAsRoot, returning = mReturningToParent;
    KQWriteVector3(out, &mModelPosition);
    KQWriteFloat4(out, &mModelRotation);
    KQWriteByte(out, &setAsRoot);
    KQWriteFloat(out, &mOneOverFrameSpeed);
    KQWriteByte(out, &returning);
    KQWriteFloat(out, &mMotionPlayInfoNumBlendFrames);
    KQWriteFloat(out, &mMotionPlayInfoLerpFactor);
    mMotionPlayInfoList.Write(out);
    mLimbAnchorList.Write(out);
}

bool Bone::ReadState(std::istream& in, const MotionBank* bank) {
    // The 42 bytes of fixed fields are checked as one block, so a stream known to be too short
    // leaves the bone unchanged.
    if (!AnimReadFits(in, 12 + 16 + 1 + 4 + 1 + 4 + 4)) return false;
    std::uint8_t setAsRoot = 0, returning = 0;
    KQReadVector3(in, &mModelPosition);
    KQReadFloat4(in, &mModelRotation);
    KQReadByte(in, &setAsRoot);
    KQReadFloat(in, &mOneOverFrameSpeed);
    KQReadByte(in, &returning);
    KQReadFloat(in, &mMotionPlayInfoNumBlendFrames);
    KQReadFloat(in, &mMotionPlayInfoLerpFactor);
    if (in.fail()) return false;
    mSetAsRoot = setAsRoot != 0;
    mReturningToParent = returning != 0;
    return mMotionPlayInfoList.Read(in, bank) && mLimbAnchorList.Read(in);
}

// Siblings and children are written before the bone's own fields, each behind a flag byte, so
// ReadHierarchy can rebuild the tree without a bone count up front.
void Bone::WriteHierarchy(std::ostream& out) const {
    const std::uint8_t hasRightSibling = mRightSibling != nullptr, hasLeftChild = mLeftChild != nullptr;
    KQWriteByte(out, &hasRightSibling);
    if (mRightSibling) mRightSibling->WriteHierarchy(out);
    KQWriteByte(out, &hasLeftChild);
    if (mLeftChild) mLeftChild->WriteHierarchy(out);
    const std::uint16_t boneIndex = mBoneIndex;
    const std::uint8_t frozen = mFrozen;
    KQWriteVector3(out, &mLocalLocation);
    KQWriteVector3(out, &mModelPosition);
    KQWriteFloat4(out, &mModelRotation);
    KQWriteUInt16(out, &boneIndex);
    KQWriteByte(out, &frozen);
}

bool Bone::ReadHierarchy(std::istream& in) {
    // This bone counts as the first, so the limit covers the whole tree.
    std::uint32_t bones = 1;
    return ReadHierarchy(in, 0, bones);
}

// Needs a bone without child or sibling, since an existing link is refused rather than
// overwritten. On failure the bones made so far stay linked and are freed with this one.
bool Bone::ReadHierarchy(std::istream& in, std::uint32_t depth, std::uint32_t& bones) {
    // Each nesting adds a bone, so the bone bound is also the depth bound.
    if (depth >= kMaxBones) return false;
    std::uint8_t flag = 0;
    if (!AnimReadFits(in, 1) || !KQReadByte(in, &flag)) return false;
    if (flag) {
        if (++bones > kMaxBones || mRightSibling) return false;
        mRightSibling = new (std::nothrow) Bone;
        if (!mRightSibling) return false;
        // The parent is set before the recursion, because further siblings copy it from this bone.
        mRightSibling->mParent = mParent;
        if (!mRightSibling->ReadHierarchy(in, depth + 1, bones)) return false;
    }
    if (!AnimReadFits(in, 1) || !KQReadByte(in, &flag)) return false;
    if (flag) {
        if (++bones > kMaxBones || mLeftChild) return false;
        mLeftChild = new (std::nothrow) Bone;
        if (!mLeftChild) return false;
        mLeftChild->mParent = this;
        if (!mLeftChild->ReadHierarchy(in, depth + 1, bones)) return false;
    }
    if (!AnimReadFits(in, 12 + 12 + 16 + 2 + 1)) return false;
    std::uint16_t boneIndex = 0;
    std::uint8_t frozen = 0;
    KQReadVector3(in, &mLocalLocation);
    KQReadVector3(in, &mModelPosition);
    KQReadFloat4(in, &mModelRotation);
    KQReadUInt16(in, &boneIndex);
    KQReadByte(in, &frozen);
    if (in.fail()) return false;
    // Keeps the low five bits, so the index stays within 0 to 31; a stored 35 would become 3.
    mBoneIndex = boneIndex & 0x1F;
    mFrozen = frozen != 0;
    return true;
}

// Copies the shape only: motions, anchors and model transforms are left out. A link the target
// already has is kept and not descended into, and a failed allocation silently leaves that branch
// out.
void Bone::CopyHierarchy(Bone& target) const {
    target.mLocalLocation = mLocalLocation;
    target.mBoneIndex = mBoneIndex;
    target.mOffsetMatrix = mOffsetMatrix;
    if (mRightSibling && !target.mRightSibling) {
        target.mRightSibling = new (std::nothrow) Bone;
        if (target.mRightSibling) {
            target.mRightSibling->mParent = target.mParent;
            mRightSibling->CopyHierarchy(*target.mRightSibling);
        }
    }
    if (mLeftChild && !target.mLeftChild) {
        target.mLeftChild = new (std::nothrow) Bone;
        if (target.mLeftChild) {
            target.mLeftChild->mParent = &target;
            mLeftChild->CopyHierarchy(*target.mLeftChild);
        }
    }
}

void Bone::AddLimbAnchor(const KQVector3& location, float numBlendFrames, Bone* fixedBone, Bone* variableBone) {
    const LimbAnchor* tail = mLimbAnchorList.Last();
    // Repeating the same anchor adds nothing, so a caller may ask for it every frame without the
    // list growing or the blend starting over. Only the newest entry is compared.
    if (tail && tail->mLocation.IsEqual(location) && tail->mAttached && tail->mNumBlendFrames == numBlendFrames &&
        tail->fixedBone == fixedBone && tail->variableBone == variableBone) {
        return;
    }
    LimbAnchor* nextLimbAnchor = mLimbAnchorList.Append();
    if (!KQVERIFY(nextLimbAnchor != NULL)) return;
    nextLimbAnchor->mLocation = location;
    nextLimbAnchor->mAttached = 1;
    nextLimbAnchor->mNumBlendFrames = numBlendFrames;
    nextLimbAnchor->fixedBone = fixedBone;
    nextLimbAnchor->variableBone = variableBone;
}

// Affects the newest anchor only, and keeps it in the list so that UpdateOwnLimbAnchors can fade
// it out from the time it had reached.
void Bone::ReleaseLimbAnchor(float numBlendFrames) {
    LimbAnchor* tail = mLimbAnchorList.Last();
    if (!tail || !tail->mAttached) return;
    tail->mAttached = 0;
    tail->mNumBlendFrames = numBlendFrames;
}

void Bone::UpdateLimbAnchors(float dt) {
    if (!mLimbAnchorList.IsEmpty()) UpdateOwnLimbAnchors(dt);
    if (mRightSibling) mRightSibling->UpdateLimbAnchors(dt);
    if (mLeftChild) mLeftChild->UpdateLimbAnchors(dt);
}

// Starts at the animated position and lets each anchor, oldest first, pull the point towards
// itself by its weight. From x = 0, an anchor at 10 with weight 1 gives 10, and a newer one at 20
// with weight 0.25 then gives 12.5. The limb bones come from the last anchor applied; if none
// remains they stay null and ApplyLimbAnchor does nothing.
void Bone::UpdateOwnLimbAnchors(float dt) {
    KQVector3 p = mModelPosition;
    Bone* fixed = nullptr;
    Bone* variable = nullptr;
    const float frames = GetOneOverFrameSpeed() * dt;
    LimbAnchor* anchor = mLimbAnchorList.First();
    while (anchor) {
        float t = 1.0f;
        if (anchor->mAttached) {
            anchor->mTime += frames;
            // Without blend frames, 100 is simply a value above 1, so the branch below puts the
            // anchor fully in at once.
            t = anchor->mNumBlendFrames == 0.0f ? 100.0f : anchor->mTime / anchor->mNumBlendFrames;
            if (t > 1.0f) {
                // Time is capped at the blend length, so a long hold does not lengthen the later
                // fade out.
                anchor->mTime = anchor->mNumBlendFrames;
                t = 1.0f;
                // Fully in: the older anchors no longer count.
                while (mLimbAnchorList.First() != anchor) mLimbAnchorList.RemoveHead();
            }
        } else {
            anchor->mTime -= frames;
            if (anchor->mTime <= 0.0f) {
                // The next anchor is fetched before the removal, which takes this one and
                // everything older. With no next anchor, the list is emptied.
                LimbAnchor* next = anchor->mNextLimbAnchor;
                while (mLimbAnchorList.First() != next) mLimbAnchorList.RemoveHead();
                anchor = next;
                continue;
            }
            t = anchor->mTime / anchor->mNumBlendFrames;
        }
        p = p + (anchor->mLocation - p) * t;
        KQASSERT(anchor->fixedBone);
        KQASSERT(anchor->variableBone);
        fixed = anchor->fixedBone;
        variable = anchor->variableBone;
        anchor = anchor->mNextLimbAnchor;
    }
    ApplyLimbAnchor(p, fixed, variable);
}

// Moves nothing yet. It records that the parent of the middle joint must turn to bring that joint
// to its solved place, and that the middle joint must turn to bring this bone to the target.
void Bone::ApplyLimbAnchor(const KQVector3& target, Bone* fixedBone, Bone* variableBone) {
    if (!fixedBone || !variableBone) return;
    KQVector3 middle;
    SolveLimb(target, middle, fixedBone, variableBone);
    variableBone->SetLocationOverride(middle, variableBone->mParent);
    SetLocationOverride(target, variableBone);
}

// The middle joint must keep its distance to both ends, so it lies on the circle where two spheres
// meet: one around the fixed bone, one around the target. Of that circle, the point nearest the
// joint's present position is taken, which keeps the limb bending the way it already does.
void Bone::SolveLimb(const KQVector3& target, KQVector3& middle, const Bone* fixedBone, const Bone* variableBone) const {
    // Whatever cannot be solved leaves the middle joint where it is.
    middle = variableBone->mModelPosition;
    const KQVector3 start = fixedBone->mModelPosition;
    const float r1sq = KQVector3::DistanceSquared(fixedBone->mModelPosition, variableBone->mModelPosition);
    const float r2sq = KQVector3::DistanceSquared(variableBone->mModelPosition, mModelPosition);
    const float d = KQVector3::Distance(start, target);
    if (!(d > 0.000001f)) return;  // the target at the fixed bone: no direction to solve along
    // Distance from the fixed bone to the circle's plane, with h as the circle's radius. Two limb
    // parts of length 5 and a target 8 away give a = (25 - 25 + 64) / 16 = 4 and h = sqrt(25 - 16)
    // = 3.
    const float a = (r1sq - r2sq + d * d) / (2.0f * d);
    // The difference is negative when the spheres do not meet; fabs keeps the root from becoming
    // NaN.
    const float h = std::sqrt(std::fabs(r1sq - a * a));
    const KQVector3 normal = (target - start).Normalized();
    const KQVector3 circleCenter = start + normal * a;
    // The plane through the circle's centre, square to the line from fixed bone to target.
    const KQPlane plane(normal, -normal.Dot(circleCenter));
    const KQVector3 offset = plane.ClosestPoint(variableBone->mModelPosition) - circleCenter;
    // The middle joint on the axis: every point of the circle is as near, none is chosen.
    if (offset.IsZero()) return;
    const KQVector3 result = circleCenter + offset.Normalized() * h;
    if (result.IsValid()) middle = result;
}

// One override is held per bone, so a second call before ApplyLocationOverrides replaces the
// first.
void Bone::SetLocationOverride(const KQVector3& location, Bone* bone) {
    mLocationOverride = location;
    mOverrideBone = bone;
    mOverridePending = true;
}

// A bone is handled before its children, so a middle joint has been placed, and the transforms
// below it refreshed, before the end of the limb is aimed from there.
void Bone::ApplyLocationOverrides() {
    if (mOverridePending) {
        ApplyLocationOverride();
        mOverridePending = false;
    }
    if (mRightSibling) mRightSibling->ApplyLocationOverrides();
    if (mLeftChild) mLeftChild->ApplyLocationOverrides();
}

// Turns the override bone so that this bone lies in the direction of the wanted place. Only the
// direction is met: with the override bone at the origin, this bone at (2, 0, 0) and the place at
// (0, 3, 0), it ends at (0, 2, 0).
void Bone::ApplyLocationOverride() {
    Bone* r = mOverrideBone;
    if (!r || !r->mLeftChild) return;
    const KQVector3 boneLocationOverrideLocal = mLocationOverride - r->mModelPosition;
    // With either offset zero there is no direction to turn from or to.
    if (boneLocationOverrideLocal.IsZero()) return;
    const KQVector3 currentOffsetLocal = mModelPosition - r->mModelPosition;
    if (currentOffsetLocal.IsZero()) return;
    KQQuat arc;
    arc.FromTwoVectors(currentOffsetLocal, boneLocationOverrideLocal);
    const KQQuat rotation = arc * r->mModelRotation;
    // Takes the parent's rotation back out, since only the local rotation survives the update that
    // follows.
    r->mLocalRotation = Conjugate(ParentRotation(r->mParent)) * rotation;
    r->UpdateModelTransforms();
}
