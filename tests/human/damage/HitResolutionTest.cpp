// The master's hit resolution: who dies and who goes down, the bullet's power after the body,
// the rejection rules, the halved kill chance, blasts and their coefficient set, and the direct
// Kill and Incapacitate.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "human/damage/DamageFixture.h"
#include "state/records/VokGameInfo.h"

namespace {

using human_test::DamageTest;

TEST_F(DamageTest, LethalHitsIncapacitateOnlyThoseWhoMayGoDown) {
    const struct Case {
        const char* what;
        std::uint8_t control;
        std::uint32_t bone;
        bool multiplayer;
        int flags;
    } cases[] = {
        {"allied AI, chest", kAlly, 10, false, 0x42},
        {"allied AI, thigh", kAlly, 1, false, 0x42},
        {"allied AI, head", kAlly, 17, false, 0x03},
        {"allied AI, neck", kAlly, 16, false, 0x03},
        {"enemy AI, chest", kEnemy, 10, false, 0x03},
        {"local player, chest", kPlayer, 10, false, 0x03},
        {"allied AI in multiplayer", kAlly, 10, true, 0x03},
    };
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state_.SetGameState(kGameStatePhase_Action, c.multiplayer ? kGameStateMode_MultiplayerServer
                                                                  : kGameStateMode_SinglePlayer);
        SimHuman& victim = Troop(id++, c.control);
        SimHuman& shooter = Shooter();
        recorder_.Clear();
        EXPECT_EQ(Shoot(victim, shooter, c.bone), 0.0f) << "2500 stops in the body";
        EXPECT_EQ(LastFlags(), c.flags);
        EXPECT_EQ(victim.IsIncapacitated(), (c.flags & 0x40) != 0);
    }
    EXPECT_EQ(switches_.mHits, 7);
    EXPECT_EQ(switches_.mKills, 5);
    EXPECT_EQ(switches_.mHeadshots, 1);
}

TEST_F(DamageTest, AnIncapacitatedSoldierDiesOfTheNextLethalHitEvenAfterTreatment) {
    SimHuman& victim = Troop(10, kAlly);
    SimHuman& shooter = Shooter();
    Shoot(victim, shooter, 10);
    EXPECT_EQ(LastFlags(), 0x42);
    EXPECT_EQ(victim.GetIncapacitatedByID(), static_cast<std::int32_t>(shooter.GetGameObjectID()));
    EXPECT_GE(victim.GetIncapacitationStartTime(), 0.0f);
    // Healed by a medic, the soldier is back up but goes down only once a life.
    KQGameMessage* healed = KQGameMessage::Create(kMsgID_HumanHealed);
    healed->AddPayload(static_cast<unsigned int>(10));
    healed->AddPayload(static_cast<unsigned int>(11));
    table_.Deliver(healed, 10);
    healed->Release();
    EXPECT_FALSE(victim.IsIncapacitated());
    recorder_.Clear();
    Shoot(victim, shooter, 10);
    EXPECT_EQ(LastFlags(), 0x03);
}

TEST_F(DamageTest, KillEnergyDecidesWhatPassesThroughAndWhetherItCanKill) {
    SimHuman& victim = Troop(10, kEnemy);
    SimHuman& shooter = Shooter();
    SetGunEnergy(4000.0f);
    EXPECT_NEAR(Shoot(victim, shooter, 10), 0.7f, 1e-6f) << "the chest takes 0.3";
    EXPECT_NEAR(Shoot(victim, shooter, 3, 0.5f), 0.35f, 1e-6f) << "a leg 0.15 of what is left";
    SetGunEnergy(3000.0f);
    EXPECT_EQ(Shoot(victim, shooter, 10), 0.0f) << "only above 3000 passes through";
    // No energy: a wound that never kills.
    SetGunEnergy(0.0f);
    recorder_.Clear();
    EXPECT_EQ(Shoot(victim, shooter, 17), 0.0f);
    EXPECT_EQ(LastFlags(), 0x02);
    SetGunEnergy(-5.0f);
    recorder_.Clear();
    Shoot(victim, shooter, 17);
    EXPECT_EQ(LastFlags(), 0x02);
}

TEST_F(DamageTest, RejectedGunshotsStopTheBulletAndSendNothing) {
    using R = IVokRulesMgr;
    struct Case {
        const char* what;
        std::function<void(SimHuman& victim, SimHuman*& shooter)> arrange;
    };
    const Case cases[] = {
        {"an AI teammate's bullet",
         [&](SimHuman&, SimHuman*& shooter) { shooter = &Shooter(kAlly, true); }},
        {"a victim that is not vulnerable", [&](SimHuman& v, SimHuman*&) { v.SetVulnerable(false); }},
        {"a shooter that is not potent", [&](SimHuman&, SimHuman*& shooter) { shooter->SetPotent(false); }},
        {"no human damage", [&](SimHuman&, SimHuman*&) { switches_.mToggles[R::kToggle_NoHumanDamage] = 1; }},
        {"everyone superman", [&](SimHuman&, SimHuman*&) { switches_.mToggles[R::kToggle_AllSuperman] = 1; }},
        {"a superman local player",
         [&](SimHuman& v, SimHuman*&) {
             v.SetControlFlags(kPlayer);
             switches_.mToggles[R::kToggle_Superman] = 1;
         }},
        {"team superman on an ally", [&](SimHuman&, SimHuman*&) { switches_.mToggles[R::kToggle_TeamSuperman] = 1; }},
        {"player damage only, an AI shooter",
         [&](SimHuman& v, SimHuman*& shooter) {
             v.SetPlayerDamageOnly(true);
             shooter = &Shooter(kEnemy);
         }},
    };
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHuman& victim = Troop(id++, kAlly);
        SimHuman* shooter = &Shooter();
        c.arrange(victim, shooter);
        recorder_.Clear();
        EXPECT_EQ(Shoot(victim, *shooter, 10), 0.0f);
        EXPECT_EQ(LastFlags(), -1);
        for (auto& t : switches_.mToggles) t = 0;
    }
    // A location word naming no bone of the skeleton.
    SimHuman& victim = Troop(id++, kAlly);
    SetGunEnergy(4000.0f);
    EXPECT_EQ(Shoot(victim, Shooter(), 40), 0.0f);
    EXPECT_EQ(LastFlags(), -1);
    EXPECT_EQ(switches_.mHits, 0);
}

TEST_F(DamageTest, TheGameOptionHalvesTheKillChance) {
    // 1 - 500 / 2500 = 0.8, halved to 0.4.
    SetFactor(500.0f);
    VokGameInfo game;
    game.SetFlag(kGameInfoFlag_Arcade, true);
    state_.mGameDescription = &game;
    SimHuman& victim = Troop(10, kEnemy);
    SimHuman& shooter = Shooter();
    constexpr int kShots = 2000;
    for (int i = 0; i < kShots; ++i) Shoot(victim, shooter, 10);
    state_.mGameDescription = nullptr;
    const double share = static_cast<double>(switches_.mKills) / kShots;
    EXPECT_NEAR(share, 0.4, 0.05);
}

TEST_F(DamageTest, BlastsTakeTheirSetAndRules) {
    ExplosionData blast;  // not directional: set 0 alone
    blast.EditCoefficients(0)->mV0 = 100.0f;
    blast.EditCoefficients(0)->mK1 = 30.0f;  // energy 3000 at any distance
    const auto explode = [&](SimHuman& victim, VokSimController* source, std::uint32_t bone, bool first = true) {
        std::uint32_t location = 0;
        SimHuman::SetBoneIndex(bone, location);
        victim.ApplyExplosion(source, &blast, location, false, true, true, true, nullptr, 2.0f,
                              KQVector3(3.0f, 0.0f, 0.0f), KQVector3(-1.0f, 0.0f, 0.0f), first);
    };
    // The simulation manager's (1, 1, 1) reads set 0 of a record that has no other.
    SimHuman& ally = Troop(10, kAlly);
    explode(ally, &Shooter(), 17);
    EXPECT_EQ(LastFlags(), 0x64) << "a blast may put a soldier down whatever the bone";
    const KQGameMessage* msg = recorder_.Last(kMsgID_HumanDamaged);
    EXPECT_NEAR(msg->GetPayloadFloat(6), 3.0f, 1e-4f);
    EXPECT_TRUE(msg->GetPayloadFloat3(4).IsEqual(KQVector3(1.0f, 0.0f, 0.0f)));

    // An AI teammate's grenade does nothing; a local player's hurts.
    SimHuman& friendOfAI = Troop(11, kAlly);
    recorder_.Clear();
    explode(friendOfAI, &Shooter(kAlly, true), 10);
    EXPECT_EQ(LastFlags(), -1);
    explode(friendOfAI, &Shooter(kPlayer, true), 10);
    EXPECT_EQ(LastFlags(), 0x64);

    // Out of the combat model's bones, or no energy: nothing.
    SimHuman& enemy = Troop(12, kEnemy);
    recorder_.Clear();
    explode(enemy, nullptr, 23);
    EXPECT_EQ(LastFlags(), -1);
    blast.EditCoefficients(0)->mK1 = 0.0f;
    explode(enemy, nullptr, 10);
    EXPECT_EQ(LastFlags(), -1);
    blast.EditCoefficients(0)->mK1 = 30.0f;

    // An enemy dies outright; a second lethal blast on the corpse is credited no more.
    explode(enemy, &Shooter(), 10, false);
    EXPECT_EQ(LastFlags(), 0x05);
    EXPECT_EQ(enemy.GetExplosionDeathKind(), 1u) << "facing +x, thrown towards +x";
    const int kills = switches_.mKills;
    enemy.GetCurrentState().SetDead();
    recorder_.Clear();
    explode(enemy, &Shooter(), 10);
    EXPECT_EQ(LastFlags(), 0x25);
    EXPECT_EQ(switches_.mKills, kills);
    EXPECT_EQ(recorder_.Count(kMsgID_AvatarKill), 0u);
}

// A blast that reaches a soldier (forced: every location, no ray) lands on his three blast
// points: the head first, then a bone of the trunk and arms, then one of the legs (the right
// thigh for two of the eight draws, never the left).
TEST_F(DamageTest, ABlastReachesTheHeadATrunkBoneAndALegBone) {
    ExplosionData blast;
    blast.EditCoefficients(0)->mV0 = 100.0f;
    blast.EditCoefficients(0)->mK1 = 30.0f;
    SimHuman& enemy = Troop(30, kEnemy);
    ASSERT_EQ(enemy.GetNumberOfExplosionDamageLocations(), 3u);
    const std::set<std::uint32_t> trunk = {10, 12, 13, 22, 19, 20, 15};
    const std::set<std::uint32_t> legs = {6, 7, 8, 2, 3, 4, 5};
    SimHuman& shooter = Shooter();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        recorder_.Clear();
        enemy.ApplyExplosionToLocations(&shooter, true, nullptr, KQVector3(1.0f, 0.0f, 0.0f), &blast, round);
        Flush();
        std::vector<std::uint32_t> bones;
        std::vector<bool> first;
        for (const KQGameMessage* msg : recorder_.All()) {
            if (msg->GetMessageID() != kMsgID_HumanDamaged) continue;
            bones.push_back(msg->GetPayloadUChar(1));
            first.push_back((msg->GetPayloadUChar(2) & SimHuman::kDamage_FirstLocation) != 0);
        }
        ASSERT_EQ(bones.size(), 3u);
        EXPECT_EQ(bones[0], SimHuman::kHeadBoneType);
        EXPECT_TRUE(trunk.count(bones[1])) << bones[1];
        EXPECT_TRUE(legs.count(bones[2])) << bones[2];
        EXPECT_EQ(first, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(enemy.GetLastExplosionSerial(), round);
    }
}

// One grenade lands on all three blast points of a soldier before his death is applied: the
// first lethal one kills him, the others find him dead, and he is credited as one kill.
TEST_F(DamageTest, ABlastOnThreePointsCreditsOneKill) {
    ExplosionData blast;
    blast.EditCoefficients(0)->mV0 = 100.0f;
    blast.EditCoefficients(0)->mK1 = 30.0f;
    SimHuman& shooter = Shooter();
    for (std::uint32_t id : {31u, 32u}) {
        SimHuman& enemy = Troop(id, kEnemy);
        const int kills = switches_.mKills, hits = switches_.mHits;
        recorder_.Clear();
        enemy.ApplyExplosionToLocations(&shooter, true, nullptr, KQVector3(1.0f, 0.0f, 0.0f), &blast, 0);
        EXPECT_EQ(switches_.mKills - kills, 1) << id;
        EXPECT_EQ(switches_.mHits - hits, 1) << id;
        EXPECT_EQ(recorder_.Count(kMsgID_AvatarKill), 1u) << "a player's kill, announced once";
        Flush();
    }
}

TEST_F(DamageTest, ExplosionDeathKindsAndCoefficientSets) {
    const KQVector3 x(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(SimHuman::ExplosionDeathKind(x, KQVector3(0.0f, 0.0f, -1.0f), false), 1u) << "no horizontal push";
    EXPECT_EQ(SimHuman::ExplosionDeathKind(x, KQVector3(-1.0f, 0.0f, 0.0f), true), 1u);
    EXPECT_EQ(SimHuman::ExplosionDeathKind(x, KQVector3(1.0f, 0.0f, 0.0f), true), 2u);
    EXPECT_EQ(SimHuman::ExplosionDeathKind(x, KQVector3(1.0f, 0.0f, 0.0f), false), 0u);
    ExplosionData plain;
    ExplosionData shaped;
    shaped.SetDirectional(true);
    EXPECT_EQ(SimHuman::ExplosionCoefficientSet(plain, true, true, true), 0u);
    EXPECT_EQ(SimHuman::ExplosionCoefficientSet(shaped, false, false, true), 0u);
    EXPECT_EQ(SimHuman::ExplosionCoefficientSet(shaped, true, true, true), 2u);
    EXPECT_EQ(SimHuman::ExplosionCoefficientSet(shaped, true, false, true), 3u);
    EXPECT_EQ(SimHuman::ExplosionCoefficientSet(shaped, true, false, false), 1u);
}

TEST_F(DamageTest, KillAndIncapacitateOnTheMasterOnly) {
    SimHuman& s = Troop(10, kAlly);
    switches_.mToggles[IVokRulesMgr::kToggle_TeamSuperman] = 1;
    s.Kill();
    EXPECT_EQ(LastFlags(), 0x03) << "the direct kill passes every rule";
    EXPECT_EQ(recorder_.Last(kMsgID_HumanDamaged)->GetPayloadUChar(1), 17);
    recorder_.Clear();
    s.Incapacitate();
    EXPECT_EQ(LastFlags(), 0x42);
    EXPECT_EQ(recorder_.Last(kMsgID_HumanDamaged)->GetPayloadUChar(1), 10);
    EXPECT_EQ(recorder_.IDs().back(), kMsgID_HumanIncapacitated);
    EXPECT_TRUE(s.WasIncapacitated());
    EXPECT_EQ(s.GetIncapacitatedByID(), -1);

    switches_.SetMaster(kSystemChannel_Sim, false);
    recorder_.Clear();
    s.Kill();
    s.Incapacitate();
    Flush();
    EXPECT_TRUE(recorder_.IDs().empty());
    EXPECT_TRUE(asserts_.Fired("IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim)"));
}

TEST_F(DamageTest, AKillIsAnnouncedUnlessAIKilledAI) {
    const struct {
        const char* what;
        std::uint8_t victim;
        std::uint8_t shooter;
        std::size_t announced;
    } cases[] = {
        {"AI by AI", kEnemy, kAlly, 0},
        {"AI by a player", kEnemy, kPlayer, 1},
        {"a player by AI", kPlayer, kEnemy, 1},
    };
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHuman& victim = Troop(id++, c.victim);
        SimHuman& shooter = Shooter(c.shooter);
        recorder_.Clear();
        Shoot(victim, shooter, 17);
        Flush();
        EXPECT_EQ(recorder_.Count(kMsgID_AvatarKill), c.announced);
        EXPECT_EQ(victim.GetKillerID(), static_cast<std::int32_t>(shooter.GetGameObjectID()));
        if (c.announced) {
            EXPECT_EQ(recorder_.Last(kMsgID_AvatarKill)->GetPayloadUInt(1), shooter.GetGameObjectID());
        }
    }
}

}  // namespace
