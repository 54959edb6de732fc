/*
 * Owns one character's bone tree and passes motion requests, updates and queries to its bones.
 * Load or CreateFromLoader fills mRoot and mBoneArray, a table by bone index; calls that name a
 * bone go through GetBone and test for its null. The requests also look up their motions with
 * FindMotion. Per frame, UpdateMotion, ApplyMotionsToBones, UpdateBoneModelTransforms and
 * UpdateLimbAnchors walk the tree from the root, after which UpdateSkinMatrices can fill the
 * node's palette from the bones' model-space transforms and offset matrices. Helper and rain
 * points are worked out from those same transforms.
 */
#include "assets/character/MotionManager.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "assets/anim/Bone.h"
#include "assets/anim/IBoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionData.h"
#include "assets/character/CharacterLoader.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "render/IKQModel.h"
#include "scene/model/KQModel.h"

namespace {

// What mScaleModes points to while no modes are set, so that UpdateSkinMatrices can read through
// the pointer without a test.
const SkinScaleModes kScalesOff;

// A motion without frames is asked for every frame by whoever wants it: told once per motion
// id for the run.
void ReportEmptyMotion(const char* operation, std::uint16_t motionID) {
    // One bit for each 16-bit id, so no id falls outside. Being static, the set is shared by all
    // managers: an id that two characters ask for is still told once.
    static std::bitset<65536> reported;
    if (reported.test(motionID)) return;
    reported.set(motionID);
    KQDebugPrintf("MOTIONMANAGER: %s: motion has no frames. motionID %u .\n", operation, motionID);
}

// The bone, its descendants and the right siblings after it with theirs.
template <typename F>
void ForSubtree(Bone* bone, const F& visit) {
    // Loops over siblings and recurses only downwards, so the stack grows with the depth of the
    // tree and not with its width. A null bone visits nothing.
    for (; bone; bone = bone->GetRightSibling()) {
        visit(*bone);
        ForSubtree(bone->GetLeftChild(), visit);
    }
}

void CopyPoints(const KQArray16<HelperPoint>& from, KQArray16<HelperPoint>& to) {
    // An empty source empties the target, so no points of an earlier character remain.
    if (!to.SetSize(from.Size())) return;
    for (std::uint16_t i = 0; i < from.Size(); ++i) to[i] = from[i];
}

}  // namespace

MotionManager::MotionManager() : mScaleModes(&kScalesOff) {
    // Room for five tags; mNumTagsFromLastUpdate tells how many of the entries are current.
    mTagsFromLastUpdate.SetSize(5);
    mNode.SetMotionManager(this);
}

MotionManager::~MotionManager() { ClearSkeleton(); }

void MotionManager::ClearSkeleton() {
    // Emptied before the tree goes, since the array only points to bones that the root owns.
    mBoneArray.SetSize(0);
    delete mRoot;
    mRoot = nullptr;
    mNumBones = 0;
}

// Keeps the pointer and not a copy: a mode switched in the caller's object shows at the next skin
// update, and that object must live as long as it is set here.
void MotionManager::SetScaleModes(const SkinScaleModes* modes) { mScaleModes = modes ? modes : &kScalesOff; }

Bone* MotionManager::GetBone(std::uint16_t boneIndex) const {
    // The table can be longer than the skeleton. With 20 bones and a bone list of 32, indices 20
    // to 31 are in the table but give null, as do larger ones. After ClearSkeleton every index
    // gives null.
    return boneIndex < mNumBones && boneIndex < mBoneArray.Size() ? mBoneArray[boneIndex] : nullptr;
}

// The node gets the loader's model with one more reference, the points are copied.
void MotionManager::TakeCharacter(const CharacterLoader& loader) {
    CopyPoints(loader.GetHelperPoints(), mHelperPoints);
    CopyPoints(loader.GetRainPoints(), mRainPoints);
    // A model of another class gives null here, and the node then has no model.
    KQModel* model = dynamic_cast<KQModel*>(loader.GetModel());
    // The loader gives its own reference back when it is cleared, so the node needs one that
    // outlasts it.
    if (model) model->IncRefCount();
    mNode.SetModel(model);
    mNode.SetMotionManager(this);
}

// Every bone at its own index; the array has entries for the larger of the two counts, so
// a bone list shorter than the skeleton is never written past.
bool MotionManager::FillBoneArray(std::uint16_t entries) {
    if (!mBoneArray.SetSize(std::max(entries, mNumBones))) return false;
    for (Bone*& bone : mBoneArray) bone = nullptr;
    bool placed = true;
    ForSubtree(mRoot, [&](Bone& bone) {
        // The first bone at an index keeps it. A repeated index, or one past the table, makes the
        // result false, though the walk goes on to the end.
        if (bone.GetBoneIndex() < mBoneArray.Size() && !mBoneArray[bone.GetBoneIndex()]) {
            mBoneArray[bone.GetBoneIndex()] = &bone;
        } else {
            placed = false;
        }
    });
    // Finds the gaps: three bones at 0, 1 and 3 under a longer bone list all get a place, but
    // entry 2 stays null and the result is false.
    for (std::uint16_t i = 0; i < mNumBones; ++i) placed = placed && mBoneArray[i];
    return placed;
}

bool MotionManager::Load(const KQString& path, const IBoneList* boneList) {
    CharacterLoader loader;
    // The present skeleton is given up only in LoadFrom, so a file that fails to open or parse
    // changes nothing here.
    if (!loader.Open(path, boneList)) return false;
    return LoadFrom(loader, boneList);
}

bool MotionManager::LoadFrom(CharacterLoader& loader, const IBoneList* boneList) {
    if (!boneList) return false;
    ClearSkeleton();
    TakeCharacter(loader);
    mRoot = loader.GetRoot();
    // The tree changes hands without a copy. If the loader kept its root, its destructor would
    // delete the bones now held here.
    loader.SetRoot(nullptr);
    // A loader without a tree leaves the manager with zero bones, and the result is still true.
    mNumBones = mRoot ? loader.GetNumBones() : 0;
    if (mNumBones > 0 && !FillBoneArray(boneList->GetNumBones())) {
        KQDebugPrint("MOTIONMANAGER: Load: the skeleton's bone indices do not match its bone count.\n");
        ClearSkeleton();
        return false;
    }
    // The palette has one matrix per bone of the skeleton, not one per bone-list entry.
    mNode.GetBoneMatrices().SetSize(mNumBones);
    return true;
}

bool MotionManager::CreateFromLoader(const CharacterLoader* loader) {
    KQASSERT(loader && !mRoot);
    // Unlike LoadFrom, this never replaces a skeleton: a manager that has one refuses.
    if (!loader || mRoot || !loader->GetRoot()) return false;
    TakeCharacter(*loader);
    mRoot = new Bone;
    // The loader is const and keeps its tree; this manager owns and later deletes the copy.
    loader->GetRoot()->CopyHierarchy(*mRoot);
    mNumBones = loader->GetNumBones();
    // There is no bone list here, so the table is just as long as the skeleton.
    const bool filled = FillBoneArray(mNumBones);
    KQASSERT(filled);
    if (!filled) {
        ClearSkeleton();
        return false;
    }
    mNode.GetBoneMatrices().SetSize(mNumBones);
    return true;
}

// Null for an id the bank lacks (or with no bank set), reported at each call, and for a motion
// without frames unless allowEmpty is set, reported once per id. The requests return on null
// before they touch the bone, so what it was playing goes on.
MotionData* MotionManager::FindMotion(const char* operation, std::uint16_t motionID, bool allowEmpty) const {
    MotionData* motion = mMotionBank ? mMotionBank->GetMotionData(motionID) : nullptr;
    if (!motion) {
        KQDebugPrintf("MOTIONMANAGER: %s: could not find motionID %u .\n", operation, motionID);
        return nullptr;
    }
    if (motion->GetNumFrames() == 0 && !allowEmpty) {
        ReportEmptyMotion(operation, motionID);
        return nullptr;
    }
    return motion;
}

void MotionManager::SetNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                                  float startFrame, float numBlendOutFrames) {
    // With blending off, both blend lengths become 0 whatever the caller asked for. The other
    // request methods begin the same way.
    if (mNoBlending) numBlendFrames = numBlendOutFrames = 0.0f;
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: SetNextMotion: could not find bone.\n");
        return;
    }
    if (MotionData* motion = FindMotion("SetNextMotion", motionID, false)) {
        // A single motion takes the first slot at full weight, with no second motion beside it.
        bone->SetNextMotion(motion, nullptr, 1.0f, loop, false, numBlendFrames, startFrame, numBlendOutFrames, true);
    }
}

void MotionManager::QueueNextMotion(std::uint16_t motionID, bool loop, float numBlendFrames, std::uint16_t boneIndex,
                                    float startFrame, float numBlendOutFrames) {
    if (mNoBlending) numBlendFrames = numBlendOutFrames = 0.0f;
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: QueueNextMotion: could not find bone.\n");
        return;
    }
    if (MotionData* motion = FindMotion("QueueNextMotion", motionID, false)) {
        // Differs from SetNextMotion only in two flags handed to the bone: the one after loop is
        // true instead of false, and the last is false instead of true.
        bone->SetNextMotion(motion, nullptr, 1.0f, loop, true, numBlendFrames, startFrame, numBlendOutFrames, false);
    }
}

void MotionManager::SetNextBlendedMotion(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1, bool loop,
                                         float numBlendFrames, std::uint16_t boneIndex, float startFrame,
                                         float numBlendOutFrames) {
    if (mNoBlending) numBlendFrames = numBlendOutFrames = 0.0f;
    Bone* bone = GetBone(boneIndex);
    KQASSERT(bone);
    if (!bone) return;
    // Both motions are looked up before the bone is touched, so a missing second one does not
    // leave the first playing alone. motionID1 fills the first slot, motionID2 the second.
    MotionData* motion0 = FindMotion("SetNextBlendedMotion", motionID1, false);
    if (!motion0) return;
    MotionData* motion1 = FindMotion("SetNextBlendedMotion", motionID2, false);
    if (!motion1) return;
    bone->SetNextMotion(motion0, motion1, weightOn1, loop, false, numBlendFrames, startFrame, numBlendOutFrames, true);
}

void MotionManager::SetNextMotionInterrupt(std::uint16_t motionID, bool loop, bool returnToParent,
                                           float numBlendFrames, std::uint16_t boneIndex, float startFrame,
                                           bool updatePlaying, float numBlendOutFrames, bool keepPhase) {
    if (mNoBlending) numBlendFrames = numBlendOutFrames = 0.0f;
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: SetNextMotionInterrupt: could not find bone.\n");
        return;
    }
    // Motions without frames are let through by this lookup and turned away by the test below.
    MotionData* motion = FindMotion("SetNextMotionInterrupt", motionID, true);
    if (!motion) return;
    // A motion without frames here could leave the character stuck: dropped.
    if (motion->GetNumFrames() == 0) {
        ReportEmptyMotion("SetNextMotionInterrupt", motionID);
        return;
    }
    bone->SetNextMotionInterrupt(motion, nullptr, 1.0f, loop, numBlendFrames, returnToParent, startFrame,
                                 updatePlaying, numBlendOutFrames, keepPhase);
}

void MotionManager::SetNextBlendedMotionInterrupt(std::uint16_t motionID1, std::uint16_t motionID2, float weightOn1,
                                                  bool loop, bool returnToParent, float numBlendFrames,
                                                  std::uint16_t boneIndex, float startFrame, bool updatePlaying,
                                                  float numBlendOutFrames, bool keepPhase) {
    if (mNoBlending) numBlendFrames = numBlendOutFrames = 0.0f;
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: SetNextBlendedMotionInterrupt: could not find bone.\n");
        return;
    }
    MotionData* motion0 = FindMotion("SetNextBlendedMotionInterrupt", motionID1, false);
    if (!motion0) return;
    MotionData* motion1 = FindMotion("SetNextBlendedMotionInterrupt", motionID2, false);
    if (!motion1) return;
    KQASSERT(weightOn1 >= 0.0f && weightOn1 <= 1.0f);
    bone->SetNextMotionInterrupt(motion0, motion1, weightOn1, loop, numBlendFrames, returnToParent, startFrame,
                                 updatePlaying, numBlendOutFrames, keepPhase);
}

void MotionManager::ResetMotion(std::uint16_t boneIndex) {
    if (Bone* bone = GetBone(boneIndex)) bone->ResetMotion();
}

void MotionManager::UpdateMotion(float elapsedSeconds) {
    if (!mRoot) {
        KQDebugPrint("MOTIONMANAGER: UpdateMotion: Has a NULL root.\n");
        return;
    }
    // Set to zero before the walk, which takes the counter along with the tag array, so the tags
    // belong to this update alone.
    mNumTagsFromLastUpdate = 0;
    mRoot->UpdateMotion(elapsedSeconds, mRoot->GetOneOverFrameSpeed(), nullptr, nullptr, mStepMode, mForward,
                        mNumTagsFromLastUpdate, mTagsFromLastUpdate);
}

void MotionManager::ApplyMotionsToBones() {
    if (mRoot) mRoot->ApplyAnimationToBones(nullptr, nullptr, 1.0f);
}

// Moves each upper-arm bone toward its parent by kUpperArmPull in model space. It reads the
// current model positions of both, so its callers bring those up to date first.
void MotionManager::AdjustUpperArms() {
    if (!mAdjustUpperArms) return;
    for (std::uint16_t index : kUpperArmBones) {
        Bone* bone = GetBone(index);
        if (!bone || !bone->GetParent()) continue;
        KQVector3 d = bone->GetModelPosition() - bone->GetParent()->GetModelPosition();
        const float length = d.Length();
        // A bone that sits exactly on its parent has no direction to be pulled in, and scaling by
        // 1 / length would divide by zero.
        if (length <= 0.0f) continue;
        d = d * (1.0f / length);
        // With the bone at (3, 0, 0) and its parent at (1, 0, 0), d is (1, 0, 0), so x drops by
        // kUpperArmPull.
        bone->SetModelPosition(bone->GetModelPosition() - d * kUpperArmPull);
    }
}

void MotionManager::UpdateBoneModelTransforms() {
    if (!mRoot) return;
    mRoot->UpdateModelTransforms();
    AdjustUpperArms();
}

void MotionManager::UpdateLimbAnchors(float step) {
    if (!mRoot) return;
    mRoot->UpdateLimbAnchors(step);
    mRoot->ApplyLocationOverrides();
    // Comes last so that it works on the positions the location overrides leave behind.
    AdjustUpperArms();
}

void MotionManager::UpdateBoundingBox() {
    // Starts afresh, so the box covers the current pose only; without a skeleton it stays reset.
    mBoundingBox.Reset();
    if (mRoot) mRoot->AddToBoundingBox(mBoundingBox);
}

// Skin matrix i: the bone's current pose in column form (rotation rows scaled for the
// joke modes, translation in the fourth column) times its inverse bind matrix. The node
// keeps palettes in the renderer's row-vector form, so the product is stored transposed:
// the palette upload then hands the shader the product's first three rows.
// The matrices do not need the model, so a manager without one (a skeleton read alone)
// still skins; only a missing skeleton is a fault.
void MotionManager::UpdateSkinMatrices() {
    KQASSERT(mRoot);
    if (!mRoot) return;
    KQArray<KQMatrix>& palette = mNode.GetBoneMatrices();
    // Grows a palette that is too short for the skeleton and never shrinks it.
    if (palette.Size() < mNumBones && !palette.SetSize(mNumBones)) return;
    for (std::uint16_t i = 0; i < mNumBones; ++i) {
        const Bone* bone = GetBone(i);
        if (!bone) continue;
        const KQMatrix33 r(bone->GetModelRotation());
        const bool head = mScaleModes->megaNogginMode && i == kHeadBone;
        // Paper mode squeezes x to a hundredth on every bone, and the head mode doubles the head
        // bone only. With both on, the head gets (0.01, 2, 2), because paper mode wins on x.
        const float sx = mScaleModes->paperMode ? 0.01f : (head ? 2.0f : 1.0f);
        const float syz = head ? 2.0f : 1.0f;
        const float scale[3] = {sx, syz, syz};
        KQMatrix m;
        m.Identity();
        for (int row = 0; row < 3; ++row) {
            // Scaling the rows of the column form stretches along the model's axes, after the
            // bone's rotation. The translation set below is not scaled, so a bone keeps its place
            // and the skin grows or flattens around it.
            for (int column = 0; column < 3; ++column) m(row, column) = r(column, row) * scale[row];
        }
        const KQVector3& t = bone->GetModelPosition();
        m(0, 3) = t.x;
        m(1, 3) = t.y;
        m(2, 3) = t.z;
        // The right-hand factor acts first: the offset matrix takes a vertex from the bind pose
        // into the bone's frame, then the current pose puts it back into model space. For an
        // unscaled bone still in its bind pose the product is the identity.
        m *= bone->GetOffsetMatrix();
        KQMatrix& out = palette[i];
        for (int row = 0; row < 4; ++row) {
            // The fourth row is finished below: a translation of (1, 2, 3) ends up in out(3, 0),
            // out(3, 1) and out(3, 2).
            for (int column = 0; column < 4; ++column) out(row, column) = row < 3 ? m(column, row) : 0.0f;
        }
        out(3, 3) = 1.0f;
        for (int row = 0; row < 3; ++row) out(3, row) = m(row, 3);
    }
}

void MotionManager::UpdateForDraw(KQCharacterNode&) {
    // Without a model there is nothing to skin for drawing, so the work is skipped.
    if (mRoot && mNode.GetModel()) UpdateSkinMatrices();
}

void MotionManager::UpdateModels() {
    KQASSERT(mRoot && mNode.GetModel());
    if (!mRoot) return;
    // The sphere is centred on the root bone, and its radius is gathered by a walk over the tree.
    // Both rest on model-space positions, so those must be current.
    KQVector3 centre = mRoot->GetModelPosition();
    float radius = 0.0f;
    mRoot->GetMaxDistance(radius, centre);
    mNode.SetLocalSphere(KQBoundingSphere(centre, radius));
    mNode.UpdateBoundingSphere();
}

void MotionManager::SetFrameSpeed(float secondsPerFrame, std::uint16_t boneIndex) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return;
    // 0 passes through as it is. Otherwise 0.001 becomes 0.01, 500 becomes 100, and a negative
    // value becomes 0.01.
    if (secondsPerFrame != 0.0f) secondsPerFrame = std::clamp(secondsPerFrame, 0.01f, 100.0f);
    bone->SetFrameSpeed(secondsPerFrame);
}

float MotionManager::GetFrameSpeed(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    // The bone gives the rate as frames per second: 25 comes back as 0.04 seconds per frame. A
    // rate of 0 and a missing bone both give 0, which avoids a division by zero.
    const float framesPerSecond = bone ? bone->GetOneOverFrameSpeed() : 0.0f;
    return framesPerSecond != 0.0f ? 1.0f / framesPerSecond : 0.0f;
}

float MotionManager::GetDefaultFrameSpeed() const { return Bone::kDefaultFrameSpeed; }

void MotionManager::GetVelocity(KQVector3& velocity, std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    if (!bone) {
        // Zeroed so that the caller does not go on with an old velocity.
        velocity = KQVector3(0.0f, 0.0f, 0.0f);
        KQDebugPrint("MOTIONMANAGER: GetVelocity: could not find bone.\n");
        return;
    }
    bone->GetVelocity(velocity);
}

bool MotionManager::GetBoneTransform(std::uint16_t boneIndex, KQVector3& position, KQQuat& rotation) const {
    const Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    position = bone->GetModelPosition();
    rotation = bone->GetModelRotation();
    return true;
}

KQVector3 MotionManager::GetBonePosition(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    // A missing bone looks the same as one at the origin; the overload that returns a bool tells
    // them apart.
    return bone ? bone->GetModelPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}

bool MotionManager::GetBonePosition(std::uint16_t boneIndex, KQVector3& position) const {
    const Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    position = bone->GetModelPosition();
    return true;
}

KQQuat MotionManager::GetBoneRotation(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    // A missing bone gives the default rotation; here too the bool overload tells the cases apart.
    return bone ? bone->GetModelRotation() : KQQuat();
}

bool MotionManager::GetBoneRotation(std::uint16_t boneIndex, KQQuat& rotation) const {
    const Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    rotation = bone->GetModelRotation();
    return true;
}

bool MotionManager::SetBoneTransform(std::uint16_t boneIndex, const KQVector3& position, const KQQuat& rotation) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    bone->SetModelPosition(position);
    bone->SetModelRotation(rotation);
    return true;
}

bool MotionManager::SetBoneRotation(std::uint16_t boneIndex, const KQQuat& rotation) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    bone->SetModelRotation(rotation);
    return true;
}

bool MotionManager::RotateBoneInModelSpace(std::uint16_t boneIndex, const KQQuat& rotation) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    bone->RotateInModelSpace(rotation);
    return true;
}

bool MotionManager::RotateBoneInLocalSpace(std::uint16_t boneIndex, const KQQuat& rotation) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return false;
    bone->RotateInLocalSpace(rotation);
    return true;
}

void MotionManager::AddLimbAnchor(std::uint16_t boneIndex, std::uint16_t fixedBoneIndex,
                                  std::uint16_t variableBoneIndex, const KQVector3& location, float numBlendFrames) {
    Bone* bone = GetBone(boneIndex);
    Bone* fixedBone = GetBone(fixedBoneIndex);
    Bone* variableBone = GetBone(variableBoneIndex);
    KQASSERT(bone && fixedBone && variableBone);
    if (bone && fixedBone && variableBone) bone->AddLimbAnchor(location, numBlendFrames, fixedBone, variableBone);
}

void MotionManager::ReleaseLimbAnchor(std::uint16_t boneIndex, float numBlendFrames) {
    if (Bone* bone = GetBone(boneIndex)) bone->ReleaseLimbAnchor(numBlendFrames);
}

std::uint32_t MotionManager::GetMotionFlags(const MotionData* motion) const {
    return motion ? motion->GetMotionFlags() : 0;
}

void MotionManager::WriteState(std::ostream& out) const {
    if (mRoot) mRoot->WriteState(out);
}

// A manager without a skeleton writes nothing, so it has nothing to read.
bool MotionManager::ReadState(std::istream& in) { return !mRoot || mRoot->ReadState(in, mMotionBank); }

float MotionManager::GetLastCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: GetLastCurrentlyPlayingMotionFrameNumber: could not find bone.\n");
        return 0.0f;
    }
    return bone->GetLastCurrentlyPlayingMotionFrameNumber();
}

float MotionManager::GetNextCurrentlyPlayingMotionFrameNumber(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: GetNextCurrentlyPlayingMotionFrameNumber: could not find bone.\n");
        return 0.0f;
    }
    return bone->GetNextCurrentlyPlayingMotionFrameNumber();
}

float MotionManager::GetFirstMotionNumFrames(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetFirstMotionNumFrames() : 0.0f;
}

float MotionManager::GetNextMotionNumFrames(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetNextMotionNumFrames() : 0.0f;
}

const KQString* MotionManager::GetTagFromLastUpdate(std::uint32_t i) const {
    // Both limits matter: entries past the count are not wiped between updates and may be old, and
    // the array holds no more than it was sized for.
    return i < mNumTagsFromLastUpdate && i < mTagsFromLastUpdate.Size() ? mTagsFromLastUpdate[static_cast<std::uint16_t>(i)]
                                                                          : nullptr;
}

std::uint32_t MotionManager::GetFirstMotionFlags(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetFirstMotionFlags() : 0;
}

std::uint32_t MotionManager::GetNextMotionFlags(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetNextMotionFlags() : 0;
}

bool MotionManager::IsPlayingMotion(std::uint16_t motionID, std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    return bone && bone->IsPlayingMotion(motionID);
}

std::int16_t MotionManager::GetNextMotionID(std::uint16_t boneIndex, std::uint32_t motionSlot) const {
    Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetNextMotionID(motionSlot) : 0;
}

float MotionManager::GetNumFramesForMotion(std::uint16_t motionID) const {
    // Looks in the bank directly and not through FindMotion, so a motion without frames answers 0
    // quietly, while an unknown id answers 0 with a message.
    const MotionData* motion = mMotionBank ? mMotionBank->GetMotionData(motionID) : nullptr;
    if (!motion) {
        KQDebugPrintf("MotionManager::GetNumFramesForMotion unable to find motion %u\n", motionID);
        return 0.0f;
    }
    return static_cast<float>(motion->GetNumFrames());
}

void MotionManager::SetBoneFrozen(bool frozen, std::uint16_t boneIndex) {
    Bone* bone = GetBone(boneIndex);
    if (!bone) return;
    // The bone and its descendants, then the right siblings after it.
    bone->SetFrozen(frozen);
    ForSubtree(bone->GetLeftChild(), [frozen](Bone& b) { b.SetFrozen(frozen); });
    ForSubtree(bone->GetRightSibling(), [frozen](Bone& b) { b.SetFrozen(frozen); });
}

bool MotionManager::IsBoneFrozen(std::uint16_t boneIndex) const {
    const Bone* bone = GetBone(boneIndex);
    return bone && bone->IsFrozen();
}

bool MotionManager::IsBlendingMotion(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    if (!bone) {
        KQDebugPrint("MOTIONMANAGER: IsBlendingMotion: could not find bone.\n");
        return false;
    }
    return bone->IsBlendingMotion();
}

MotionPlayInfoList* MotionManager::GetMotionPlayInfoList(std::uint16_t boneIndex) const {
    Bone* bone = GetBone(boneIndex);
    // This is the bone's own list and not a copy, so the pointer must not be kept past the
    // skeleton.
    return bone ? &bone->GetMotionPlayInfoList() : nullptr;
}

MotionData* MotionManager::GetNextMotionData(std::uint16_t boneIndex, std::uint32_t motionSlot) const {
    Bone* bone = GetBone(boneIndex);
    return bone ? bone->GetNextMotionData(motionSlot) : nullptr;
}

namespace {

// A point's current model-space rotation and position from its bone's current pose.
void PointPose(const HelperPoint& point, const Bone& bone, KQQuat* rotation, KQVector3* position) {
    // In the bind pose the bone's rotation cancels the inverse held in point.rotation, which gives
    // back the model-space rotation read from the file.
    if (rotation) *rotation = bone.GetModelRotation() * point.rotation;
    // The stored offset still lies along the model's bind-time axes, so the bind rotation is
    // undone first and the current one applied after. A bone bound at (0, 10, 0) with a point at
    // (0, 12, 0) stores (0, 2, 0); moved to (5, 10, 0) without turning, it puts the point at (5,
    // 12, 0).
    if (position) {
        *position = (bone.GetModelRotation() * point.inverseBindRotation).Rotate(point.position) +
                    bone.GetModelPosition();
    }
}

}  // namespace

bool MotionManager::GetHelperPoint(const KQString& name, KQQuat* rotation, KQVector3* position) const {
    for (const HelperPoint& point : mHelperPoints) {
        // Names are compared as spelled in the file, which are not lower-cased as bone names are.
        // The first match is used when several points share a name.
        if (point.name != name) continue;
        const Bone* bone = GetBone(point.mBoneIndex);
        KQASSERT(bone);
        if (!bone) return false;
        PointPose(point, *bone, rotation, position);
        return true;
    }
    return false;
}

bool MotionManager::GetRainPoint(std::uint16_t index, KQQuat* rotation, KQVector3* position) const {
    // Also turns away every index when the character has no rain points.
    if (index >= mRainPoints.Size()) return false;
    const HelperPoint& point = mRainPoints[index];
    const Bone* bone = GetBone(point.mBoneIndex);
    KQASSERT(bone);
    if (!bone) return false;
    PointPose(point, *bone, rotation, position);
    return true;
}
