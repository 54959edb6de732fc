// The world of the soldiers' damage tests: soldiers on flat ground, a gun and a combat model
// whose numbers the test sets, rules whose debug switches the test turns, a game state for
// multiplayer, an object manager that finds soldiers by id, and a recorder of the messages
// the soldiers send.
#pragma once

#include <map>

#include "data/character/ActorData.h"
#include "data/equipment/CombatModelFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "simulation/CombatFixture.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"

namespace human_test {

// Rules of a single console whose debug switches the test sets; hits are counted.
class SwitchRules : public VokRulesStandIn {
public:
    std::uint8_t GetDebugToggle(DebugToggle toggle) const override { return mToggles[toggle]; }
    void RecordHit(const ISimHuman*, const ISimHuman*, bool killed, bool, bool headshot, bool explosion) override {
        ++mHits;
        mKills += killed;
        mHeadshots += headshot;
        mBlasts += explosion;
    }
    std::uint8_t mToggles[kToggleCount] = {};
    int mHits = 0, mKills = 0, mHeadshots = 0, mBlasts = 0;
};

// The combat data with a combat model.
class DamageData : public simulation_test::CombatData {
public:
    CombatModelFile* GetCombatModel() override { return &mCombat; }
    ActorData* CreateActorData() override { return new ActorData(); }
    void DestroyActorData(ActorData* actor) override { delete actor; }
    CombatModelFile mCombat;
};

// The handler table that also finds the soldiers it was told of.
class FindingTable : public sim_test::HandlerTable {
public:
    KQGameObject* GetGameObject(std::uint32_t id) const override {
        const auto it = mObjects.find(id);
        return it == mObjects.end() ? nullptr : it->second;
    }
    std::map<std::uint32_t, KQGameObject*> mObjects;
};

class DamageTest : public CollisionTest {
protected:
    static constexpr float kSure = 0.0f;      // a ballistic factor that always kills
    static constexpr float kNever = 1.0e9f;   // one that never does

    void SetUp() override {
        CollisionTest::SetUp();
        previousRules_ = IVokRulesMgr::Set(&switches_);
        previousObjects_ = IVokObjectMgr::Set(&table_);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        gun_ = data_.AddGun(1, 1000.0f);
        SetGunEnergy(2500.0f);
        for (auto v : {CombatModelFile::kHeadFactor, CombatModelFile::kChestFactor, CombatModelFile::kAbdomenFactor,
                       CombatModelFile::kUpperArmFactor, CombatModelFile::kLowerArmFactor,
                       CombatModelFile::kUpperLegFactor, CombatModelFile::kLowerLegFactor})
            data_.mCombat.SetValue(v, kSure);
        data_.mCombat.SetValue(CombatModelFile::kKillChanceAdditionPerWound, 0.0f);
        recorder_.Listen({kMsgID_HumanDamaged, kMsgID_HumanIncapacitated, kMsgID_AvatarKill, kMsgID_BloodyHumanEffect,
                          kMsgID_ShrapnalHumanEffect, kMsgID_HumanHeadShot, kMsgID_HumanKilled, kMsgID_HumanWounded,
                          kMsgID_AwardDecoration, kMsgID_HumanHealed, kMsgID_AddInventoryItem,
                          kMsgID_RemoveInventoryItem, kMsgID_EntireKitSent, kMsgID_RequestHandSignal,
                          kMsgID_DropWeaponCache});
    }
    void TearDown() override {
        recorder_.Stop();
        soldiers_.clear();
        IVokStateMgr::Set(previousState_);
        IVokObjectMgr::Set(previousObjects_);
        IVokRulesMgr::Set(previousRules_);
        CollisionTest::TearDown();
    }

    void SetGunEnergy(float energy) { data_.mGuns[gun_].SetKillCoefficient(0, energy); }
    void SetFactor(float factor) {
        for (auto v : {CombatModelFile::kHeadFactor, CombatModelFile::kChestFactor, CombatModelFile::kAbdomenFactor,
                       CombatModelFile::kUpperArmFactor, CombatModelFile::kLowerArmFactor,
                       CombatModelFile::kUpperLegFactor, CombatModelFile::kLowerLegFactor})
            data_.mCombat.SetValue(v, factor);
    }
    // A soldier of company 2 at the point, known to the object manager, controlled as flags say.
    SimHuman& Troop(std::uint32_t id, std::uint8_t control, const KQVector3& at = KQVector3(0.0f, 0.0f, 0.0f)) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(control);
        table_.mObjects[id] = &s;
        return s;
    }
    static constexpr std::uint8_t kAlly = SimHuman::kControl_AI | SimHuman::kControl_SquadMember;
    static constexpr std::uint8_t kEnemy = SimHuman::kControl_AI | SimHuman::kControl_NotSquadMember;
    static constexpr std::uint8_t kPlayer = SimHuman::kControl_Avatar | SimHuman::kControl_SquadMember;

    // A shooter of another company (or the victim's own with teammate).
    SimHuman& Shooter(std::uint8_t control = kPlayer, bool teammate = false) {
        SimHuman& s = Troop(90 + static_cast<std::uint32_t>(shooters_++), control, KQVector3(5.0f, 0.0f, 0.0f));
        if (!teammate) s.SetTeam(5);
        return s;
    }
    // One bullet on the bone; answers the power left.
    float Shoot(SimHuman& victim, SimHuman& shooter, std::uint32_t bone, float power = 1.0f) {
        GunshotHit hit;
        hit.mShooter = &shooter;
        hit.mItemDataID = gun_;
        SimHuman::SetBoneIndex(bone, hit.mLocation);
        hit.mRange = 10.0f;
        hit.mDirection = KQVector3(-1.0f, 0.0f, 0.0f);
        victim.ApplyGunshot(hit, power);
        return power;
    }
    void Flush() { mgr_->Update(); }
    // The result flags of the last kMsgID_HumanDamaged, -1 when none went out.
    int LastFlags() {
        Flush();
        const KQGameMessage* msg = recorder_.Last(kMsgID_HumanDamaged);
        return msg ? msg->GetPayloadUChar(2) : -1;
    }
    // The soldier applies a result as every console does.
    static void Apply(SimHuman& s, std::uint8_t bone, std::uint8_t flags, const KQVector3& b = KQVector3(1, 0, 0)) {
        s.ApplyHumanDamage(bone, flags, KQVector3(0.0f, 0.0f, 0.0f), b, 400, 0.0f);
    }

    SwitchRules switches_;
    FindingTable table_;
    VokStateStandIn state_;
    DamageData data_;
    simulation_test::MessageRecorder recorder_;
    std::uint16_t gun_ = 0;
    int shooters_ = 0;

private:
    IVokRulesMgr* previousRules_ = nullptr;
    IVokObjectMgr* previousObjects_ = nullptr;
    IVokStateMgr* previousState_ = nullptr;
};

}  // namespace human_test
