// The mounted gun's audio controller on the gun's own paths: attached with its models, its
// firing sounds started with the first fire mode at the muzzle and stopped with the burst, on
// the owner and on a copy another console owns, and released with the gun.
#include "objects/guns/GunFixture.h"
#include "sound/SoundMgrScope.h"
#include "sound/controllers/SimGunAudioController.h"

namespace objects_test {
namespace {

class GunAudioTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        Run(5000);
    }
    const SimGunAudioController* Audio(const SimGun& gun) const {
        return dynamic_cast<const SimGunAudioController*>(gun.GetAudioController());
    }

    sound_test::SoundMgrScope sound_;
};

TEST_F(GunAudioTest, ABurstStartsAndStopsTheGunsFiringSoundsAtItsMuzzle) {
    {
        TestGun gun;
        Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
        const SimGunAudioController* audio = Audio(gun);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->GetAttachedObject(), static_cast<IVokSimController*>(static_cast<VokSimController*>(&gun)));
        EXPECT_EQ(sound_.Controllers().GetCount(KQAudioController::kKind_SimGun), 1u);

        Frame(33);
        gun.StartFiring();
        ASSERT_TRUE(gun.IsFiring());
        const AudioControllerWeapon& weapon = audio->GetWeapon();
        EXPECT_TRUE(weapon.IsFiring());
        EXPECT_EQ(weapon.GetOption(), &data_.mOrdinary.GetSelectiveOption(0));
        EXPECT_FALSE(weapon.IsLocalPlayer()) << "no gunner";
        // The muzzle flash point 1 m along the barrel of a gun 0.5 m up.
        EXPECT_NEAR(weapon.GetPosition().x, 1.0f, 1e-4f);
        EXPECT_NEAR(weapon.GetPosition().z, 0.5f, 1e-4f);

        gun.StopFiring();
        EXPECT_FALSE(weapon.IsFiring());
        EXPECT_EQ(weapon.GetStartCount(), 1u);
        EXPECT_EQ(weapon.GetStopCount(), 1u);
        gun.UnregisterMessageHandlers();
        objects_.mObjects.erase(kGunID);
    }
    EXPECT_EQ(sound_.Controllers().GetCount(), 0u) << "the gun gave its controller back";
}

TEST_F(GunAudioTest, ACopyOwnedElsewhereSoundsTheBurstItIsToldOf) {
    TestGun gun;
    Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    gun.SetOwner(2);
    gun.StartedShooting();
    EXPECT_TRUE(gun.IsFiring());
    EXPECT_TRUE(Audio(gun)->GetWeapon().IsFiring());
    gun.StoppedShooting();
    EXPECT_FALSE(gun.IsFiring());
    EXPECT_FALSE(Audio(gun)->GetWeapon().IsFiring());
    gun.UnregisterMessageHandlers();
    objects_.mObjects.erase(kGunID);
}

}  // namespace
}  // namespace objects_test
