#include "human/motion/HumanMotion.h"

#include "assets/anim/BoneList.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQDebugger.h"
#include "data/character/ActorData.h"

#include <string>

namespace {

constexpr const char* kBoneTypeNames[HumanMotion::kNumBoneTypes] = {
    "root_pelvis", "L_thigh",    "L_calf",    "L_foot",     "L_toe",      "R_thigh", "R_calf",
    "R_foot",      "R_toe",      "stomach",   "chest",      "L_clavicle", "L_upperarm",
    "L_forearm",   "L_roll",     "L_hand",    "neck",       "head",       "R_clavicle",
    "R_upperarm",  "R_forearm",  "R_roll",    "R_hand",     "Eyes",       "Mouth",
    "Forehead",
};

// Sub-groups 1-4095 in turn: no two soldiers of a mission share one.
std::uint32_t NextSubGroup() {
    static std::uint32_t next = 0;
    next = next % 4095 + 1;
    return next;
}

// The base name of a model path without its extension: gear\pack.mdl gives pack.
KQString BaseName(const KQString& path) {
    std::string text = path.CStr();
    const std::size_t slash = text.find_last_of("\\/");
    if (slash != std::string::npos) text.erase(0, slash + 1);
    const std::size_t dot = text.find_last_of('.');
    if (dot != std::string::npos) text.erase(dot);
    return KQString(text.c_str());
}

}  // namespace

const char* HumanMotion::GetBoneTypeName(std::uint32_t bone) {
    return bone < kNumBoneTypes ? kBoneTypeNames[bone] : "";
}

HumanMotion::HumanMotion(VokSimController* soldier)
    : mSoldier(soldier), mMotionManager(new MotionManager()), mBoneList(new BoneList()), mSubGroup(NextSubGroup()) {
    mBoneList->SetNumBones(kNumBoneTypes);
    for (std::uint16_t i = 0; i < kNumBoneTypes; ++i) mBoneList->SetBoneName(i, KQString(kBoneTypeNames[i]));
}

HumanMotion::~HumanMotion() {
    mMotionManager->Release();
    delete mBoneList;
}

bool HumanMotion::LoadCharacter(const ActorData* actor) {
    if (mHasCharacter) return true;
    if (actor && !actor->GetModelName().IsEmpty()) {
        const std::string path = std::string("character\\") + BaseName(actor->GetModelName()).CStr() + ".chr";
        mHasCharacter = mMotionManager->Load(KQString(path.c_str()), mBoneList);
    }
    if (!mHasCharacter) mHasCharacter = mMotionManager->Load(KQString("character\\soldier.chr"), mBoneList);
    if (!mHasCharacter)
        KQChannelLine(0, "HumanMotion::LoadCharacter - no character for ",
                      actor ? actor->GetModelName().CStr() : "(no actor)");
    return mHasCharacter;
}

void HumanMotion::Update(float dt) {
    if (!mHasCharacter) return;
    mMotionManager->UpdateMotion(dt);
    mMotionManager->ApplyMotionsToBones();
}

void HumanMotion::FollowUp() {
    if (!mHasCharacter) return;
    mMotionManager->UpdateBoneModelTransforms();
    mMotionManager->UpdateBoundingBox();
}
