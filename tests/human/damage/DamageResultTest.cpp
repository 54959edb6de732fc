// What every console does with a resolved hit: wounds and their count, the announcements and
// effects, death, the incapacitated state, a script hit's direction, the campaign record, and
// the treatment of an incapacitated soldier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/campaign/PersistentActor.h"
#include "data/gametype/GameTypeFile.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/input/RecordingInputMgr.h"
#include "human/damage/DamageFixture.h"

namespace {

using human_test::DamageTest;

TEST_F(DamageTest, AnIncapacitatingResultBleedsWoundsAndPutsTheSoldierDown) {
    SimHuman& s = Troop(10, kAlly);
    s.GetCurrentState().SetFiringWeapon(true);
    s.SetPeekingLeft(true);
    Apply(s, 10, 0x42);
    Flush();
    EXPECT_TRUE(s.IsWoundedAt(10));
    EXPECT_EQ(s.GetWoundCount(), 1u);
    EXPECT_TRUE(s.WasLastHitInTorso());
    EXPECT_TRUE(s.IsIncapacitated());
    EXPECT_TRUE(s.IsWounded());
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_FALSE(s.GetCurrentState().IsPeekingLeft());
    EXPECT_EQ(recorder_.Count(kMsgID_BloodyHumanEffect), 1u);
    EXPECT_EQ(recorder_.Count(kMsgID_HumanWounded), 1u);
    EXPECT_EQ(recorder_.Count(kMsgID_HumanHeadShot), 0u);
    // The decoration goes out once in single player.
    EXPECT_EQ(recorder_.Count(kMsgID_AwardDecoration), 1u);
    Apply(s, 3, 0x02);
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_AwardDecoration), 1u);
    EXPECT_TRUE(s.WasLastHitInLeftLeg());
}

TEST_F(DamageTest, AHeadWoundIsAnnouncedWithEveryLaterHit) {
    SimHuman& s = Troop(10, kAlly);
    Apply(s, 3, 0x02);
    Apply(s, 16, 0x02);
    Apply(s, 5, 0x02);
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_HumanHeadShot), 2u);
    EXPECT_EQ(recorder_.Last(kMsgID_HumanHeadShot)->GetPayloadUInt(0), 10u);
}

TEST_F(DamageTest, ADeadSoldierCountsWoundsButIsAnnouncedOnce) {
    SimHuman& s = Troop(10, kAlly);
    Apply(s, 17, 0x03);
    Flush();
    EXPECT_TRUE(s.IsDead());
    EXPECT_EQ(recorder_.Count(kMsgID_HumanKilled), 1u);
    EXPECT_EQ(recorder_.Count(kMsgID_HumanHeadShot), 1u) << "announced while still alive";
    recorder_.Clear();
    for (int i = 0; i < 16; ++i) Apply(s, 17, i % 2 ? 0x03 : 0x02);
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_HumanKilled), 0u);
    EXPECT_EQ(recorder_.Count(kMsgID_HumanWounded), 0u);
    EXPECT_EQ(recorder_.Count(kMsgID_HumanHeadShot), 0u);
    EXPECT_EQ(s.GetWoundCount(), 17u);
    EXPECT_EQ(s.GetCurrentState().GetHitCount(), 15u) << "the state's count saturates";
}

TEST_F(DamageTest, BlastResultsThrowShrapnelOnlyAtTheFirstPushedLocation) {
    SimHuman& s = Troop(10, kAlly);
    Apply(s, 10, 0x04);
    Apply(s, 10, 0x24, KQVector3(0.0f, 0.0f, 0.0f));
    Apply(s, 10, 0x24);
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_ShrapnalHumanEffect), 1u);
    EXPECT_EQ(recorder_.Count(kMsgID_BloodyHumanEffect), 0u);
    EXPECT_FALSE(s.IsHitReactionPending());
}

TEST_F(DamageTest, AScriptHitReactsToTheSideItCameFrom) {
    const struct {
        KQVector3 facing;
        KQVector3 b;
        std::uint32_t side;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 1},   // the source lies behind
        {{-1, 0, 0}, {1, 0, 0}, 0},  // in front
        {{1, 0, 0}, {0, 1, 0}, 2},   // from -y: clockwise of +x
        {{1, 0, 0}, {0, -1, 0}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(SimHuman::HitDirectionOf(c.facing, c.b), c.side);
    SimHuman& s = Troop(10, kAlly);
    Apply(s, 9, 0x00);
    EXPECT_TRUE(s.IsHitReactionPending());
    EXPECT_EQ(s.GetHitDirection(), 1u);
}

TEST_F(DamageTest, TheCampaignRecordKeepsWoundsButThePelvisIsNotRestored) {
    PersistentActor record;
    SimHuman& s = Troop(10, kAlly);
    s.SetPersistentActor(&record);
    Apply(s, 0, 0x02);
    Apply(s, 12, 0x02);
    EXPECT_EQ(record.GetStatus(), 1);
    EXPECT_EQ(record.GetWoundCount(), 2);
    EXPECT_TRUE(record.IsWounded(0));
    Apply(s, 12, 0x03);
    Apply(s, 12, 0x02);
    EXPECT_EQ(record.GetStatus(), 3) << "a wound after death leaves the record killed";

    SimHuman& next = Troop(11, kAlly);
    next.SetPersistentActor(&record);
    next.RestorePersistentWounds();
    EXPECT_EQ(next.GetWoundCount(), 4u);
    EXPECT_FALSE(next.IsWoundedAt(0));
    EXPECT_TRUE(next.IsWoundedAt(12));
}

TEST_F(DamageTest, TreatmentPausesTheClockAndTheMasterHeals) {
    data_.mCombat.SetValue(CombatModelFile::kIncapacitationTimeBeforeDeath, 60.0f);
    SimHuman& patient = Troop(10, kAlly);
    SimHuman& medic = Troop(11, kAlly);
    EXPECT_EQ(patient.GetIncapacitationTimeLeft(), -1.0f);
    patient.Incapacitate();
    Apply(patient, 10, 0x42);
    EXPECT_TRUE(patient.IsIncapacitated());
    Tick();
    Tick();
    EXPECT_NEAR(patient.GetIncapacitationTimeLeft(), 59.8f, 1e-3f);
    medic.BeginTreatment(&patient);
    EXPECT_NEAR(patient.GetIncapacitatedTimeBeforeTreatment(), 0.2f, 1e-3f);
    EXPECT_EQ(patient.GetIncapacitationTimeLeft(), -1.0f);
    Tick();
    medic.BeginTreatment(&patient);
    EXPECT_NEAR(patient.GetIncapacitatedTimeBeforeTreatment(), 0.2f, 1e-3f) << "a stopped clock stays stopped";
    EXPECT_TRUE(medic.IsTreatingPatient());
    medic.FinishTreatment();
    EXPECT_FALSE(medic.IsTreatingPatient());
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_HumanHealed), 1u);
    const KQGameMessage* healed = recorder_.Last(kMsgID_HumanHealed);
    EXPECT_EQ(healed->GetPayloadUInt(0), 10u);
    EXPECT_EQ(healed->GetPayloadUInt(1), 11u);
    // The heal from another console that is not the master changes nothing.
    switches_.SetLocalSystemID(1);
    switches_.SetMaster(kSystemChannel_Sim, false);
    switches_.SetMasterSystemID(kSystemChannel_Sim, 0);
    KQGameMessage* forged = KQGameMessage::Create(kMsgID_HumanHealed);
    forged->AddPayload(static_cast<unsigned int>(10));
    forged->AddPayload(static_cast<unsigned int>(11));
    forged->SetSender(2);
    forged->SetIncoming();
    table_.Deliver(forged, 10);
    forged->Release();
    EXPECT_TRUE(patient.IsIncapacitated());
    patient.ResumeIncapacitationClock();
    EXPECT_GE(patient.GetIncapacitationStartTime(), 0.0f);
}

// The combat data with a game type selected.
class TypedGame : public human_test::DamageData {
public:
    GameTypeFile* GetCurrentGameType() override { return &mType; }
    GameTypeFile mType;
};

TEST_F(DamageTest, ADeadPlayerOfAGameTypeGetsTheDeadPlayerControls) {
    tavrin::test::RecordingInputMgr input;
    IVokInputMgr* previous = IVokInputMgr::Set(&input);
    {
        TypedGame typed;  // installed over the fixture's data while it lives
        typed.mCombat = data_.mCombat;
        SimHuman& player = Troop(10, kPlayer);
        player.SetPlayerControlled(2);
        Apply(player, 10, 0x03);
        Apply(player, 10, 0x03);
        EXPECT_EQ(input.mCalls, std::vector<std::string>{"dead 2 on"}) << "once, at the death";
        SimHuman& stray = Troop(11, kPlayer);
        Apply(stray, 10, 0x03);
        EXPECT_EQ(input.mCalls.size(), 1u) << "no controller: no port to switch";
        EXPECT_TRUE(asserts_.Fired("port >= 0 && port < kMaxSplitScreenViews"));
    }
    SimHuman& solo = Troop(12, kPlayer);
    solo.SetPlayerControlled(0);
    Apply(solo, 10, 0x03);
    EXPECT_EQ(input.mCalls.size(), 1u) << "no game type";
    IVokInputMgr::Set(previous);
}

}  // namespace
