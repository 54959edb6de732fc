// IMotionManager: what the game asks of the animator of one character: motion requests by
// bone index and motion id, the per-frame update, bone transforms, helper points and state.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQBoundbox.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

// Sets the contract between the game and one animated skeleton: requests put motions on a bone,
// update calls turn them into a pose, and queries read that pose back. The skin matrices, bounds
// and bone queries work on model-space transforms, so they belong after UpdateBoneModelTransforms
// and UpdateLimbAnchors, which in turn follow UpdateMotion and ApplyMotionsToBones. Bones are
// addressed by bone-list index and motions by their id in the motion bank, so a skeleton and a
// bank have to be in place before a motion can be requested.
class Bone;
class CharacterLoader;
class IBoneList;
class IKQModel;
class KQCharacterNode;
class MotionBank;
class MotionData;

class IMotionManager {
public:
    virtual Bone* GetBone(std::uint16_t boneIndex) const = 0;
    // Reads the character and keeps its bone tree. When the file cannot be read, the present
    // skeleton stays.
    virtual bool Load(const KQString& path, const IBoneList* boneList) = 0;
    virtual void SetAdjustUpperArms(bool on) = 0;
    // Copies the loader's tree, so one loader can set up many managers. Refused when a skeleton is
    // already there.
    virtual bool CreateFromLoader(const CharacterLoader* loader) = 0;
    virtual void SetMotionBank(MotionBank* bank) = 0;
    virtual void SetNextBlendedMotion(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1, bool loop,
                                      float numBlendFrames, std::uint16_t boneIndex, float startFrame,
                                      float numBlendOutFrames) = 0;
    virtual void SetNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                               float startFrame, float numBlendOutFrames) = 0;
    virtual void QueueNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                                 float startFrame, float numBlendOutFrames) = 0;
    virtual void SetNextMotionInterrupt(std::uint16_t motionID, bool loop, bool returnToParent, float numBlendFrames,
                                        std::uint16_t boneIndex, float startFrame, bool updatePlaying,
                                        float numBlendOutFrames, bool keepPhase) = 0;
    // Both motions must exist and have frames, or the bone is left as it was. weightOn1 has to lie
    // in 0 to 1.
    virtual void SetNextBlendedMotionInterrupt(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1,
                                               bool loop, bool returnToParent, float numBlendFrames,
                                               std::uint16_t boneIndex, float startFrame, bool updatePlaying,
                                               float numBlendOutFrames, bool keepPhase) = 0;
    virtual void ResetMotion(std::uint16_t boneIndex) = 0;
    virtual void UpdateMotion(float elapsedSeconds) = 0;
    virtual void ApplyMotionsToBones() = 0;
    virtual void UpdateBoneModelTransforms() = 0;
    virtual void UpdateLimbAnchors(float step) = 0;
    virtual void UpdateBoundingBox() = 0;
    virtual void UpdateSkinMatrices() = 0;
    virtual void UpdateModels() = 0;
    // The value is a duration, so a larger one plays slower. 0 is accepted; other values are held
    // to 0.01 to 100.
    virtual void SetFrameSpeed(float secondsPerFrame, std::uint16_t boneIndex) = 0;
    virtual float GetFrameSpeed(std::uint16_t boneIndex) const = 0;
    virtual float GetDefaultFrameSpeed() const = 0;
    virtual void GetVelocity(KQVector3& velocity, std::uint16_t boneIndex) const = 0;
    virtual IKQModel* GetModel() const = 0;
    virtual KQCharacterNode* GetCharacterNode() = 0;
    virtual std::uint16_t GetNumBones() const = 0;
    // When this returns false, position and rotation are left as the caller had them.
    virtual bool GetBoneTransform(std::uint16_t boneIndex, KQVector3& position, KQQuat& rotation) const = 0;
    virtual KQVector3 GetBonePosition(std::uint16_t boneIndex) const = 0;
    virtual bool GetBonePosition(std::uint16_t boneIndex, KQVector3& position) const = 0;
    virtual KQQuat GetBoneRotation(std::uint16_t boneIndex) const = 0;
    virtual bool GetBoneRotation(std::uint16_t boneIndex, KQQuat& rotation) const = 0;
    virtual bool SetBoneTransform(std::uint16_t boneIndex, const KQVector3& position, const KQQuat& rotation) = 0;
    virtual bool SetBoneRotation(std::uint16_t boneIndex, const KQQuat& rotation) = 0;
    virtual bool RotateBoneInModelSpace(std::uint16_t boneIndex, const KQQuat& rotation) = 0;
    virtual bool RotateBoneInLocalSpace(std::uint16_t boneIndex, const KQQuat& rotation) = 0;
    // All three bones must exist for an anchor to be added.
    virtual void AddLimbAnchor(std::uint16_t boneIndex, std::uint16_t fixedBoneIndex, std::uint16_t variableBoneIndex,
                               const KQVector3& location, float numBlendFrames) = 0;
    virtual void ReleaseLimbAnchor(std::uint16_t boneIndex, float numBlendFrames) = 0;
    virtual const KQBoundbox& GetBoundingBox() const = 0;
    virtual std::uint32_t GetMotionFlags(const MotionData* motion) const = 0;
    virtual void Release() = 0;
    virtual void WriteState(std::ostream& out) const = 0;
    // The motion bank is handed to the bones for this, so it has to be set first.
    virtual bool ReadState(std::istream& in) = 0;
    virtual float GetLastCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const = 0;
    virtual float GetNextCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const = 0;
    virtual float GetFirstMotionNumFrames(std::uint16_t boneIndex) const = 0;
    virtual float GetNextMotionNumFrames(std::uint16_t boneIndex) const = 0;
    // Covers the latest UpdateMotion only; the count starts again from zero with each one.
    virtual std::uint32_t GetNumTagsFromLastUpdate() const = 0;
    // Null for an index at or past the count.
    virtual const KQString* GetTagFromLastUpdate(std::uint32_t i) const = 0;
    virtual std::uint32_t GetFirstMotionFlags(std::uint16_t boneIndex) const = 0;
    virtual std::uint32_t GetNextMotionFlags(std::uint16_t boneIndex) const = 0;
    virtual bool IsPlayingMotion(std::uint16_t motionID, std::uint16_t boneIndex) const = 0;
    virtual std::int16_t GetNextMotionID(std::uint16_t boneIndex, std::uint32_t motionSlot) const = 0;
    virtual float GetNumFramesForMotion(std::uint16_t motionID) const = 0;
    virtual void SetNoBlending(bool on) = 0;
    virtual void SetBoneFrozen(bool frozen, std::uint16_t boneIndex) = 0;
    virtual bool IsBoneFrozen(std::uint16_t boneIndex) const = 0;
    // Either output may be null when the caller wants only the other. False when no point has that
    // name.
    virtual bool GetHelperPoint(const KQString& name, KQQuat* rotation, KQVector3* position) const = 0;
    virtual std::uint16_t GetNumRainPoints() const = 0;
    // Valid indices run from 0 to GetNumRainPoints() - 1; others give false.
    virtual bool GetRainPoint(std::uint16_t index, KQQuat* rotation, KQVector3* position) const = 0;

protected:
    // Protected and not virtual, so code holding an IMotionManager pointer cannot delete through
    // it; Release is the call the interface offers instead.
    ~IMotionManager() = default;
};
