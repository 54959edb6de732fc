// The soldier's audio controller on the soldier's own paths: attached at initialisation and
// released with the body, told of his death with the teammate flag and the attacker, of each
// burst of the firearm in hand, and handed his sound record every frame.
#include <gtest/gtest.h>

#include "data/equipment/GunFile.h"
#include "human/damage/DamageFixture.h"
#include "scene/node/KQNode.h"
#include "sound/SoundMgrScope.h"
#include "sound/controllers/SimHumanAudioController.h"

namespace {

using human_test::DamageTest;
using simulation_test::FakeItem;

class SoldierAudioTest : public DamageTest {
protected:
    static const SimHumanAudioController* Audio(const SimHuman& s) {
        return dynamic_cast<const SimHumanAudioController*>(s.GetAudioController());
    }

    sound_test::SoundMgrScope sound_;
};

TEST_F(SoldierAudioTest, TheControllerComesWithInitialisationAndGoesWithTheBody) {
    SimHuman& s = Troop(10, kEnemy);
    const SimHumanAudioController* audio = Audio(s);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetAttachedObject(), static_cast<IVokSimController*>(static_cast<VokSimController*>(&s)));
    // A second attach keeps the one it has.
    s.AttachAudioController();
    EXPECT_EQ(sound_.Controllers().GetCount(KQAudioController::kKind_SimHuman), 1u);

    s.UpdateAudioController();
    EXPECT_EQ(audio->GetRecordCount(), 1u);
    EXPECT_FALSE(audio->GetLastRecord().dead);

    s.ReleaseAttachments();
    EXPECT_EQ(s.GetAudioController(), nullptr);
    EXPECT_EQ(sound_.Controllers().GetCount(), 0u);
    // Without a controller the voice answers silence.
    EXPECT_FALSE(s.IsVoicePlaying());
    EXPECT_FALSE(s.IsVoiceCueReady());
    EXPECT_FLOAT_EQ(s.GetVoiceLevel(), 0.0f);
}

TEST_F(SoldierAudioTest, ADeathIsHeardWithTheTeammateFlagAndTheAttacker) {
    const struct {
        const char* what;
        std::uint8_t victim;
        std::uint8_t shooter;
        bool teammate;
    } cases[] = {
        {"AI by a player", kEnemy, kPlayer, false},
        {"a player by AI", kPlayer, kEnemy, false},
        {"AI by a player of its own side", kEnemy, kPlayer, true},
    };
    std::uint32_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimHuman& victim = Troop(id++, c.victim);
        SimHuman& shooter = Shooter(c.shooter, c.teammate);
        Shoot(victim, shooter, 17);
        const SimHumanAudioController* audio = Audio(victim);
        ASSERT_NE(audio, nullptr);
        EXPECT_TRUE(audio->IsKilled());
        EXPECT_EQ(audio->IsKilledByTeammate(), c.teammate);
        EXPECT_EQ(audio->GetKillerID(), static_cast<std::int32_t>(shooter.GetGameObjectID()));
        EXPECT_FALSE(Audio(shooter)->IsKilled());
        // The dead man's frame says only that he is dead.
        victim.GetCurrentState().SetDead();
        victim.UpdateAudioController();
        EXPECT_TRUE(audio->GetLastRecord().dead);
    }
}

TEST_F(SoldierAudioTest, ABurstOfTheFirearmInHandStartsAndStopsItsFiringSound) {
    SelectiveOption automatic;
    automatic.mRateOfFire = 600;
    automatic.mIsFullAuto = true;
    auto* rifle = new FakeItem(FakeItem::kFirearm, 0);
    rifle->mOption = &automatic;
    rifle->mRounds = 30;
    SimHuman& s = Troop(30, kPlayer);
    s.GetInventory()->SetItem(0, rifle);
    rifle->Release();
    KQNode weapon;
    s.SetItemNode(0, &weapon);
    s.SelectItem(0);
    const AudioControllerWeapon& sound = Audio(s)->GetWeapon();

    s.OnFirearmUsePressed();
    ASSERT_TRUE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_TRUE(sound.IsFiring());
    EXPECT_EQ(sound.GetOption(), &automatic);
    EXPECT_EQ(sound.GetItem(), 0u);

    s.OnFirearmUseReleased();
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_FALSE(sound.IsFiring());
    EXPECT_EQ(sound.GetStopCount(), 1u);

    // Without its weapon model the soldier starts no sound.
    s.SetItemNode(0, nullptr);
    s.SelectItem(0);
    s.StartedShooting();
    EXPECT_FALSE(sound.IsFiring());
    s.ReleaseAttachments();
}

}  // namespace
