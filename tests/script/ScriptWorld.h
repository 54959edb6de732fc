// The script manager with a world to look at: the rules manager's force (companies, platoons, fire
// teams and their members), soldiers and vehicles of the tests' own filed by id, and a mission whose
// setup holds the zones, effects, placed objects and barrages that locations resolve to.
#pragma once

#include <bit>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/mission/MissionFile.h"
#include "human/inventory/Inventory.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "script/ScriptFixture.h"
#include "script/ScriptLocation.h"
#include "sim/objects/DecorationRecord.h"
#include "sim/objects/GameObjectFixture.h"
#include "simulation/SimulationFixture.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace script_test {

// A soldier (or, with mHuman false, a vehicle or other object) at a position, with its place in
// the force and its wounds.
class Soldier : public simulation_test::TestController {
public:
    Soldier() : mPart(*this) { mHuman = true; }
    ISimHuman* GetSimHumanInterface() override { return mHuman ? &mPart : nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return mHuman ? &mPart : nullptr; }
    bool IsSimVehicle() const override { return mVehicle; }
    bool IsStatusSet() const override { return mWounded; }

    class Part : public sim_test::SimHumanPart {
    public:
        explicit Part(Soldier& owner) : SimHumanPart(owner), mSoldier(owner) {}
        std::int32_t GetPlatoonID() const override { return mSoldier.mPlatoon; }
        std::int32_t GetFireTeamID() const override { return mSoldier.mFireTeam; }
        bool IsWoundedAt(std::uint32_t bone) const override { return mSoldier.mHeadShot && bone == 17; }
        const DecorationRecord* GetDecorationRecord() const override { return mSoldier.mDecorations; }
        Inventory* GetInventory() override { return &mSoldier.mInventory; }

    private:
        Soldier& mSoldier;
    };

    Part mPart;
    std::int32_t mPlatoon = 0;
    std::int32_t mFireTeam = 0;
    bool mWounded = false;
    bool mHeadShot = false;
    bool mVehicle = false;
    const DecorationRecord* mDecorations = nullptr;  // his persistent record's, when he has one
    Inventory mInventory;
};

class MissionOnly : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    MissionFile mMission;
};

class ScriptWorldTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        previousData_ = IVokDataMgr::Set(&data_);
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        log_.Clear();
    }
    void TearDown() override {
        delete scripts_;
        scripts_ = nullptr;
        delete rules_;
        IVokDataMgr::Set(previousData_);
        IVokObjectMgr::Set(previousObjects_);
        ScriptTest::TearDown();
    }

    SetupFileData& SetupData() { return data_.mMission.GetSetupFileData(); }
    // A box zone (type 0) or a circle zone through corner 1 (type 1) with its script id.
    void AddZone(std::int32_t scriptID, std::int32_t type, const KQVector3& a, const KQVector3& b, std::int32_t level = 0) {
        SetupFileZoneEntry zone;
        zone.mScriptId = scriptID;
        zone.mType = type;
        zone.mCorner0 = a;
        zone.mCorner1 = b;
        zone.mLevel = level;
        SetupData().AddZone(zone);
    }

    // Company c's platoon p's fire team t, made with the records before it as needed.
    FireTeam& Team(std::uint32_t c, std::uint32_t p, std::uint32_t t) {
        while (rules_->GetNumberOfCompanies() <= c)
            rules_->AddCompany(KQString(("Company " + std::to_string(rules_->GetNumberOfCompanies())).c_str()), 0);
        Company* company = rules_->GetCompany(c);
        while (company->GetNumberOfPlatoons() <= p) company->AddPlatoon(company->GetNumberOfPlatoons(), KQString("P"));
        Platoon* platoon = company->GetPlatoon(p);
        while (platoon->GetNumberOfFireTeams() <= t) platoon->AddFireTeam(platoon->GetNumberOfFireTeams(), KQString("T"));
        return *platoon->GetFireTeam(t);
    }
    // A live, active soldier of game object id `id` in that fire team, at the position.
    Soldier& AddSoldier(std::uint32_t id, std::uint32_t c, std::uint32_t p, std::uint32_t t, const KQVector3& at) {
        FireTeam& team = Team(c, p, t);
        team.AddMember(team.GetNumberOfMembers(), static_cast<std::int32_t>(id));
        team.SetMemberActive(team.GetNumberOfMembers() - 1, static_cast<std::int32_t>(id), true);
        auto soldier = std::make_unique<Soldier>();
        soldier->SetGameObjectID(id);
        soldier->SetTeam(static_cast<std::int32_t>(c));
        soldier->mPlatoon = static_cast<std::int32_t>(p);
        soldier->mFireTeam = static_cast<std::int32_t>(t);
        soldier->SetPosition(at);
        objects_.Objects()[id] = soldier.get();
        soldiers_.push_back(std::move(soldier));
        return *soldiers_.back();
    }
    static std::uint32_t UnitID(std::uint32_t c, std::uint32_t p = 0xFF, std::uint32_t t = 0xFF) {
        return c << 24 | p << 16 | t << 8;
    }
    // The soldier dies: dead, and no longer active in his fire team.
    void Kill(Soldier& soldier) {
        soldier.mDead = true;
        FireTeam& team = Team(static_cast<std::uint32_t>(soldier.GetTeam()), static_cast<std::uint32_t>(soldier.mPlatoon),
                              static_cast<std::uint32_t>(soldier.mFireTeam));
        const std::uint32_t index = team.FindMember(static_cast<std::int32_t>(soldier.GetGameObjectID()));
        team.SetMemberActive(index, static_cast<std::int32_t>(soldier.GetGameObjectID()), false);
    }

    // The query (response) with its arguments in push order; it pops exactly them.
    std::uint32_t Ask(std::int32_t id, std::initializer_list<std::uint32_t> args = {}) {
        for (std::uint32_t a : args) scripts_->Push(a);
        std::uint32_t result = 0;
        scripts_->EvaluateQuery(result, id);
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "query " << id << " pops its arguments";
        return result;
    }
    void Do(std::int32_t id, std::initializer_list<std::uint32_t> args = {}) {
        for (std::uint32_t a : args) scripts_->Push(a);
        EXPECT_TRUE(scripts_->PerformResponse(id));
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "response " << id << " pops its arguments";
    }
    static std::uint32_t AsWord(float value) { return std::bit_cast<std::uint32_t>(value); }
    static float AsFloat(std::uint32_t word) { return std::bit_cast<float>(word); }
    bool Logged(const std::string& line) const { return log_.Text().find(line + "\n") != std::string::npos; }

    sim_test::HandlerTable objects_;
    MissionOnly data_;
    VokRulesMgr* rules_ = nullptr;
    std::vector<std::unique_ptr<Soldier>> soldiers_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
    IVokDataMgr* previousData_ = nullptr;
};

}  // namespace script_test
