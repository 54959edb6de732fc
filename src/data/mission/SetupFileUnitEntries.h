// The order of battle of a mission setup: companies, platoons, fire teams, soldiers and
// vehicles. Each kind lives in its own array of the setup; the hierarchy is held as
// lists of editor ids (a company lists its platoons and vehicles, a platoon its teams, a
// team its actors), and the company's allegiance is copied into its teams and actors.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "data/character/ActorData.h"
#include "data/mission/SetupObjectEntry.h"

// The growth step of the id lists.
inline constexpr std::uint32_t kSetupIdListStep = 5;

class SetupFileCompanyEntry : public SetupEntryOf<SetupFileCompanyEntry> {
public:
    KQArray<std::int32_t> mPlatoonIds{kSetupIdListStep};
    KQArray<std::int32_t> mVehicleIds{kSetupIdListStep};
    std::int32_t mAllegiance = kAllegiance_Enemy;
};

class SetupFilePlatoonEntry : public SetupEntryOf<SetupFilePlatoonEntry> {
public:
    KQArray<std::int32_t> mTeamIds{kSetupIdListStep};
};

class SetupFileTeamEntry : public SetupEntryOf<SetupFileTeamEntry> {
public:
    KQArray<std::int32_t> mActorIds{kSetupIdListStep};
    bool mPlanValid = false;
    std::int32_t mPlanId = 0;  // the plan's editor id, when mPlanValid
    std::int32_t mAllegiance = kAllegiance_Enemy;
};

// A soldier. The set-file names hold the file's base name (no directory, no extension).
class SetupFileActorEntry : public SetupEntryOf<SetupFileActorEntry> {
public:
    // The soldier's own character record, copied with the entry; no file form carries it.
    // The force creation gives it to the soldier unchanged when mUseActorData is set, in
    // place of a record made from the two character sets.
    ActorData mActorData;
    KQString mCharacterModelSet;
    KQString mCharacterGameSet;
    KQString mWeaponSet;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
    float mFacing = 0.0f;
    std::int32_t mStance = 0;
    std::int32_t mIdle = 0;
    bool mOnNormal = true;
    bool mOnHard = true;
    bool mHidden = false;
    bool mDead = false;
    bool mCampaignLoad = false;
    // Two flags that no file form carries: take mActorData as it stands, and the squad
    // member's first-item flag. The data manager sets mSquadMember on the soldiers of the
    // squad it builds for a mission: each slot of the kit gives its first item (no random
    // choice), and the soldier is made a member of the player's squad.
    bool mUseActorData = false;
    bool mSquadMember = false;
    std::int32_t mAllegiance = kAllegiance_Enemy;
    std::int32_t mOwner = -1;  // -1 = none
    std::uint8_t mController = 0;  // the owner's controller index; no file form carries it
    std::uint8_t mWhichAvatar = 0;
    bool mPlatoonLeader = false;
};

class SetupFileVehicleEntry : public SetupEntryOf<SetupFileVehicleEntry> {
public:
    KQString mFile;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
    float mFacing = 0.0f;
    bool mOnNormal = true;
    bool mOnHard = true;
    bool mHidden = false;
    bool mPlanValid = false;
    std::int32_t mPlanId = 0;
};
