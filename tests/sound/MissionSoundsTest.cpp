// The mission's placed sounds and zones: what each sound entry makes, the stop zones a
// trigger zone silences once, the environment zone's reverb, and the flat line sound that
// follows the listener in and out of its range.
#include <gtest/gtest.h>

#include "data/map/SoundFileReader.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "sound/SoundWorld.h"
#include "sound/emitters/LineEmitter2D.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::SoundWorld;

constexpr const char* kGenerator = "A_GENERATOR_02.WAV";  // range 100

// The points lie 10 apart along x, starting at x: three points from 0 reach x 20. Type 0 makes a
// point sound and type 1 a line.
SetupFileSoundEntry Placed(float volume, std::int32_t type, std::uint32_t points, float x = 0.0f) {
    SetupFileSoundEntry entry;
    entry.mFile = kGenerator;
    entry.mVolume = volume;
    entry.mType = type;
    // Cleared so that the entry holds exactly the number of points asked for.
    entry.mPoints.Clear();
    for (std::uint32_t i = 0; i < points; ++i) {
        SetupFileSoundPoint point;
        point.mPosition = KQVector3(x + 10.0f * static_cast<float>(i), 0.0f, 0.0f);
        entry.mPoints.Add(point);
    }
    return entry;
}

// The box reaches from x0 to x1 and 10 to either side in y. The kind goes into the environment
// tag: 47 is a trigger zone, 48 a stop zone, and the small numbers used here are reverb presets.
SetupFileZoneEntry Zone(const char* name, std::int32_t kind, float x0, float x1) {
    SetupFileZoneEntry zone;
    zone.mName = name;
    zone.mType = ztBox;
    zone.mCorner0 = KQVector3(x0, -10.0f, 0.0f);
    zone.mCorner1 = KQVector3(x1, 10.0f, 0.0f);
    zone.mSound = true;
    zone.mEnvTag = kind;
    return zone;
}

class MissionSounds : public SoundWorld {
protected:
    // This hides the free function of the same name inside the tests, which is why they write
    // ::Placed to build an entry.
    std::uint32_t Placed() const { return mSound->GetMissionEmitters().GetCount(); }
};

TEST_F(MissionSounds, EachEntryMakesItsKindOfSoundOrNothing) {
    tavrin::test::AssertRecorder asserts;
    SetupFileSoundEntry quiet = ::Placed(0.01f, 0, 1);
    mSound->CreateMissionSoundEmitter(&quiet);
    EXPECT_EQ(Placed(), 0u) << "volume 0.01 is refused";
    EXPECT_EQ(asserts.Count(), 1u);

    SetupFileSoundEntry point = ::Placed(0.1f, 0, 1);
    point.mMinPeriod = point.mMaxPeriod = 5.0f;
    mSound->CreateMissionSoundEmitter(&point);
    ASSERT_EQ(Placed(), 1u);
    Emitter* emitter = mSound->GetMissionEmitters().GetAt(0);
    // The volume is logarithmic: 1000 * log2(0.1) is -3321.9, and the fraction is dropped.
    EXPECT_EQ(emitter->GetVolume(), -3321);
    EXPECT_TRUE(emitter->IsLooping()) << "equal periods: looping at once";

    // Forgets the assertion of the refused sound, so that the check at the end speaks only for the
    // two lines.
    asserts.Clear();
    // A line needs two points for its first segment, so this one makes no emitter at all.
    SetupFileSoundEntry lonely = ::Placed(1.0f, 1, 1);
    mSound->CreateMissionSoundEmitter(&lonely);
    EXPECT_EQ(mSound->GetLineEmitterCount(), 0u) << "a line of one point";
    // 45 points are cut to 40, and 40 points span 39 segments.
    SetupFileSoundEntry longLine = ::Placed(1.0f, 1, 45);
    longLine.m3D = false;
    mSound->CreateMissionSoundEmitter(&longLine);
    ASSERT_EQ(mSound->GetLineEmitterCount(), 1u);
    EXPECT_EQ(mSound->GetLineEmitter(0)->GetSegmentCount(), 39u) << "its first 40 points";
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST_F(MissionSounds, ATriggerZoneSilencesItsStopZoneOnceAndEnvironmentsSetTheReverb) {
    SoundFileReader file;
    // Trigger and stop zone belong together by their shared name, "pump".
    file.GetSetupData().AddZone(Zone("pump", 47, 100.0f, 110.0f));
    file.GetSetupData().AddZone(Zone("pump", 48, -5.0f, 50.0f));
    file.GetSetupData().AddZone(Zone("hall", 5, 200.0f, 300.0f));
    file.GetSetupData().AddZone(Zone("room", 7, 240.0f, 260.0f));
    mSound->BuildZoneLists(file);
    mSound->LoadMissionSounds(&file);
    // x 0 lies in the stop zone, which runs from -5 to 50; x 80 lies in neither pump zone and must
    // survive.
    SetupFileSoundEntry inside = ::Placed(1.0f, 0, 1, 0.0f);
    SetupFileSoundEntry outside = ::Placed(1.0f, 0, 1, 80.0f);
    mSound->CreateMissionSoundEmitter(&inside);
    mSound->CreateMissionSoundEmitter(&outside);
    ASSERT_EQ(Placed(), 2u);

    mSound->UpdateSoundZones(KQVector3(105.0f, 0.0f, 0.0f));
    EXPECT_EQ(Placed(), 1u) << "the stop zone's sound is silenced";
    // The silenced sound is put back, so a second firing would show as a count of 1. The listener
    // leaves to x 60, outside both pump zones, before entering the trigger zone again.
    mSound->CreateMissionSoundEmitter(&inside);
    mSound->UpdateSoundZones(KQVector3(60.0f, 0.0f, 0.0f));
    mSound->UpdateSoundZones(KQVector3(105.0f, 0.0f, 0.0f));
    EXPECT_EQ(Placed(), 2u) << "re-entering does nothing";

    // x 220 is only in the hall. x 250 is in the hall and also in the room from 240 to 260, where
    // the inner zone wins.
    mSound->UpdateSoundZones(KQVector3(220.0f, 0.0f, 0.0f));
    EXPECT_EQ(mSound->GetEnvironment(), 5);
    mSound->UpdateSoundZones(KQVector3(250.0f, 0.0f, 0.0f));
    EXPECT_EQ(mSound->GetEnvironment(), 7) << "the nested zone first";
    mSound->UpdateSoundZones(KQVector3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(mSound->GetEnvironment(), 7) << "outside every zone the preset stays";
}

TEST_F(MissionSounds, AFlatLineFollowsTheListenerOutOfRangeAndBack) {
    SetupFileSoundEntry entry = ::Placed(0.5f, 1, 3);  // from x 0 to x 20
    // The line is built here and not handed to the sound system, so the test drives it with its
    // own Update calls.
    LineEmitter2D line(entry, -1000, mSound->FindSoundID(kGenerator));
    ASSERT_EQ(line.GetSegmentCount(), 2u);
    // The listener stands 30 away from the line, well within the sound's range of 100.
    line.Update(KQVector3(15.0f, 30.0f, 0.0f));
    const Emitter* playing = line.GetPlaying();
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->IsLooping());
    EXPECT_EQ(playing->GetPosition(), KQVector3(15.0f, 0.0f, 0.0f)) << "the nearest point of the line";
    EXPECT_EQ(playing->GetVolume(), -1000);

    // 150 is beyond the range of 100. The pointer in playing must not be used from here on, since
    // the emitter has been given back.
    line.Update(KQVector3(15.0f, 150.0f, 0.0f));
    EXPECT_EQ(line.GetPlaying(), nullptr) << "out of range: the emitter goes back";
    EXPECT_EQ(mSound->GetPersistentEmitters().GetCount(), 0u);
    // This is off the end of the line, so the nearest point is its first one at x 0, 20 away.
    line.Update(KQVector3(-20.0f, 0.0f, 0.0f));
    ASSERT_NE(line.GetPlaying(), nullptr) << "back in range: a new one";
    EXPECT_EQ(line.GetPlaying()->GetPosition(), KQVector3(0.0f, 0.0f, 0.0f));
}

}  // namespace
