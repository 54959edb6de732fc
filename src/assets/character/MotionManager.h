// MotionManager: animates one character: owns its skeleton, the character node that draws
// the skinned model, and the helper points; resolves bone indices and motion ids for the
// bones, checks and logs every request, and builds the skin matrices when the node draws.
#pragma once

#include <cstdint>

#include "assets/character/HelperPoint.h"
#include "assets/character/IMotionManager.h"
#include "assets/character/SkinScaleModes.h"
#include "core/containers/KQArray16.h"
#include "scene/IKQMotionManager.h"
#include "scene/node/KQCharacterNode.h"

// A forward declaration is enough because this header only passes pointers to the list; code that
// looks inside one needs its full definition.
class MotionPlayInfoList;

// Playback is addressed by bone: each request and most queries take a bone index, so different
// parts of the skeleton can be asked about and driven separately. The setters with bodies here
// only store a value, and the work is left to the update calls. The class is final, so no derived
// type can change how the two interfaces are combined.
class MotionManager final : public IMotionManager, public IKQMotionManager {
public:
    // Bones whose model positions the upper-arm adjustment moves towards their parents.
    static constexpr std::uint16_t kUpperArmBones[2] = {12, 19};
    static constexpr float kUpperArmPull = 0.03f;
    // The head, which the swollen-head mode scales.
    static constexpr std::uint16_t kHeadBone = 6;

    MotionManager();
    ~MotionManager();
    // Copying is barred because a memberwise copy would leave two managers holding the same raw
    // root and bone pointers.
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    // The scale modes the skins read (the simulation's); null restores the all-off default.
    void SetScaleModes(const SkinScaleModes* modes);

    Bone* GetBone(std::uint16_t boneIndex) const override;
    bool Load(const KQString& path, const IBoneList* boneList) override;
    // Load from a loader already read (a stream, a test); the loader's tree is taken over.
    bool LoadFrom(CharacterLoader& loader, const IBoneList* boneList);
    // Only records the switch; no bone moves during this call.
    void SetAdjustUpperArms(bool on) override { mAdjustUpperArms = on; }
    bool CreateFromLoader(const CharacterLoader* loader) override;
    // Swaps the pointer and nothing else: the bank held before is not released here, and motions
    // already playing are not restarted. The pointer is null until the first call.
    void SetMotionBank(MotionBank* bank) override { mMotionBank = bank; }
    void SetNextBlendedMotion(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1, bool loop,
                              float numBlendFrames, std::uint16_t boneIndex, float startFrame,
                              float numBlendOutFrames) override;
    void SetNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                       float startFrame, float numBlendOutFrames) override;
    void QueueNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                         float startFrame, float numBlendOutFrames) override;
    void SetNextMotionInterrupt(std::uint16_t motionID, bool loop, bool returnToParent, float numBlendFrames,
                                std::uint16_t boneIndex, float startFrame, bool updatePlaying,
                                float numBlendOutFrames, bool keepPhase) override;
    void SetNextBlendedMotionInterrupt(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1, bool loop,
                                       bool returnToParent, float numBlendFrames, std::uint16_t boneIndex,
                                       float startFrame, bool updatePlaying, float numBlendOutFrames,
                                       bool keepPhase) override;
    void ResetMotion(std::uint16_t boneIndex) override;
    void UpdateMotion(float elapsedSeconds) override;
    void ApplyMotionsToBones() override;
    void UpdateBoneModelTransforms() override;
    void UpdateLimbAnchors(float step) override;
    void UpdateBoundingBox() override;
    void UpdateSkinMatrices() override;
    void UpdateModels() override;
    // The value is a duration, not a rate, so a larger number plays more slowly: 0.05 seconds per
    // frame is 20 frames a second, and 0.1 is 10.
    void SetFrameSpeed(float secondsPerFrame, std::uint16_t boneIndex) override;
    float GetFrameSpeed(std::uint16_t boneIndex) const override;
    float GetDefaultFrameSpeed() const override;
    void GetVelocity(KQVector3& velocity, std::uint16_t boneIndex) const override;
    IKQModel* GetModel() const override { return mNode.GetModel(); }
    // Null while the node has no model, so callers must test the result. Otherwise it points at a
    // member of this manager: it must not be deleted, and it dies with the manager.
    KQCharacterNode* GetCharacterNode() override { return mNode.GetModel() ? &mNode : nullptr; }
    std::uint16_t GetNumBones() const override { return mNumBones; }
    bool GetBoneTransform(std::uint16_t boneIndex, KQVector3& position, KQQuat& rotation) const override;
    // Returning by value leaves no room to report a failed lookup; a caller that must tell a
    // missing bone from a real position should use the overload that returns bool. The same holds
    // for the two GetBoneRotation forms.
    KQVector3 GetBonePosition(std::uint16_t boneIndex) const override;
    bool GetBonePosition(std::uint16_t boneIndex, KQVector3& position) const override;
    KQQuat GetBoneRotation(std::uint16_t boneIndex) const override;
    bool GetBoneRotation(std::uint16_t boneIndex, KQQuat& rotation) const override;
    bool SetBoneTransform(std::uint16_t boneIndex, const KQVector3& position, const KQQuat& rotation) override;
    bool SetBoneRotation(std::uint16_t boneIndex, const KQQuat& rotation) override;
    bool RotateBoneInModelSpace(std::uint16_t boneIndex, const KQQuat& rotation) override;
    bool RotateBoneInLocalSpace(std::uint16_t boneIndex, const KQQuat& rotation) override;
    void AddLimbAnchor(std::uint16_t boneIndex, std::uint16_t fixedBoneIndex, std::uint16_t variableBoneIndex,
                       const KQVector3& location, float numBlendFrames) override;
    void ReleaseLimbAnchor(std::uint16_t boneIndex, float numBlendFrames) override;
    // Hands out the stored box without recomputing it. The reference stays tied to the member, so
    // a caller who needs the box as it was before a later update must copy it.
    const KQBoundbox& GetBoundingBox() const override { return mBoundingBox; }
    std::uint32_t GetMotionFlags(const MotionData* motion) const override;
    // Ends the object's life, so the manager must have been created with new, and neither it nor
    // any pointer into it, such as the character node, may be used afterwards.
    void Release() override { delete this; }
    void WriteState(std::ostream& out) const override;
    // Must consume exactly what WriteState produces, in the same order, so a change to one of the
    // two needs the matching change in the other.
    bool ReadState(std::istream& in) override;
    float GetLastCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const override;
    float GetNextCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const override;
    float GetFirstMotionNumFrames(std::uint16_t boneIndex) const override;
    float GetNextMotionNumFrames(std::uint16_t boneIndex) const override;
    // Tag indexes for GetTagFromLastUpdate run from 0 to this count minus one; with 3 tags, 0 to
    // 2.
    std::uint32_t GetNumTagsFromLastUpdate() const override { return mNumTagsFromLastUpdate; }
    const KQString* GetTagFromLastUpdate(std::uint32_t i) const override;
    std::uint32_t GetFirstMotionFlags(std::uint16_t boneIndex) const override;
    std::uint32_t GetNextMotionFlags(std::uint16_t boneIndex) const override;
    bool IsPlayingMotion(std::uint16_t motionID, std::uint16_t boneIndex) const override;
    std::int16_t GetNextMotionID(std::uint16_t boneIndex, std::uint32_t motionSlot) const override;
    float GetNumFramesForMotion(std::uint16_t motionID) const override;
    void SetNoBlending(bool on) override { mNoBlending = on; }
    void SetBoneFrozen(bool frozen, std::uint16_t boneIndex) override;
    bool IsBoneFrozen(std::uint16_t boneIndex) const override;
    bool GetHelperPoint(const KQString& name, KQQuat* rotation, KQVector3* position) const override;
    // The count comes straight from the array, so with 5 points the indexes for GetRainPoint are 0
    // to 4. Rain points are reached by index, while helper points are looked up by name.
    std::uint16_t GetNumRainPoints() const override { return mRainPoints.Size(); }
    bool GetRainPoint(std::uint16_t index, KQQuat* rotation, KQVector3* position) const override;

    bool IsBlendingMotion(std::uint16_t boneIndex) const;
    // The method is const but the list it returns is not, so playback can be altered through a
    // const manager.
    MotionPlayInfoList* GetMotionPlayInfoList(std::uint16_t boneIndex) const;
    MotionData* GetNextMotionData(std::uint16_t boneIndex, std::uint32_t motionSlot) const;
    bool GetStepMode() const { return mStepMode; }
    void SetStepMode(bool on) { mStepMode = on; }
    bool GetForward() const { return mForward; }
    void SetForward(bool on) { mForward = on; }

    // The node asks for its palette just before it draws.
    void UpdateForDraw(KQCharacterNode& node) override;

private:
    // Resolves a motion for a request; logs under the operation's name and answers null for
    // a missing motion or (unless allowEmpty) one without frames.
    MotionData* FindMotion(const char* operation, std::uint16_t motionID, bool allowEmpty) const;
    void TakeCharacter(const CharacterLoader& loader);
    bool FillBoneArray(std::uint16_t entries);
    void AdjustUpperArms();
    void ClearSkeleton();

    // Held by value and declared first among the members, so it is destroyed last, after the
    // arrays below. Moving it down would change that order.
    KQCharacterNode mNode;
    MotionBank* mMotionBank = nullptr;
    // The root and mBoneArray lead to the same skeleton, one as a tree and the other by index.
    // Whatever replaces or frees the tree must also renew the array, or an index would lead to a
    // bone that is gone.
    Bone* mRoot = nullptr;
    KQArray16<Bone*> mBoneArray;
    std::uint16_t mNumBones = 0;
    // The four flags are bit-fields sharing storage, so their address cannot be taken, and writing
    // two of them from different threads without a lock is a data race. Playing forward is the
    // only one that starts on.
    bool mStepMode : 1 = false;
    bool mForward : 1 = true;
    bool mNoBlending : 1 = false;
    bool mAdjustUpperArms : 1 = false;
    KQBoundbox mBoundingBox;
    KQArray16<HelperPoint> mHelperPoints;
    KQArray16<HelperPoint> mRainPoints;
    // Kept apart from the array's own size, and this is the number callers are given, so the two
    // must be updated together.
    std::uint32_t mNumTagsFromLastUpdate = 0;
    // Holds pointers, not copies of the text, so the strings must stay alive for as long as
    // callers may ask for them.
    KQArray16<const KQString*> mTagsFromLastUpdate;
    // Has no initializer here, so the constructor must set it before anything reads it. The modes
    // are held by pointer: a switch made in the shared object is seen at the next read without
    // another call, and that object must outlive its use here.
    const SkinScaleModes* mScaleModes;
};
