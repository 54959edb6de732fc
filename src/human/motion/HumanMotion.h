// HumanMotion: the soldier's motion controller as far as the soldier needs it so far: the
// motion manager that holds the body's skeleton and model, the character loaded for the
// soldier's actor record, the current motion state, and the sub-group its ragdoll's bodies
// share in the collision filter. The motion state machine itself comes later.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class ActorData;
class BoneList;
class MotionManager;
class VokSimController;

class HumanMotion {
public:
    // The motion states the soldier's queries name.
    enum StateID : std::int32_t {
        kState_Idle = 0,
        kState_Reload = 1,
        kState_ChangeInventory = 2,
        kState_Death = 3,
        kState_Clamber = 15,
    };
    // The soldier's skeleton: bone types 0-25 in bone-list order.
    static constexpr std::uint16_t kNumBoneTypes = 26;
    static const char* GetBoneTypeName(std::uint32_t bone);

    explicit HumanMotion(VokSimController* soldier);
    ~HumanMotion();
    HumanMotion(const HumanMotion&) = delete;
    HumanMotion& operator=(const HumanMotion&) = delete;

    // The character of the record's body model ("character/<model base name>.chr"), else the
    // sample soldier's ("character/soldier.chr"); false, with a line, when neither loads.
    bool LoadCharacter(const ActorData* actor);
    bool HasCharacter() const { return mHasCharacter; }
    MotionManager* GetMotionManager() const { return mMotionManager; }
    const BoneList& GetBoneList() const { return *mBoneList; }
    std::int32_t GetCurrentStateID() const { return mCurrentState; }
    bool IsReadyToBeRespawned() const { return true; }
    // The sub-group of the soldier's ragdoll bodies (1-4095, one per soldier).
    std::uint32_t GetRagdollSubGroup() const { return mSubGroup; }
    // The update and its follow-up: the bones' model transforms from the motions played.
    void Update(float dt);
    void FollowUp();
    VokSimController* GetSoldier() const { return mSoldier; }

private:
    VokSimController* mSoldier;
    MotionManager* mMotionManager;
    BoneList* mBoneList;
    std::int32_t mCurrentState = kState_Idle;
    std::uint32_t mSubGroup;
    bool mHasCharacter = false;
};
