// The gunshot hit controller: the impact by surface and calibre and the ricochet's odds, the
// whiz that comes first, the held impact and ricochet let go on their times, a pause that
// holds every timer, and the manager that runs it while objects update and takes it back
// once it is done.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/math/KQRandom.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "sound/SimulationStandIn.h"
#include "sound/SoundWorld.h"
#include "sound/controllers/GunshotHitController.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "sound/emitters/Emitter.h"
#include "support/AssertRecorder.h"

namespace {

using Impact = GunshotHitController::Impact;

TEST(GunshotHitTables, TheImpactAndTheRicochetModifierFollowTheSurface) {
    // One row of the impact table: the surface and its class go in, and the sound id has to fall
    // within first to last, both inclusive. The modifier is a fixed value per row and is compared
    // exactly.
    struct Case {
        std::int32_t surface;
        std::int32_t surfaceClass;
        bool heavy;
        std::int32_t first;
        std::int32_t last;
        float mod;
    } const cases[] = {
        {108, 3, false, 203, 205, -1.0f},  // nothing near: never a ricochet
        {58, 0, false, 281, 287, -0.5f},   {12, 1, false, 239, 245, 0.0f},
        {30, 2, false, 223, 228, -1.0f},   {30, 9, false, 223, 228, -1.0f},
        {1, 3, false, 269, 271, 0.2f},     {93, 3, false, 315, 319, 0.2f},
        {40, 3, false, 297, 303, 0.2f},    {47, 4, false, 256, 261, 0.1f},
        {44, 4, false, 262, 268, -0.15f},  {77, 5, false, 212, 219, 0.1f},
        {80, 5, false, 304, 314, 0.2f},    {60, 6, false, 251, 255, -0.4f},
        {61, 8, false, 320, 324, -0.6f},   {106, 10, false, 246, 250, 0.0f},
        {108, 0, true, 203, 205, -1.0f},   {12, 7, true, 489, 491, -1.0f},
        {1, 3, true, 495, 497, 0.2f},      {44, 4, true, 492, 494, -0.15f},
        {77, 6, true, 483, 485, 0.1f},     {50, 8, true, 486, 488, 0.1f},
    };
    KQRandom random;
    random.Seed(7);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 20; ++draw) {
            // The sound is drawn at random from its range, so each row is tried twenty times. The
            // heavy flag selects the other function; surface 77, for instance, gives 212 to 219
            // from the standard table and 483 to 485 from the heavy one.
            const Impact impact = c.heavy ? GunshotHitController::ChooseHeavyImpact(c.surface, c.surfaceClass, random)
                                          : GunshotHitController::ChooseStandardImpact(c.surface, c.surfaceClass, random);
            EXPECT_GE(impact.mSoundID, c.first) << c.surface << " class " << c.surfaceClass;
            EXPECT_LE(impact.mSoundID, c.last) << c.surface << " class " << c.surfaceClass;
            EXPECT_FLOAT_EQ(impact.mRicochetMod, c.mod) << c.surface << " class " << c.surfaceClass;
        }
    }
    // A class no row yields gives no sound.
    tavrin::test::AssertRecorder asserts;
    // Class 10 did yield a sound for surface 106 above, but not for surface 20, so the class alone
    // does not decide. Each of the two misses asserts once and returns -1.
    EXPECT_EQ(GunshotHitController::ChooseStandardImpact(20, 10, random).mSoundID, -1);
    EXPECT_EQ(GunshotHitController::ChooseStandardImpact(20, 12, random).mSoundID, -1);
    EXPECT_EQ(asserts.Count(), 2u);
    // The odds by incidence in radians, the second bound at 0.35.
    EXPECT_FLOAT_EQ(GunshotHitController::RicochetChance(0.15f), 0.8f);
    // The upper bound belongs to its own step: 0.35 still gives 0.65, and 0.36 already falls to
    // 0.5. The steeper the hit, the smaller the chance.
    EXPECT_FLOAT_EQ(GunshotHitController::RicochetChance(0.35f), 0.65f);
    EXPECT_FLOAT_EQ(GunshotHitController::RicochetChance(0.36f), 0.5f);
    EXPECT_FLOAT_EQ(GunshotHitController::RicochetChance(0.75f), 0.3f);
    EXPECT_FLOAT_EQ(GunshotHitController::RicochetChance(1.4f), 0.15f);
}

TEST(GunshotHitTables, TheGenericGroundHitsAsTheSurfaceItStandsFor) {
    // This has to come before Create, because ImpactSurface is static and finds the surface table
    // by itself. Without a table it has nothing to translate the generic ground with.
    EXPECT_EQ(GunshotHitController::ImpactSurface(GunshotHitController::kGenericGround),
              GunshotHitController::kGenericGround)
        << "no surface table: the id itself";
    VokSurfacePropertiesMgr* surfaces = VokSurfacePropertiesMgr::Create();
    ASSERT_NE(surfaces, nullptr);
    KQRandom random;
    random.Seed(5);
    for (int frame = 0; frame < 20; ++frame) {
        surfaces->UpdateMixedRubble(random);
        EXPECT_EQ(GunshotHitController::ImpactSurface(GunshotHitController::kGenericGround),
                  surfaces->GetMixedRubblePick());
        EXPECT_NE(surfaces->GetMixedRubblePick(), GunshotHitController::kGenericGround);
    }
    // An ordinary surface passes through unchanged even while the table exists.
    EXPECT_EQ(GunshotHitController::ImpactSurface(40), 40);
    // The table outlives the test unless destroyed, and the first expectation above relies on
    // there being none.
    VokSurfacePropertiesMgr::Destroy();
}

// The controllers come from the manager's pool and go back to it once done, so the tests follow
// both the controller's own timers and the manager's count of bullet hits.
class GunshotHit : public sound_test::SoundWorld {
protected:
    void SetUp() override {
        SoundWorld::SetUp();
        // The game clock runs: the controllers' frames take its time.
        mClock->Unsuspend();
        Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    }
    GunshotHitController* Start(std::int32_t surface, float angle, bool whiz) {
        GunshotHitController* hit = mSound->GetAudioControllerMgr().CreateGunshotHitController();
        // The ASSERT macros need a void function, so the null check is made by hand here and each
        // caller asserts on the result again before using it.
        EXPECT_NE(hit, nullptr);
        if (hit) {
            EXPECT_TRUE(hit->Start(KQVector3(5.0f, 0.0f, 0.0f), surface, angle, 400.0f, false, whiz));
        }
        return hit;
    }
    sound_test::SimulationStandIn mSim;
};

TEST_F(GunshotHit, NothingNearNeverRicochetsAndTheControllerEndsWithItsSound) {
    // Whether a ricochet plays is a matter of chance, so one quiet shot would prove little. All
    // twelve are left running so that the manager has several to take back at once.
    for (int shot = 0; shot < 12; ++shot) {
        GunshotHitController* hit = Start(GunshotHitController::kNoSurface, 0.0f, false);
        ASSERT_NE(hit, nullptr);
        ASSERT_NE(hit->GetEmitter(GunshotHitController::kImpact), nullptr);
        const std::int32_t sid = hit->GetEmitter(GunshotHitController::kImpact)->GetSoundID();
        EXPECT_GE(sid, 203);
        EXPECT_LE(sid, 205);
        EXPECT_EQ(hit->GetEmitter(GunshotHitController::kRicochet), nullptr);
        EXPECT_EQ(hit->GetEmitter(GunshotHitController::kWhiz), nullptr);
        EXPECT_NE(hit->GetTarget(), nullptr);
    }
    // Each ends once its impact has played, and goes back to its pool.
    for (int frame = 0; frame < 120 && mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit);
         ++frame)
        Frame(16);
    EXPECT_EQ(mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit), 0u);
}

TEST_F(GunshotHit, TheWhizComesFirstAndARicochetNeverBeforeItsImpact) {
    for (int shot = 0; shot < 30; ++shot) {
        GunshotHitController* hit = Start(GunshotHitController::kNoSurface + 0, 0.0f, true);
        ASSERT_NE(hit, nullptr);
        const Emitter* whiz = hit->GetEmitter(GunshotHitController::kWhiz);
        ASSERT_NE(whiz, nullptr);
        EXPECT_GE(whiz->GetSoundID(), 349);
        EXPECT_LE(whiz->GetSoundID(), 355);
        EXPECT_FALSE(whiz->IsHeld()) << "the whiz plays at once";
        EXPECT_GE(hit->GetFadeTime(GunshotHitController::kWhiz), 0.18f);
        EXPECT_LE(hit->GetFadeTime(GunshotHitController::kWhiz), 0.22f);
        // With a whiz, the impact is created at once but held until its start time, between 0.1
        // and 0.2 s. Without one there is nothing to wait for.
        EXPECT_GE(hit->GetStartTime(GunshotHitController::kImpact), 0.1f);
        EXPECT_LE(hit->GetStartTime(GunshotHitController::kImpact), 0.2f);
        EXPECT_TRUE(hit->GetEmitter(GunshotHitController::kImpact)->IsHeld());
        hit->StopAll();
    }
    // A surface that ricochets often (hard, grazing) shows the ricochet's start after the impact.
    int ricochets = 0;
    // Surface 40 has a ricochet modifier of 0.2 and the angle is a grazing one, so ricochets are
    // likely. Alternating the whiz covers both a delayed impact and an immediate one.
    for (int shot = 0; shot < 40; ++shot) {
        GunshotHitController* hit = Start(40, 0.1f, shot % 2 == 0);
        ASSERT_NE(hit, nullptr);
        if (const Emitter* ricochet = hit->GetEmitter(GunshotHitController::kRicochet)) {
            ++ricochets;
            EXPECT_GE(ricochet->GetSoundID(), 325);
            EXPECT_LE(ricochet->GetSoundID(), 348);
            // An impact that is not waiting can have a negative start time, and it counts as
            // starting at 0.
            const float impactStart = std::max(0.0f, hit->GetStartTime(GunshotHitController::kImpact));
            const float duration = mSound->GetSoundDuration(hit->GetEmitter(GunshotHitController::kImpact)->GetSoundID());
            // The ricochet waits for at least a tenth of the impact's length. With an impact at
            // 0.15 s that lasts 0.5 s, it may start no earlier than 0.20 s. The small term absorbs
            // float rounding.
            EXPECT_GE(hit->GetStartTime(GunshotHitController::kRicochet), impactStart + 0.1f * duration - 1e-5f);
        }
        hit->StopAll();
    }
    // Without this, the loop would pass even if not one of the forty shots had ricocheted.
    EXPECT_GT(ricochets, 0);
}

TEST_F(GunshotHit, APauseHoldsTheTimersAndTheHeldImpactStartsOnItsTime) {
    GunshotHitController* hit = Start(GunshotHitController::kNoSurface, 0.0f, true);
    ASSERT_NE(hit, nullptr);
    // Read now, because the controller sets this time to -1 once the impact has been let go.
    const float impactAt = hit->GetStartTime(GunshotHitController::kImpact);
    mSound->GetAudioControllerMgr().SetPaused(true);
    EXPECT_TRUE(hit->IsPaused());
    // Thirty frames are 0.48 s, well beyond the latest impact start of 0.2 s, so a timer that
    // ignored the pause would have released the sound by now.
    for (int frame = 0; frame < 30; ++frame) Frame(16);
    EXPECT_FLOAT_EQ(hit->GetElapsed(), 0.0f) << "paused: no time passes";
    EXPECT_TRUE(hit->GetEmitter(GunshotHitController::kImpact)->IsHeld());
    mSound->GetAudioControllerMgr().SetPaused(false);
    // Stops one frame short of the start. With an impact at 0.15 s it runs nine frames to 0.144 s,
    // since the next would reach 0.160 s. The impact is therefore still held here, and the two
    // frames below carry it past its time.
    for (int frame = 0; frame < 30 && hit->GetElapsed() + 0.016f < impactAt; ++frame) Frame(16);
    ASSERT_GT(hit->GetElapsed(), 0.0f);
    EXPECT_TRUE(hit->GetEmitter(GunshotHitController::kImpact)->IsHeld());
    Frame(16);
    Frame(16);
    EXPECT_FALSE(hit->GetEmitter(GunshotHitController::kImpact)->IsHeld()) << "let go at " << impactAt;
    EXPECT_FLOAT_EQ(hit->GetStartTime(GunshotHitController::kImpact), -1.0f);
}

TEST_F(GunshotHit, NotUpdatedOrRecycledWhileObjectsDoNotUpdate) {
    GunshotHitController* hit = Start(GunshotHitController::kNoSurface, 0.0f, false);
    ASSERT_NE(hit, nullptr);
    // While objects are not updating, the manager neither advances the controller nor takes it
    // back. After 60 frames, or 0.96 s, its elapsed time is still 0; once updating resumes it ends
    // as usual.
    mSim.mUpdating = false;
    for (int frame = 0; frame < 60; ++frame) Frame(16);
    EXPECT_FLOAT_EQ(hit->GetElapsed(), 0.0f);
    EXPECT_EQ(mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit), 1u);
    mSim.mUpdating = true;
    for (int frame = 0; frame < 120 && mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit);
         ++frame)
        Frame(16);
    EXPECT_EQ(mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit), 0u);
}

TEST_F(GunshotHit, AStartWithoutAnImpactShutsDownAndIsTakenBack) {
    tavrin::test::AssertRecorder asserts;
    GunshotHitController* hit = mSound->GetAudioControllerMgr().CreateGunshotHitController();
    ASSERT_NE(hit, nullptr);
    EXPECT_FALSE(hit->Start(KQVector3(5.0f, 0.0f, 0.0f), 500, 0.0f, 25.0f, false, false)) << "no such surface";
    EXPECT_TRUE(hit->IsDone());
    EXPECT_EQ(hit->GetTarget(), nullptr);
    // The failed Start leaves the controller done and without a target, but still in the manager's
    // list. It is the next frame that takes it back and brings the count to zero.
    Frame(16);
    EXPECT_EQ(mSound->GetAudioControllerMgr().GetCount(KQAudioController::kKind_BulletHit), 0u);
}

TEST_F(GunshotHit, TheManagerPassesAPauseOnlyWhenItChangesAndRemoveAllClosesTheLists) {
    KQAudioControllerMgr& mgr = mSound->GetAudioControllerMgr();
    GunshotHitController* hit = Start(GunshotHitController::kNoSurface, 0.0f, false);
    ASSERT_NE(hit, nullptr);
    mgr.SetPaused(false);
    // Pausing the controller directly leaves the manager's own record at unpaused. Its next
    // SetPaused(false) is then no change and is not passed on; only the true and false pair after
    // it reaches the controller.
    hit->SetPaused(true);
    mgr.SetPaused(false);
    EXPECT_TRUE(hit->IsPaused()) << "the same state does not reach the controllers";
    mgr.SetPaused(true);
    mgr.SetPaused(false);
    EXPECT_FALSE(hit->IsPaused());
    mgr.RemoveAll();
    EXPECT_EQ(mgr.GetCount(), 0u);
    EXPECT_TRUE(hit->IsDone());
    // Every kind's list is closed by RemoveAll, including those that were empty. Creating one
    // controller afterwards opens the list of its own kind again.
    for (std::int32_t kind = 0; kind < static_cast<std::int32_t>(KQAudioController::kNumKinds); ++kind)
        EXPECT_TRUE(mgr.GetList(kind)->IsClosed()) << kind;
    // A closed list detaches nothing; the next entry opens it.
    EXPECT_NE(mgr.CreateGunshotHitController(), nullptr);
    EXPECT_FALSE(mgr.GetList(KQAudioController::kKind_BulletHit)->IsClosed());
}

}  // namespace
