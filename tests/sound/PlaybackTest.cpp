// The sound manager's play operations: the shots' near-miss test as one table, the 2D volume,
// the interface sounds and their alternation, the barrages' timing, the scripted effects'
// names and the explosions by visual type.
#include <gtest/gtest.h>

#include <cmath>

#include "core/console/ConsoleTestSupport.h"
#include "frame/input/IVoiceManager.h"
#include "sound/SoundWorld.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"
#include "support/AssertRecorder.h"

namespace {

TEST(NearMiss, ThePassDistanceDecidesCrackWhizOrNothing) {
    struct Case {
        const char* what;
        KQVector3 listener;
        bool strict;
        VokSoundMgr::NearMiss expected;
    } const cases[] = {
        {"0.5 from the line at 20 down range", {20.0f, 0.5f, 0.0f}, false, VokSoundMgr::kNearMiss_Crack},
        {"3 from the line", {20.0f, 0.0f, 3.0f}, false, VokSoundMgr::kNearMiss_Whiz},
        {"3.1 from the line", {20.0f, 3.1f, 0.0f}, false, VokSoundMgr::kNearMiss_None},
        {"on the line at 12 down range", {12.0f, 0.0f, 0.0f}, false, VokSoundMgr::kNearMiss_None},
        {"on the line at 12.1", {12.1f, 0.0f, 0.0f}, false, VokSoundMgr::kNearMiss_Crack},
        {"within 2.3 of the weapon", {2.2f, 0.5f, 0.0f}, false, VokSoundMgr::kNearMiss_None},
        {"behind the weapon", {-20.0f, 0.5f, 0.0f}, false, VokSoundMgr::kNearMiss_None},
        {"abeam: no pass for a hit", {0.0f, 20.0f, 0.0f}, false, VokSoundMgr::kNearMiss_None},
        {"abeam: a miss tests it", {0.0f, 20.0f, 0.0f}, true, VokSoundMgr::kNearMiss_None},
    };
    // The weapon is at the origin and fires along x, so a listener's x is its range and its y and
    // z give its distance from the line. The listener at (2.2, 0.5, 0) is sqrt(5.09), about 2.26,
    // from the weapon and so just within 2.3.
    const KQVector3 weapon(0.0f, 0.0f, 0.0f);
    const KQVector3 fire(1.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        KQVector3 closest;
        // The value passed on is a squared distance, so a listener 3 from the line gives 9 and
        // still hears a whiz, while one 3.1 away gives 9.61 and hears nothing.
        const float d = VokSoundMgr::NearMissDistance(weapon, fire, c.listener, c.strict, closest);
        EXPECT_EQ(VokSoundMgr::ClassifyNearMiss(d), c.expected) << c.what << ": " << d;
    }
    // The closest point lies on the line, even along a direction that is not a unit vector.
    KQVector3 closest;
    // The line runs along y, so the point nearest to (2, 30, 0) is (0, 30, 0), which is 2 away,
    // and the result is the square, 4. The direction has length 4, so its squared length must be
    // divided out: 120 / 16 = 7.5 steps of 4 reach y = 30.
    EXPECT_NEAR(VokSoundMgr::NearMissDistance(weapon, KQVector3(0.0f, 4.0f, 0.0f), KQVector3(2.0f, 30.0f, 0.0f), true,
                                              closest),
                4.0f, 1e-4f);
    EXPECT_NEAR(closest.y, 30.0f, 1e-4f);
}

class Playback : public sound_test::SoundWorld {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the message bus and the sound manager that
        // the camera message needs.
        SoundWorld::SetUp();
        Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    }
    // The one-shot emitter that plays the sound last taken (null when none).
    const Emitter* Last() const {
        const AudioEmitterList& list = mSound->GetOneShotEmitters();
        const Emitter* last = nullptr;
        // Free slots are null and can lie between used ones, so the walk covers the capacity and
        // not the count. The highest used slot wins, which is why tests release the list before a
        // sound they want to look at alone.
        for (std::uint32_t i = 0; i < list.GetCapacity(); ++i)
            if (list.GetAt(i)) last = list.GetAt(i);
        return last;
    }
    std::uint32_t OneShots() const { return mSound->GetOneShotEmitters().GetCount(); }
};

TEST_F(Playback, A2DVolumeIsLinearInHundredthsOfADecibel) {
    const struct {
        float volume;
        std::int16_t expected;
    } cases[] = {{1.0f, 0}, {0.5f, -3200}, {0.0f, -6400}};
    // The emitter's volume is 6400 * volume - 6400, so 0.5 gives -3200, which is -32 dB. This
    // differs from VolumeToAttenuation, which turns 0.5 into -999.
    for (const auto& c : cases) {
        mSound->GetOneShotEmitters().ReleaseAll();
        mSound->PlaySound2D(kShortTone, c.volume, 0.0f);
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->GetVolume(), c.expected) << c.volume;
        EXPECT_EQ(Last()->GetEmitterParams().mFlags, 1u);
    }
}

TEST_F(Playback, InterfaceSoundsAndTheTwoAlternations) {
    std::int32_t sid = 0;
    float volume = 0.0f;
    VokSoundMgr::GetUISound(2, sid, volume);
    EXPECT_EQ(sid, 49);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    {
        // Id 12 has no interface sound: the call reports -1 through the reference and raises one
        // assert, which the recorder counts.
        tavrin::test::AssertRecorder asserts;
        VokSoundMgr::GetUISound(12, sid, volume);
        EXPECT_EQ(sid, -1);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    // Interface sound 10 swaps between two sounds at each play. Releasing the emitters between
    // plays does not restart the order, so the third play is 47 again.
    const std::int32_t expected[] = {47, 46, 47};
    for (std::int32_t want : expected) {
        mSound->GetOneShotEmitters().ReleaseAll();
        mSound->PlayUISound(10);
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->GetSoundID(), want);
    }
    // The alternating sound keeps a counter of its own: its first call plays 47 too.
    mSound->GetOneShotEmitters().ReleaseAll();
    mSound->PlayAlternatingSound("any", 0.1f, 0.0f);
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->GetSoundID(), 47);
    // The emitter plays at 0.7 although 0.1 is passed in: 0.7 * 6400 - 6400 = -1920 on the linear
    // 2D scale.
    EXPECT_EQ(Last()->GetVolume(), static_cast<std::int16_t>(static_cast<std::int32_t>(0.7f * 6400.0f) - 6400));
}

TEST_F(Playback, ABarrageIsHeardWhenItsSoundHasTravelled) {
    // The silent kinds go first, while the list is still empty, so that a count of zero proves
    // neither of them took an emitter.
    mSound->PlayBarrageLaunchSound(5, KQVector3(684.0f, 0.0f, 0.0f));
    mSound->PlayBarrageLaunchSound(13, KQVector3(684.0f, 0.0f, 0.0f));
    EXPECT_EQ(OneShots(), 0u) << "kinds 5 and 13 are silent";
    mSound->PlayBarrageLaunchSound(6, KQVector3(684.0f, 0.0f, 0.0f));
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->GetSoundID(), 517);
    EXPECT_TRUE(Last()->IsDelayed());
    // The listener is at the origin and the launch 684 away, so a delay of 2 s means sound travels
    // at 342 units a second.
    EXPECT_NEAR(Last()->GetDelayTimer(), 2.0f, 1e-4f);
    // An incoming shell whose impact time is past starts at once.
    mSound->GetOneShotEmitters().ReleaseAll();
    mSound->PlayBarrageIncomingSound(8, KQVector3(10.0f, 0.0f, 0.0f), KQVector3(), -100.0f);
    ASSERT_NE(Last(), nullptr);
    // The incoming sound is one of a range of ids, so the test accepts any from 388 to 399.
    EXPECT_GE(Last()->GetSoundID(), 388);
    EXPECT_LE(Last()->GetSoundID(), 399);
    EXPECT_FALSE(Last()->IsDelayed());
}

TEST_F(Playback, AScriptedEffectsSoundByItsName) {
    const struct {
        const char* name;
        std::int32_t first;
        std::int32_t last;
    } cases[] = {
        {"Generic_FIRE_large", 419, 421},
        {"crater_smoke_01", 419, 421},
        {"jet_explosion_with_generic_fire_", 690, 690},
        {"fuel_truck_explosion", 688, 688},
        {"pagoda_bridge_demo_b", 694, 694},
        {"waterfall_mist", -1, -1},
    };
    // The names match in any letter case and by a part of the name. A more specific match wins:
    // the jet explosion's name also contains "generic_fire" but gives 690, not 419 to 421. A name
    // that matches nothing gives -1.
    for (const auto& c : cases) {
        const std::int32_t sid = mSound->ChooseEffectSound(c.name);
        EXPECT_GE(sid, c.first) << c.name;
        EXPECT_LE(sid, c.last) << c.name;
    }
}

TEST_F(Playback, AnExplosionsSoundsByVisualTypeAirAndSurface) {
    const struct {
        std::uint32_t type;
        bool airborne;
        std::int32_t kind;
        std::int32_t mainFirst, mainLast, tailFirst, tailLast;
    } cases[] = {
        {0, false, 0, -1, -1, -1, -1},       {14, false, 0, -1, -1, -1, -1},
        {1, true, 0, 376, 376, 406, 407},    {1, false, 8, 379, 381, 406, 407},
        {1, false, 0, 377, 378, 406, 407},   {2, true, 0, 384, 385, 412, 415},
        {2, false, 3, 383, 383, 410, 411},   {2, false, 0, 382, 382, 408, 409},
        {2, false, 8, 379, 381, 412, 415},   {7, false, 0, 386, 387, 412, 415},
        {13, true, 3, 384, 385, 412, 415},
    };
    // An airborne explosion ignores the surface: type 13 with kind 3 gets the same ids as type 2
    // in the air. On the ground kind 8 gives both types the main sounds 379 to 381, while the tail
    // still depends on the type. Types 0 and 14 have no sound at all.
    for (const auto& c : cases) {
        // Rows that span several ids can give a different one at each call, so each row is drawn
        // eight times to catch an id outside its range.
        for (int draw = 0; draw < 8; ++draw) {
            // Zero lies outside every expected range, so an id that the call leaves unwritten
            // fails the checks.
            std::int32_t mainID = 0;
            std::int32_t tailID = 0;
            mSound->ChooseExplosionSounds(c.type, c.airborne, c.kind, mainID, tailID);
            EXPECT_GE(mainID, c.mainFirst) << c.type;
            EXPECT_LE(mainID, c.mainLast) << c.type;
            EXPECT_GE(tailID, c.tailFirst) << c.type;
            EXPECT_LE(tailID, c.tailLast) << c.type;
        }
    }
}

// A voice manager that counts what the "speech" command asks of it.
class CountingVoice : public IVoiceManager {
public:
    void Initialize() override { ++mStarts; }
    void Shutdown() override { ++mStops; }
    void EnableSpeechRecognition(bool on) override { mRecognition = on; }
    int mStarts = 0;
    int mStops = 0;
    bool mRecognition = false;
};

TEST_F(Playback, TheConsolesTestShotAndSpeechToggle) {
    KQConsole& console = tavrin::test::ReadyConsole();
    const std::uint32_t before = OneShots();
    console.Execute(false, "%s", "testfire 4096");
    ASSERT_EQ(OneShots(), before + 1);
    EXPECT_EQ(Last()->GetSoundID(), 206);
    EXPECT_EQ(Last()->GetEmitterParams().mStartOffset, 4096u);
    EXPECT_EQ(Last()->GetEmitterParams().mVoiceType, 0u) << "2D";
    // The offset is unsigned, so a negative argument has to be clamped to 0 or it would wrap to a
    // huge position.
    console.Execute(false, "%s", "testfire -3");
    EXPECT_EQ(Last()->GetEmitterParams().mStartOffset, 0u) << "no offset before the start";

    CountingVoice voice;
    IVoiceManager* previous = gVoiceManager;
    // The voice is a local object, so the global must be put back before the test returns. The
    // checks from here on are EXPECT and not ASSERT, because an early return would leave the
    // pointer dangling.
    gVoiceManager = &voice;
    console.Execute(false, "%s", "speech");
    EXPECT_EQ(voice.mStarts, 1);
    EXPECT_TRUE(voice.mRecognition);
    console.Execute(false, "%s", "speech");
    EXPECT_EQ(voice.mStops, 1);
    console.Execute(false, "%s", "speech");
    EXPECT_EQ(voice.mStarts, 2);
    // The fourth command switches speech off again, so the toggle is not left on for later tests.
    console.Execute(false, "%s", "speech");
    gVoiceManager = previous;
}

}  // namespace
