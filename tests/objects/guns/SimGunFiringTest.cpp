// The mounted gun's bursts and heat: rounds fall due at the first fire mode's rate from one
// frame before the press, a re-pull within the interval fires nothing, the master's cooling
// and overheating, the hits the gun only reports, where an AI gunner's rounds go and the
// rounds counted for the gunner.
#include <vector>

#include "objects/guns/GunFixture.h"
#include "sim/objects/IHumanAIShots.h"
#include "state/IVokRulesMgr.h"

namespace objects_test {
namespace {

class GunFiringTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        sent_.Listen({kMsgID_Gunshot, kMsgID_ControllerStartedShooting, kMsgID_ControllerStoppedShooting,
                      kMsgID_ChangeGunOperatingState, kMsgID_ControllerDamaged});
        Run(5000);
        Place(gun_, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
        Frame(33);
    }
    // Frames of 1/30 s with the trigger held.
    void Hold(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame(33);
            gun_.FireDueRounds();
        }
    }
    // The master's per-frame update, its operating-state changes delivered.
    void Tick(std::uint32_t ms) {
        Frame(ms);
        gun_.Update();
        if (const KQGameMessage* msg = sent_.Last(kMsgID_ChangeGunOperatingState)) {
            KQGameMessage* change = const_cast<KQGameMessage*>(msg);
            change->AddRef();
            sent_.Clear();
            gun_.HandleMessage(change);
            change->Release();
        }
    }
    // Heats the gun by that many fired rounds.
    void Heat(int rounds) {
        for (int i = 0; i < rounds; ++i) gun_.HandleFiredWeapon(0, KQVector3(10.0f, 0.0f, 0.0f));
    }

    TestGun gun_;
};

TEST_F(GunFiringTest, RoundsFallDueAtTheRateFromOneFrameBeforeThePress) {
    EXPECT_NEAR(gun_.GetFireInterval(), 0.1f, 1e-6f);
    gun_.StartFiring();
    ASSERT_TRUE(gun_.IsFiring());
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), 0u) << "a third of a round is due at the press";
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 1u);
    Hold(3);
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), 1u);
    Hold(27);
    // 31 frames of 33 ms after a start one frame early: 1.056 s, 10 rounds.
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), 10u);
    const KQGameMessage* shot = sent_.Last(kMsgID_Gunshot);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetPayloadUInt(0), kGunID);
    EXPECT_EQ(shot->GetPayloadChar(1), 0);
    const KQVector3 dir = shot->GetPayloadFloat3(3);
    EXPECT_NEAR(dir.Length(), 1.0f, 1e-4f);
    // The spread of a player's shot: StationaryStandAccuracy 30 of the most 1500.
    EXPECT_GT(dir.x, std::cos(30.0f / 1500.0f) - 1e-4f);
    // The gunner's HUD shows that spread, which the burst does not move.
    EXPECT_FLOAT_EQ(gun_.GetReticuleAccuracyFraction(), 30.0f / 1500.0f);
    EXPECT_TRUE(gun_.IsReticuleSteady());
    EXPECT_FLOAT_EQ(shot->GetPayloadFloat(4), SimGun::kShotRange);
    EXPECT_TRUE(shot->GetPayloadBool(5));

    gun_.StopFiring();
    EXPECT_FALSE(gun_.IsFiring());
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStoppedShooting), 1u);
    // Pulled again within the interval of the last round: no burst.
    gun_.StartFiring();
    EXPECT_FALSE(gun_.IsFiring());
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 1u);
    Frame(100);
    Frame(33);
    gun_.StartFiring();
    EXPECT_TRUE(gun_.IsFiring());
}

TEST_F(GunFiringTest, AnOverheatedGunCoolsForThreeSecondsAndStopsItsBurst) {
    gun_.StartFiring();
    Heat(54);
    Tick(33);
    // 54 less a frame's cooling is still above 50.
    ASSERT_EQ(gun_.GetOperatingState(), SimGun::kGunOverheated);
    const float hot = gun_.GetOverheatTime();
    EXPECT_FALSE(gun_.FireWeapon(0));
    Hold(1);
    EXPECT_FALSE(gun_.IsFiring()) << "the burst ends at its next rounds";
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStoppedShooting), 1u);
    gun_.StartFiring();
    EXPECT_FALSE(gun_.IsFiring());
    // Heat gathered meanwhile plays no part: 3.0 s after overheating it is normal at 20.
    Heat(100);
    while (Now() - hot < 2.95f) Tick(50);
    EXPECT_EQ(gun_.GetOperatingState(), SimGun::kGunOverheated);
    while (Now() - hot < 3.0f) Tick(10);
    EXPECT_EQ(gun_.GetOperatingState(), SimGun::kGunNormal);
    EXPECT_FLOAT_EQ(gun_.GetHeat(), 20.0f);
}

TEST_F(GunFiringTest, HeatCoolsAtFivePerSecondAndNeverBelowNothing) {
    Heat(45);
    Tick(10);
    ASSERT_EQ(gun_.GetOperatingState(), SimGun::kGunOverheating);
    const float start = Now();
    while (gun_.GetOperatingState() == SimGun::kGunOverheating && Now() - start < 5.0f) Tick(10);
    EXPECT_EQ(gun_.GetOperatingState(), SimGun::kGunNormal);
    EXPECT_NEAR(Now() - start, 1.0f, 0.03f) << "45 cools below 40 in just over a second";
    for (int i = 0; i < 100; ++i) Tick(100);
    EXPECT_FLOAT_EQ(gun_.GetHeat(), 0.0f);
}

TEST_F(GunFiringTest, OnlyTheMasterDecidesTheOperatingState) {
    BeSystem(1);
    Heat(60);
    Tick(33);
    EXPECT_EQ(gun_.GetOperatingState(), SimGun::kGunNormal);
    EXPECT_EQ(sent_.Count(kMsgID_ChangeGunOperatingState), 0u);
}

TEST_F(GunFiringTest, HitsAreReportedAndTakeNothing) {
    GunshotHit hit;
    hit.mLocation = 0x0102;
    hit.mPoint = KQVector3(1.0f, 2.0f, 3.0f);
    float energy = 1.0f;
    gun_.ApplyGunshot(hit, energy);
    EXPECT_FLOAT_EQ(energy, 0.0f) << "the bullet stops in the gun";
    gun_.ApplyExplosion(nullptr, nullptr, 7, false, false, false, false, nullptr, 1.0f, KQVector3(5.0f, 0.0f, 0.0f),
                        KQVector3(0.0f, 1.0f, 0.0f), true);
    gun_.ReportHit(nullptr, KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, -1.0f));
    ASSERT_EQ(sent_.Count(kMsgID_ControllerDamaged), 3u);
    const KQGameMessage* last = sent_.Last(kMsgID_ControllerDamaged);
    EXPECT_EQ(last->GetPayloadUInt(0), kGunID);
    EXPECT_EQ(last->GetPayloadUInt(1), 0u);
    EXPECT_EQ(last->GetPayloadUChar(2), SimGun::kDamageKind_Hit);
    EXPECT_EQ(gun_.ExpendRound(0), 2) << "the loudest noise kind";
    const std::size_t before = asserts_.Count();
    for (std::uint8_t kind : {2, 4, 8}) gun_.ApplyControllerDamage(0, kind, hit.mPoint, hit.mPoint, hit.mPoint);
    EXPECT_EQ(asserts_.Count(), before);
    gun_.ApplyControllerDamage(0, 1, hit.mPoint, hit.mPoint, hit.mPoint);
    EXPECT_EQ(asserts_.Count(), before + 1) << "no kind of damage the gun reports";
}

TEST_F(GunFiringTest, EachFiredRoundHeatsTheGunAndIsItsOwnToHandle) {
    const auto before = asserts_.Count();
    Heat(3);
    EXPECT_FLOAT_EQ(gun_.GetHeat(), 3.0f);
    EXPECT_EQ(asserts_.Count(), before) << "the gun shows its own rounds, not the base's";
}

TEST_F(GunFiringTest, RecoilKicksTheGunnersReticule) {
    soldier_.SetPosition(KQVector3(-1.5f, 0.0f, 0.0f));
    gun_.SetGunner(&soldier_);
    const float before = soldier_.GetInaccuracy();
    gun_.ExpendRound(0);
    gun_.ExpendRound(0);
    EXPECT_FLOAT_EQ(soldier_.mReticuleKick, 8.0f) << "the gun file's Recoil of 4 per round";
    EXPECT_FLOAT_EQ(soldier_.GetInaccuracy(), before) << "the AI's inaccuracy of the controller is another matter";
}

// The combat AI of the test: aims every round of the soldiers it knows along mDirection,
// meant to miss.
class AimingAI : public IHumanAIShots {
public:
    bool GetShotDirection(const IVokSimController& soldier, const KQVector3&, const KQVector3& facing, KQVector3& out,
                          bool& hit) override {
        if (soldier.GetGameObjectID() != mKnows) return false;
        mFacings.push_back(facing);
        out = mDirection;
        hit = false;
        return true;
    }
    std::uint32_t mKnows = 0;
    KQVector3 mDirection{0.0f, 1.0f, 0.0f};
    std::vector<KQVector3> mFacings;
};

TEST_F(GunFiringTest, AnAIGunnersRoundsGoWhereItsAIAims) {
    AimingAI ai;
    IHumanAIShots* previous = IHumanAIShots::Set(&ai);
    soldier_.SetPosition(KQVector3(-1.5f, 0.0f, 0.0f));
    gun_.SetGunner(&soldier_);
    struct Case {
        std::uint32_t known;  // the soldier the AI aims for
        bool player;
        bool aimed;
    };
    const Case cases[] = {
        {kSoldierID, false, true},       // his AI aims
        {kSoldierID + 1, false, false},  // no AI of his: the gun's own spread, meant to hit
        {kSoldierID, true, false},       // a player's rounds spread whatever AI there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.known);
        ai.mKnows = c.known;
        ai.mFacings.clear();
        soldier_.mAI = !c.player;
        sent_.Clear();
        for (int i = 0; i < 10; ++i) Frame(100);  // well past the last round's interval
        gun_.StartFiring();
        Hold(4);
        gun_.StopFiring();
        const KQGameMessage* shot = sent_.Last(kMsgID_Gunshot);
        ASSERT_NE(shot, nullptr);
        const KQVector3 dir = shot->GetPayloadFloat3(3);
        EXPECT_EQ(shot->GetPayloadBool(5), !c.aimed);
        if (c.aimed) {
            EXPECT_TRUE(dir.IsEqual(ai.mDirection));
            ASSERT_FALSE(ai.mFacings.empty());
            EXPECT_TRUE(ai.mFacings.back().IsEqual(gun_.GetMuzzleDirection())) << "asked along the barrel";
        } else {
            EXPECT_GT(dir.x, 0.99f) << "about the barrel (+x) within the standing spread";
            EXPECT_TRUE(ai.mFacings.empty()) << "the AI aimed nothing";
        }
    }
    IHumanAIShots::Set(previous);
}

// The rules of the test: each use counted, by soldier and kind.
class CountingRules : public VokRulesStandIn {
public:
    void CountItemUse(const ISimHuman* soldier, std::uint8_t kind) override {
        mUses.push_back({soldier ? soldier->GetGameObjectID() : 0u, kind});
    }
    std::vector<std::pair<std::uint32_t, std::uint8_t>> mUses;
};

TEST_F(GunFiringTest, EachRoundOfAMannedGunCountsForItsGunner) {
    CountingRules rules;
    IKQSystemDirectory* previous = IKQSystemDirectory::Set(&rules);
    EXPECT_EQ(gun_.ExpendRound(0), 2) << "the loudest noise kind";
    EXPECT_TRUE(rules.mUses.empty()) << "nobody mans it";
    soldier_.SetPosition(KQVector3(-1.5f, 0.0f, 0.0f));
    gun_.SetGunner(&soldier_);
    gun_.ExpendRound(0);
    gun_.ExpendRound(0);
    IKQSystemDirectory::Set(previous);
    ASSERT_EQ(rules.mUses.size(), 2u);
    EXPECT_EQ(rules.mUses[0].first, kSoldierID);
    EXPECT_EQ(rules.mUses[0].second, IVokRulesMgr::kItemUse_Round);
}

}  // namespace
}  // namespace objects_test
