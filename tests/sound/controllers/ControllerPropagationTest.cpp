// The sound manager's frame asks the world how each positioned sound of its controllers
// reaches the nearest local player: a firing weapon at its muzzle and a running engine above
// its vehicle; silent weapons and a wreck's engine ask nothing, and without a world nothing
// is asked.
#include <gtest/gtest.h>

#include <vector>

#include "sound/ISoundPropagation.h"
#include "sound/SoundPropagation.h"
#include "sound/controllers/SimGunAudioController.h"
#include "sound/controllers/SimVehicleAudioController.h"

namespace {

// A world that culls every sound beyond x = 100 and notes where it was asked.
class NotingWorld : public ISoundPropagation {
public:
    void UpdateSoundPropagation(SoundPropagationParms& parms) const override {
        mAsked.push_back(parms.mPosition);
        mFlags.push_back(parms.mFlags);
        parms.mCulled = parms.mPosition.x > 100.0f ? 1 : 0;
        parms.mAttenuation = -100;
    }
    mutable std::vector<KQVector3> mAsked;
    mutable std::vector<std::uint32_t> mFlags;
};

TEST(ControllerPropagation, FiringWeaponsAndRunningEnginesAreTold) {
    NotingWorld world;
    SimGunAudioController gun;
    gun.UpdatePropagation(world);
    EXPECT_TRUE(world.mAsked.empty()) << "a silent gun";
    gun.StartFiring(nullptr, KQVector3(150.0f, 0.0f, 1.0f), false, 0);
    gun.UpdatePropagation(world);
    ASSERT_EQ(world.mAsked.size(), 1u);
    EXPECT_FLOAT_EQ(world.mAsked[0].x, 150.0f);
    EXPECT_EQ(world.mFlags[0], static_cast<std::uint32_t>(SoundPropagationParms::kFlag_Full));
    EXPECT_EQ(gun.GetWeapon().GetPropagation().mCulled, 1);
    EXPECT_EQ(gun.GetWeapon().GetPropagation().mAttenuation, -100);

    world.mAsked.clear();
    SimTrVehicleAudioController tank;
    tank.UpdatePropagation(world);
    EXPECT_TRUE(world.mAsked.empty()) << "no engine update yet";
    tank.UpdateEngineSound(KQVector3(5.0f, 6.0f, 0.0f), KQVector3(4.0f, 6.0f, 0.5f), KQVector3(), 0.5f);
    tank.StartFiring(nullptr, KQVector3(7.0f, 0.0f, 0.0f), false, 1);
    tank.UpdatePropagation(world);
    ASSERT_EQ(world.mAsked.size(), 2u);
    EXPECT_FLOAT_EQ(world.mAsked[0].z, 1.0f) << "the engine above the vehicle";
    EXPECT_FLOAT_EQ(world.mAsked[1].x, 7.0f);
    EXPECT_EQ(tank.GetEnginePropagation().mCulled, 0);

    world.mAsked.clear();
    tank.PlayDestroyedSounds();
    tank.UpdatePropagation(world);
    EXPECT_TRUE(world.mAsked.empty()) << "a wreck is silent";
}

}  // namespace
