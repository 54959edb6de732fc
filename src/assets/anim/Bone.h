// Bone: one node of a skeleton tree: local and model transforms, the motions it plays as a
// root, its limb anchors and location overrides, and the state and hierarchy stream forms.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "assets/anim/LimbAnchor.h"
#include "assets/anim/MotionPlayInfo.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class MotionBank;
class MotionData;

class Bone {
public:
    // Seconds per motion frame by default (single precision, not exactly 1/60).
    static constexpr float kDefaultFrameSpeed = 0.01666666f;
    // A skeleton has at most 32 bones (the 5-bit index); hierarchy reads stop there.
    static constexpr std::uint32_t kMaxBones = 32;

    Bone();
    // Deletes the first child's subtree, then the right sibling's chain.
    ~Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    Bone* GetParent() const { return mParent; }
    void SetParent(Bone* parent) { mParent = parent; }
    Bone* GetLeftChild() const { return mLeftChild; }
    void SetLeftChild(Bone* child) { mLeftChild = child; }
    Bone* GetRightSibling() const { return mRightSibling; }
    void SetRightSibling(Bone* sibling) { mRightSibling = sibling; }
    std::uint16_t GetBoneIndex() const { return mBoneIndex; }
    void SetBoneIndex(std::uint16_t index) { mBoneIndex = index & 0x1F; }
    const KQVector3& GetModelPosition() const { return mModelPosition; }
    void SetModelPosition(const KQVector3& position) { mModelPosition = position; }
    const KQQuat& GetModelRotation() const { return mModelRotation; }
    void SetModelRotation(const KQQuat& rotation) { mModelRotation = rotation; }
    const KQQuat& GetLocalRotation() const { return mLocalRotation; }
    void SetLocalRotation(const KQQuat& rotation) { mLocalRotation = rotation; }
    const KQVector3& GetLocalLocation() const { return mLocalLocation; }
    void SetLocalLocation(const KQVector3& location) { mLocalLocation = location; }
    const KQMatrix& GetOffsetMatrix() const { return mOffsetMatrix; }
    void SetOffsetMatrix(const KQMatrix& matrix) { mOffsetMatrix = matrix; }
    bool IsSetAsRoot() const { return mSetAsRoot; }
    void SetAsRoot(bool on) { mSetAsRoot = on; }
    bool IsFrozen() const { return mFrozen; }
    void SetFrozen(bool on) { mFrozen = on; }
    bool IsReturningToParent() const { return mReturningToParent; }
    void SetReturningToParent(bool on) { mReturningToParent = on; }
    bool IsOverridePending() const { return mOverridePending; }
    float GetMotionPlayInfoNumBlendFrames() const { return mMotionPlayInfoNumBlendFrames; }
    void SetMotionPlayInfoNumBlendFrames(float frames) { mMotionPlayInfoNumBlendFrames = frames; }
    void SetMotionPlayInfoLerpFactor(float factor) { mMotionPlayInfoLerpFactor = factor; }
    LimbAnchorList& GetLimbAnchorList() { return mLimbAnchorList; }
    MotionPlayInfoList& GetOwnMotionPlayInfoList() { return mMotionPlayInfoList; }

    // Motion frames per second: 0 while frozen.
    float GetOneOverFrameSpeed() const { return mFrozen ? 0.0f : mOneOverFrameSpeed; }
    // On the bone, its siblings and children; 0 seconds per frame stops them.
    void SetFrameSpeed(float secondsPerFrame);
    // Back to the parent's motions: on the bone, its children and siblings.
    void ResetMotion();

    void UpdateModelTransform();
    void UpdateModelTransforms();
    void RotateInModelSpace(const KQQuat& q);
    void RotateInLocalSpace(const KQQuat& q);

    // Queries through the nearest root (this bone when it is a root or the top).
    MotionPlayInfoList& GetMotionPlayInfoList();
    MotionPlayInfo* GetLastCurrentlyPlayingMotionInfo();
    float GetLastCurrentlyPlayingMotionFrameNumber();
    MotionPlayInfo* GetNextCurrentlyPlayingMotionInfo(bool searchParents);
    float GetNextCurrentlyPlayingMotionFrameNumber();
    MotionPlayInfo* GetLastMotionInfo(bool searchParents);
    bool IsBlendingMotion();
    bool IsPlayingMotion(std::uint16_t motionID) const;
    float GetFirstMotionNumFrames() const;
    std::uint32_t GetFirstMotionFlags() const;
    float GetNextMotionNumFrames();
    std::uint32_t GetNextMotionFlags();
    MotionData* GetNextMotionData(std::uint32_t ndx);
    std::int16_t GetNextMotionID(std::uint32_t ndx);
    Bone* GetRootBone();
    float GetMotionPlayInfoLerpFactor();

    void AddToBoundingBox(KQBoundbox& box) const;
    void GetMaxDistance(float& radius, KQVector3& centre) const;

    // One bone's animation state; ReadState appends to the lists and finds motions in the bank.
    void WriteState(std::ostream& out) const;
    bool ReadState(std::istream& in, const MotionBank* bank);
    // The tree from this bone (siblings and children nested, no names). Read refuses
    // trees of more than 32 bones or deeper than that.
    void WriteHierarchy(std::ostream& out) const;
    bool ReadHierarchy(std::istream& in);
    void CopyHierarchy(Bone& target) const;

    // Limb anchors, on the end bone of a limb from fixedBone through variableBone.
    void AddLimbAnchor(const KQVector3& location, float numBlendFrames, Bone* fixedBone, Bone* variableBone);
    void ReleaseLimbAnchor(float numBlendFrames);
    void UpdateLimbAnchors(float dt);
    void ApplyLimbAnchor(const KQVector3& target, Bone* fixedBone, Bone* variableBone);
    // Where the middle joint goes so that the end bone reaches the target with both
    // segments keeping their lengths: the point of the circle nearest its position now.
    void SolveLimb(const KQVector3& target, KQVector3& middle, const Bone* fixedBone, const Bone* variableBone) const;
    void SetLocationOverride(const KQVector3& location, Bone* bone);
    void ApplyLocationOverrides();
    void ApplyLocationOverride();

private:
    void UpdateOwnLimbAnchors(float dt);
    bool ReadHierarchy(std::istream& in, std::uint32_t depth, std::uint32_t& bones);

    KQString mName;
    KQMatrix mOffsetMatrix;
    KQQuat mModelRotation;
    KQQuat mLocalRotation;
    KQVector3 mLocalLocation{0.0f, 0.0f, 0.0f};
    KQVector3 mModelPosition{0.0f, 0.0f, 0.0f};
    LimbAnchorList mLimbAnchorList;
    MotionPlayInfoList mMotionPlayInfoList;
    Bone* mParent = nullptr;
    Bone* mRightSibling = nullptr;
    Bone* mLeftChild = nullptr;
    KQVector3 mLocationOverride{0.0f, 0.0f, 0.0f};
    Bone* mOverrideBone = nullptr;
    float mOneOverFrameSpeed;
    float mMotionPlayInfoNumBlendFrames = 0.0f;
    float mMotionPlayInfoLerpFactor = 1.0f;
    std::uint16_t mBoneIndex : 5 = 0;
    bool mSetAsRoot : 1 = false;
    bool mFrozen : 1 = false;
    bool mOverridePending : 1 = false;
    bool mReturningToParent : 1 = false;
};
