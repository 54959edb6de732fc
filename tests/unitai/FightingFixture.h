// The world of the soldier's fighting tests: armed, AI-driven soldiers of one fire team on
// the collision tests' flat ground, a data manager holding their rifle's gun data (single
// shots and full automatic), and a maker of the firing behaviours that counts what the
// combat part pushes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/KQScript.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "human/collision/CollisionFixture.h"
#include "human/damage/DamageFixture.h"
#include "human/state/SimHumanState.h"
#include "simulation/CombatFixture.h"
#include "unitai/HumanAI.h"
#include "unitai/IFiringBehaviors.h"

namespace unitai_test {

// A behaviour of the tests' own: stationary or on the move, shooting on the move or not.
class PlainBehavior : public Behavior {
public:
    PlainBehavior(std::int32_t type, bool stationary, bool shootsMoving)
        : mType(type), mStationary(stationary), mShootsMoving(shootsMoving) {}
    const char* GetName() const override { return "PlainBehavior"; }
    std::int32_t Type() const override { return mType; }
    std::uint16_t GetClassID() const override { return 951; }
    void Release() override {
        Reset();
        delete this;
    }
    void ExecuteHuman(AI*, bool&, Behavior*&) override {}
    bool IsStationary() const override { return mStationary; }
    bool CanShootWhileMoving() const override { return mShootsMoving; }
    bool CanCheckSix() const override { return mChecksSix; }
    bool ChecksTeammatesInLine() const override { return mChecksTeammates; }

    std::int32_t mType;
    bool mStationary;
    bool mShootsMoving;
    bool mChecksSix = true;
    bool mChecksTeammates = false;
};

// Counts the firing behaviours asked for; each is a plain one of the type the real one has
// (3 engage, 4 suppress, 15 vehicle attack) and, like it, neither stationary nor firing on
// the move: while it heads the stack no other is pushed.
class CountingFiring : public IFiringBehaviors {
public:
    CountingFiring() : mPrevious(IFiringBehaviors::Set(this)) {}
    ~CountingFiring() override { IFiringBehaviors::Set(mPrevious); }
    Behavior* MakeEngageThreat(VokSimController* threat) override {
        mEngaged.push_back(threat);
        return new PlainBehavior(3, false, false);
    }
    Behavior* MakeSuppress(VokSimController* threat, float endTime) override {
        mSuppressed.push_back(threat);
        mEndTimes.push_back(endTime);
        return new PlainBehavior(4, false, false);
    }
    Behavior* MakeAttackVehicle(std::uint32_t, const KQVector3&, std::int32_t, bool) override {
        ++mVehicleAttacks;
        return new PlainBehavior(15, false, false);
    }
    std::size_t Pushes() const { return mEngaged.size() + mSuppressed.size() + mVehicleAttacks; }

    std::vector<VokSimController*> mEngaged;
    std::vector<VokSimController*> mSuppressed;
    std::vector<float> mEndTimes;
    std::size_t mVehicleAttacks = 0;

private:
    IFiringBehaviors* mPrevious;
};

class FightingTest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        // The sample rifle: single shots and full automatic, 15, 30 and 85 m.
        data_.mGuns.emplace_back();
        data_.mGunNames.emplace_back("rifle");
        GunFile& gun = data_.mGuns.back();
        gun.SetNumSelectiveOptions(2);
        gun.SetSelectiveOption(0, SelectiveOption{600, 1, false, KQString(), KQString(), {}});
        gun.SetSelectiveOption(1, SelectiveOption{600, 1, true, KQString(), KQString(), {}});
    }
    void TearDown() override {
        ais_.clear();
        CollisionTest::TearDown();
    }
    // An AI-driven soldier of the test's fire team at the point facing east, holding what he
    // is given in slot 0 (the rifle unless told otherwise), his weapon readied by one frame.
    HumanAI& Armed(std::uint32_t id, const KQVector3& at,
                   simulation_test::FakeItem::Kind kind = simulation_test::FakeItem::kFirearm) {
        SimHuman& body = Soldier(id, at);
        body.SetControlFlags(SimHuman::kControl_AI);
        body.SetTeam(1);
        auto* item = new simulation_test::FakeItem(kind, 0);
        // On full automatic, the fastest fire a soldier prefers until a behaviour says not.
        item->mSelector = 1;
        body.GetInventory()->SetItem(0, item);
        item->Release();
        body.GetCurrentState().SetSelectedItem(0);
        ais_.push_back(std::make_unique<HumanAI>(id));
        HumanAI& ai = *ais_.back();
        ai.SetName("rifleman");
        ai.SetFireTeam(&team_);
        ai.BindBody(&body);
        ai.GetHumanAIInventory().SetDesiredItemType(kFirearmHumanAIItemType);
        ai.Update();
        return ai;
    }
    // A soldier of the other side at the point (not a simulated body: nothing of him moves).
    simulation_test::TestController& Enemy(const KQVector3& at) {
        enemies_.push_back(std::make_unique<simulation_test::TestController>("enemy"));
        simulation_test::TestController& enemy = *enemies_.back();
        enemy.SetGameObjectID(900 + static_cast<std::uint32_t>(enemies_.size()));
        enemy.SetPosition(at);
        enemy.SetTeam(2);
        return enemy;
    }
    static float Now() { return KQClockMgr::GameTime(); }

    human_test::DamageData data_;
    CountingFiring firing_;
    FireTeamAI team_{1, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais_;
    std::vector<std::unique_ptr<simulation_test::TestController>> enemies_;
};

}  // namespace unitai_test
