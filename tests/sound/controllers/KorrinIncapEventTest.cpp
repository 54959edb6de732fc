// An incapacitated squad member's timetable: the moans and the squad's calls on their
// intervals until a call scheduled past 24 s, the death reported once, a heal that ends it,
// and an event that cannot begin twice.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/KQRandom.h"
#include "sound/FakeSimObject.h"
#include "sound/controllers/IKQSpeechRequests.h"
#include "sound/controllers/KorrinIncapEvent.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "support/AssertRecorder.h"

namespace {

struct Spoken {
    std::int32_t cue;
    float at;
    float delay;
    bool about;
};

class NotedSpeech : public IKQSpeechRequests {
public:
    // The entry is stamped with the test's clock at the moment of the request. The delay is only
    // written down, never waited for, so an entry shows when the event asked and not when the line
    // would sound.
    void Speak(KQAudioController*, std::int32_t cue, float delay) override { mSpoken.push_back({cue, mNow, delay, false}); }
    void SpeakAbout(KQAudioController*, KQAudioController*, std::int32_t cue, float delay) override {
        mSpoken.push_back({cue, mNow, delay, true});
    }
    std::vector<Spoken> mSpoken;
    float mNow = 0.0f;
};

class IncapEvent : public ::testing::Test {
protected:
    void SetUp() override {
        mRandom.Seed(11);
        mController = mMgr.Attach(&mSoldier);
        ASSERT_NE(mController, nullptr);
        mEvent.Begin(mController, &mSpeech, &mRandom);
    }
    void TearDown() override { mMgr.RemoveAll(); }
    // Steps the event in frames of 0.01 s; Run(2.0f) makes 200 of them. The clock moves before the
    // update, so a line spoken in a frame carries that frame's end time.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 100.0f); ++i) {
            mSpeech.mNow += 0.01f;
            mEvent.Update(0.01f);
        }
    }

    KQAudioControllerMgr mMgr;
    sound_test::FakeSimObject mSoldier{21, sound_test::FakeSimObject::kHuman};
    KQAudioController* mController = nullptr;
    NotedSpeech mSpeech;
    KQRandom mRandom;
    KorrinIncapEvent mEvent;
};

TEST_F(IncapEvent, MoansAndCallsKeepTheirIntervalsUntilALateCall) {
    Run(2.0f);
    EXPECT_TRUE(mSpeech.mSpoken.empty()) << "not down yet";
    mEvent.Start();
    // Zeroed after Start, so the recorded times count from the moment the soldier goes down and
    // can be held against the limits below.
    mSpeech.mNow = 0.0f;
    Run(40.0f);
    std::vector<float> moans, calls;
    for (const Spoken& s : mSpeech.mSpoken) (s.cue == KorrinIncapEvent::kMoanCue ? moans : calls).push_back(s.at);
    ASSERT_GE(moans.size(), 5u);
    EXPECT_GE(moans[0], 3.5f);
    EXPECT_LE(moans[0], 4.02f);
    for (std::size_t i = 1; i < moans.size(); ++i) {
        EXPECT_GE(moans[i] - moans[i - 1], 4.5f - 0.02f) << i;
        EXPECT_LE(moans[i] - moans[i - 1], 5.5f + 0.03f) << i;
    }
    ASSERT_GE(calls.size(), 3u);
    EXPECT_GE(calls[0], 5.5f);
    EXPECT_LE(calls[0], 6.02f);
    // Calls come 5-6 s apart (a frame later when a moan takes the frame) until one past 24 s.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i] - calls[i - 1], 5.0f - 0.02f) << i;
    EXPECT_GT(calls.back(), KorrinIncapEvent::kLastCall);
    // The call before the last is still within the limit, so just one goes past it; the size check
    // above also keeps this index in range.
    EXPECT_LE(calls[calls.size() - 2], KorrinIncapEvent::kLastCall);
}

TEST_F(IncapEvent, DeathIsReportedOnceAndAHealEndsTheTimetable) {
    EXPECT_FALSE(mEvent.OnRevived(21)) << "not down";
    mEvent.Start();
    // The soldier's id is 21: a death reported for 22 is turned down and leaves the event running,
    // or the next line could not succeed.
    EXPECT_FALSE(mEvent.OnDied(22));
    EXPECT_TRUE(mEvent.OnDied(21));
    ASSERT_EQ(mSpeech.mSpoken.size(), 1u);
    EXPECT_EQ(mSpeech.mSpoken[0].cue, KorrinIncapEvent::kDiedCue);
    EXPECT_GE(mSpeech.mSpoken[0].delay, 1.5f);
    EXPECT_LE(mSpeech.mSpoken[0].delay, 2.0f);
    EXPECT_FALSE(mEvent.IsActive());
    EXPECT_FALSE(mEvent.OnDied(21)) << "once";
    tavrin::test::AssertRecorder asserts;
    mEvent.Start();
    EXPECT_EQ(asserts.Count(), 1u) << "a reset event does not start again";

    KorrinIncapEvent healed;
    healed.Begin(mController, &mSpeech, &mRandom);
    // The recorder still holds the assert from the Start above, so this second Begin brings the
    // count to 2 and the first Begin adds none.
    healed.Begin(mController, &mSpeech, &mRandom);
    EXPECT_EQ(asserts.Count(), 2u) << "begun twice";
    EXPECT_FALSE(healed.MarkHandled(30));
    healed.Start();
    EXPECT_TRUE(healed.OnRevived(21));
    EXPECT_FALSE(healed.IsActive());
}

}  // namespace
