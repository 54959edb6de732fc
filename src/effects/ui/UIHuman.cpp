/*
 * Builds, animates and takes apart one menu soldier. SetCharacter is the entry point: it releases
 * the previous character, makes a motion manager and calls Build, which hangs the loaded character
 * node and a light under a new actor's node. Advance then poses the skeleton and places the held
 * item from the posed bone. AttachItem fills an item node that Build creates, so a character has
 * to be set first, and the item attached again after each change of character.
 */
#include "effects/ui/UIHuman.h"

#include <cstring>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionNames.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQMatrix33.h"
#include "frame/clock/KQClockMgr.h"
#include "hud/IVokUIDataMgr.h"
#include "render/KQRenderer.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"

namespace {

constexpr std::int32_t kLightKind = 2;
constexpr float kLightRange = 1000.0f;

// Null when the UI data manager is not there, so each caller tests the result before using it.
BoneList* UIBoneList() {
    IVokUIDataMgr* data = IVokUIDataMgr::Get();
    return data ? data->GetBoneList() : nullptr;
}

}  // namespace

bool UIHuman::SetCharacter(const UICharacter* character) {
    if (!character) return false;
    // The actor's name records which file it was built from, so a character record whose fileName
    // was changed in place is rebuilt although the pointer is the same.
    if (character == mCharacter && mActor && mActor->GetName() == character->fileName) return true;
    // Release also clears mCharacter and the motion manager, so both are set after it. The manager
    // has to exist before Build, because LoadCharacter gives up without one.
    Release();
    mCharacter = character;
    if (!mMotionManager) {
        auto* manager = new MotionManager();
        if (IVokUIDataMgr* data = IVokUIDataMgr::Get()) manager->SetMotionBank(data->GetMotionBank());
        mMotionManager = manager;
    }
    if (Build()) {
        // Release takes this flag as the sign that there is a scene to dismantle, so it is set
        // only once Build has finished.
        mLoaded = true;
        return true;
    }
    KQChannelLine(0, "UIHuman: Could not initialize models for ", character->name.CStr());
    Release();
    return false;
}

bool UIHuman::Build() {
    KQASSERT_TEXT(mActor == nullptr, "mActor == NULL");
    if (mActor || !mCharacter) return false;
    // Loaded before anything is allocated, so a missing or broken file leaves no half-built actor
    // behind.
    KQNode* characterNode = LoadCharacter();
    KQASSERT_TEXT(characterNode != nullptr, "characterNode");
    if (!characterNode) return false;
    mActor = new Actor(0);
    mActor->SetName(mCharacter->fileName);
    KQASSERT_TEXT(mActor->GetNode() == nullptr, "mActor->GetNode() == NULL");
    auto* node = new KQNode();
    mActor->SetNode(node);
    mCharacterNode = characterNode;
    node->AddChild(mCharacterNode);
    // Created empty and not yet part of the scene; AttachItem adds it under the actor's node when
    // there is a model to show.
    mItemNode = new KQModelNode();
    if (!mLight) {
        mLight = new KQLight();
        mLight->SetDirection(KQVector3(0.0f, -1.0f, 0.0f).Normalized());
        mLight->SetColor(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
        mLight->SetName("Light1");
        mLight->SetType(kLightKind);
        mLight->SetAttenuationEnd(kLightRange);
    }
    node->AddLight(mLight);
    return true;
}

KQNode* UIHuman::LoadCharacter() {
    if (!mMotionManager || !mCharacter) return nullptr;
    KQString file = mCharacter->fileName;
    // The search and the load use a lower-case copy, while the actor's name and the log line keep
    // the spelling of the record.
    file.ToLower();
    const KQModSystem* mods = KQModSystem::Get();
    const BoneList* bones = UIBoneList();
    // The order matters: mods is tested before FindFile is called on it, and bones before Load
    // receives it.
    if (!mods || file.IsEmpty() || !mods->FindFile(file, nullptr) || !bones || !mMotionManager->Load(file, bones)) {
        KQChannelLine(0, "UIHuman: Could not load character: ", mCharacter->fileName.CStr());
        return nullptr;
    }
    KQASSERT_TEXT(mMotionManager->GetModel() != nullptr, "mMotionManager->GetModel() != NULL");
    // These two entries mark the ends of the motion name table. If the table and the
    // MotionNameType values drift apart, the names no longer match and motions would be picked by
    // wrong numbers.
    KQASSERT_TEXT(std::strcmp(GetMotionName(static_cast<MotionNameType>(kMotionNameCheck_0)), "MotionNameCheck_0") == 0,
                  "strcmp( GetMotionName( (MotionNameType)kMotionNameCheck_0 ), \"MotionNameCheck_0\" ) == 0");
    KQASSERT_TEXT(std::strcmp(GetMotionName(static_cast<MotionNameType>(kMotionNameCheck_End)), "MotionNameCheck_End") == 0,
                  "strcmp( GetMotionName( (MotionNameType)kMotionNameCheck_End ), \"MotionNameCheck_End\" ) == 0");
    if (!mMotionManager->GetModel()) return nullptr;
    return mMotionManager->GetCharacterNode();
}

void UIHuman::Update() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the step is 0, which still applies the pose and places the item.
    Advance(clock ? clock->GetRealFrameTime() : 0.0f);
}

void UIHuman::Advance(float seconds) {
    if (!mActor || !mMotionManager) return;
    // Each call starts the motion again from the frame stored by the previous one. With animation
    // off it starts at 0 and advances by 0, so the soldier holds the first frame; a stored frame
    // of 12 is kept and picked up when animation is turned on again.
    const float start = mAnimate ? mMotionTime : 0.0f;
    mMotionManager->SetNextMotionInterrupt(kMotion, true, true, 0.0f, 0, start, true, 10.0f, false);
    mMotionManager->UpdateMotion(mAnimate ? seconds : 0.0f);
    mMotionManager->ApplyMotionsToBones();
    // The bones have to be final here, because the item below is placed from their transforms.
    mMotionManager->UpdateBoneModelTransforms();
    if (mAnimate) mMotionTime = mMotionManager->GetLastCurrentlyPlayingMotionFrameNumber(0);
    if (mItemAttached && mItemNode) {
        std::uint16_t bone = 0;
        const BoneList* bones = UIBoneList();
        const bool result = bones && bones->FindBone(mBoneName, bone);
        KQASSERT_TEXT(result == true, "result == true");
        KQVector3 position(0.0f, 0.0f, 0.0f);
        KQQuat rotation;
        if (result && mMotionManager->GetBoneTransform(bone, position, rotation)) {
            const KQMatrix33 turn(rotation);
            // The offset is turned with the hand before it is added, so the item keeps its place
            // in the grip; with no rotation it is simply (-0.06, 0.12, 0.02) from the bone.
            if (mItemOffset) position = position + turn.Transform(KQVector3(kRightHandOffset[0], kRightHandOffset[1], kRightHandOffset[2]));
            // Starting from the current transform replaces only translation and rotation and keeps
            // whatever else it holds.
            KQTransform transform = mItemNode->GetLocalTransform();
            transform.SetTranslation(position);
            transform.SetRotation(turn);
            mItemNode->SetLocalTransform(transform);
        }
    }
    mMotionManager->UpdateBoundingBox();
    if (mMotionManager->GetModel()) mMotionManager->UpdateModels();
}

void UIHuman::AttachItem(KQModel* model, bool offset) {
    mItemAttached = true;
    const BoneList* bones = UIBoneList();
    // The index is checked against the list first; without a list or with too few bones the name
    // stays empty.
    mBoneName = bones && kItemBone < bones->GetNumBones() ? bones->GetBoneName(kItemBone) : KQString();
    mItemOffset = offset;
    if (!mItemNode) return;
    KQNode* node = mActor ? mActor->GetNode() : nullptr;
    // The item node is in the scene only while it holds a model. Taking it out together with the
    // old model keeps the AddChild below from adding it a second time.
    if (KQModel* old = mItemNode->GetKQModel()) {
        if (KQRenderer* renderer = KQRenderer::Get()) renderer->ReleaseModel(old);
        mItemNode->SetModel(nullptr);
        if (node) node->RemoveChild(mItemNode);
    }
    if (model) {
        mItemNode->SetModel(model);
        if (node) node->AddChild(mItemNode);
    }
}

void UIHuman::Release() {
    if (mLoaded) {
        KQNode* node = mActor ? mActor->GetNode() : nullptr;
        if (node) {
            // Detached before the actor is deleted, so that its node does not take them along. The
            // item node and the light are deleted here, while the character node came from the
            // motion manager and is only let go.
            if (mCharacterNode) node->RemoveChild(mCharacterNode);
            if (mItemNode) node->RemoveChild(mItemNode);
            if (mLight) node->RemoveLight(mLight);
        }
        delete mItemNode;
        delete mLight;
        delete mActor;
        mItemNode = nullptr;
        mLight = nullptr;
        mActor = nullptr;
        mCharacterNode = nullptr;
    }
    // Outside the mLoaded block because SetCharacter makes the manager before Build, so a failed
    // build still has one to release.
    if (mMotionManager) mMotionManager->Release();
    mMotionManager = nullptr;
    mCharacter = nullptr;
    mItemAttached = false;
    mMotionTime = 0.0f;
    // The human's name, visibility and animate setting are not reset, so they carry over to the
    // next character.
    mLoaded = false;
}
