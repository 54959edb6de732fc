/*
 * Tests music and effect streams at two levels: the cross-fade between a current and a fading
 * stream, and the queue from which a worker takes streams into its two slots. Most tests build
 * their own manager, and some hold back Start so that the queue can be examined before the worker
 * empties it. Once it runs, it works at its own pace, so its progress is polled with WaitFor.
 * Removing a stream is different: its result is checked directly after the call. The last test
 * goes through the sound object's own manager.
 */
#include "sound/streams/XBStreamManager.h"

#include <gtest/gtest.h>

#include "platform/kernel/KernelTime.h"
#include "sound/SoundWorld.h"
#include "sound/emitters/StreamingEmitter.h"
#include "support/AssertRecorder.h"

namespace {

// The music bank holds a looping 1 kHz tone of 4 s; the streamed bank's first entry a
// second tone of 3 s.
class StreamManager : public sound_test::SoundWorld {
protected:
    static constexpr std::int32_t kMusic = 2977;
    static constexpr std::int32_t kStreamed = 666;

    // Sound 2977 is the music bank's only entry and 666 the first of 84 in the streamed bank. The
    // tones have to be set before the banks are written, or the files would lack them.
    void WriteMoreBanks() override {
        std::vector<WaveBankEntrySource> music = tavrin::test::PcmEntries(1, 64);
        SetTone(music[0], 4.0);
        ASSERT_TRUE(tavrin::test::WriteBank("music.xwb", music));
        std::vector<WaveBankEntrySource> streamed = tavrin::test::PcmEntries(84, 64);
        SetTone(streamed[0], 3.0);
        ASSERT_TRUE(tavrin::test::WriteBank("streamed_fx.xwb", streamed));
    }

    // A stream for the worker's slots alone: no voice, not marked removed.
    StreamingEmitter* Bare() {
        StreamingEmitter* emitter = mSound->CreateStreamingEmitter();
        emitter->SetRemoved(false);
        mBare.push_back(emitter);
        return emitter;
    }
    void TearDown() override {
        // Runs after the test body, whose local manager is gone by then, so no worker still uses
        // these emitters when they are recycled.
        for (StreamingEmitter* emitter : mBare) mSound->RecycleEmitter(emitter);
        SoundWorld::TearDown();
    }
    template <typename Done>
    static bool WaitFor(Done done) {
        // Polls for about two seconds at least, then looks once more after the last sleep. A
        // condition that never comes true gives false instead of hanging the test.
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            plat::SleepMs(1);
        }
        return done();
    }

    std::vector<StreamingEmitter*> mBare;
};

TEST_F(StreamManager, TheSameIdStillAudibleOnlyReleasesTheFadingStream) {
    XBStreamManager streams;
    ASSERT_TRUE(streams.Start());
    streams.PlayStream(kStreamed, false, 0.0f, 0.0f);
    // A fade-out of 1 s is long enough to keep the first stream alive beside the music, which
    // gives the next call something to release.
    streams.PlayStream(kMusic, true, 0.0f, 1.0f);
    StreamingEmitter* music = streams.GetCurrentStream();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(streams.GetFadingStream(), nullptr) << "the first fades out over 1 s";
    streams.PlayStream(kMusic, true, 2.0f, 0.0f);
    EXPECT_EQ(streams.GetCurrentStream(), music);
    EXPECT_EQ(streams.GetFadingStream(), nullptr);
    // The 2 s fade-in asked for is ignored because the music is already audible; a restarted fade
    // would put the volume at -6400.
    EXPECT_EQ(music->GetVolume(), XBStreamManager::kStreamVolume) << "no new fade-in";
}

TEST_F(StreamManager, ANewIdCrossFadesFromHalfASecondAndStopsTheOldBelowIt) {
    struct Case {
        float fadeOut;
        bool twoStreams;
    };
    // The limit is tested from both sides: 0.5 still fades, 0.49 stops the old stream at once.
    // Each case has its own manager, so no fading stream is left over from the one before.
    for (const Case& c : {Case{0.5f, true}, Case{2.0f, true}, Case{0.49f, false}, Case{0.0f, false}}) {
        XBStreamManager streams;
        ASSERT_TRUE(streams.Start());
        streams.PlayStream(kMusic, true, 0.0f, 0.0f);
        StreamingEmitter* old = streams.GetCurrentStream();
        streams.PlayStream(kStreamed, false, 0.0f, c.fadeOut);
        EXPECT_NE(streams.GetCurrentStream(), old);
        EXPECT_EQ(streams.GetCurrentStreamID(), kStreamed);
        // When only one stream is left, the old pointer is merely compared; it is read through
        // only in the cases where it is still fading.
        EXPECT_EQ(streams.GetFadingStream() == old, c.twoStreams) << c.fadeOut;
        if (c.twoStreams) {
            EXPECT_TRUE(old->IsFadingOut());
        }
    }
}

TEST_F(StreamManager, AFadeInStartsFromSilenceAndAShortOneAtTheStreamVolume) {
    XBStreamManager streams;
    // The worker isn't started: the volumes are set by PlayStream itself and can be read at once.
    streams.PlayStream(kMusic, true, 2.0f, 0.0f);
    EXPECT_EQ(streams.GetCurrentStream()->GetVolume(), -6400);
    EXPECT_EQ(streams.GetCurrentStream()->GetBaseVolume(), -1200);
    EXPECT_TRUE(streams.GetCurrentStream()->IsFadingIn());
    streams.PlayStream(kStreamed, false, 0.4f, 0.0f);
    EXPECT_EQ(streams.GetCurrentStream()->GetVolume(), -1200);
    EXPECT_FALSE(streams.GetCurrentStream()->IsFadingIn());
}

TEST_F(StreamManager, AStreamRemovedBeforeTheWorkerTookItIsNeverServiced) {
    XBStreamManager streams;  // the worker is not running yet
    StreamingEmitter* first = Bare();
    ASSERT_TRUE(streams.AddStream(first));
    EXPECT_EQ(streams.GetPendingCount(), 1u);
    // The stream is still in the queue, so the removal has to finish without the worker, which
    // doesn't run yet.
    streams.RemoveStream(first);
    EXPECT_EQ(streams.GetPendingCount(), 0u);
    EXPECT_TRUE(first->IsRemoved());
    ASSERT_TRUE(streams.Start());
    StreamingEmitter* second = Bare();
    ASSERT_TRUE(streams.AddStream(second));
    ASSERT_TRUE(WaitFor([&] { return streams.GetStreamCount() == 1; }));
    EXPECT_TRUE(streams.IsServiced(second)) << "the first stream to an idle worker takes a slot";
    EXPECT_FALSE(streams.IsServiced(first));
    streams.RemoveStream(second);
    EXPECT_FALSE(streams.IsServiced(second)) << "the hand-back waits for the worker";
    EXPECT_EQ(streams.GetStreamCount(), 0);
}

TEST_F(StreamManager, AStreamWaitsForAFreeSlotAndTakesItWhenOneIsRemoved) {
    XBStreamManager streams;
    StreamingEmitter* a = Bare();
    StreamingEmitter* b = Bare();
    StreamingEmitter* c = Bare();
    // Handed over before the worker runs: every one waits in the queue, none is lost.
    ASSERT_TRUE(streams.AddStream(a));
    ASSERT_TRUE(streams.AddStream(b));
    ASSERT_TRUE(streams.AddStream(c));
    // Fills the fourth and last place. Bare() keeps the pointer for TearDown, so it needs no name
    // here.
    ASSERT_TRUE(streams.AddStream(Bare()));
    StreamingEmitter* fifth = Bare();
    {
        tavrin::test::AssertRecorder asserts;
        EXPECT_FALSE(streams.AddStream(fifth)) << "four wait at most";
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(streams.GetPendingCount(), 4u);
    ASSERT_TRUE(streams.Start());
    ASSERT_TRUE(WaitFor([&] { return streams.GetStreamCount() == 2; }));
    EXPECT_TRUE(streams.IsServiced(a));
    EXPECT_TRUE(streams.IsServiced(b));
    // Four were queued and two slots took the first two in order, which leaves 4 - 2 = 2, with c
    // next in line.
    EXPECT_EQ(streams.GetPendingCount(), 2u);
    streams.RemoveStream(a);
    ASSERT_TRUE(WaitFor([&] { return streams.IsServiced(c); })) << "the waiting stream takes the freed slot";
    EXPECT_FALSE(streams.IsServiced(a));
    EXPECT_EQ(streams.GetStreamCount(), 2);
    EXPECT_TRUE(WaitFor([&] { return streams.GetServicePasses() > 0; }));
    streams.RemoveStream(b);
    streams.RemoveStream(c);
}

TEST_F(StreamManager, TheWorkerFeedsTheMusicAndPauseAndStopAreHeard) {
    XBStreamManager streams;
    ASSERT_TRUE(streams.Start());
    streams.PlayStream(kMusic, true, 0.0f, 0.0f);
    StreamingEmitter* music = streams.GetCurrentStream();
    // The voice must exist and its queue be full before a frame is rendered, or the level could be
    // measured before any music had arrived.
    ASSERT_TRUE(WaitFor([&] { return music->GetStream() && music->IsQueueFull(); }));
    Frame();
    EXPECT_GT(Level(0), -40.0) << "the tone at -12 dB is heard";
    // Paused twice but resumed once below: pausing is a state, not a count, so a single resume
    // must be enough.
    streams.SetPaused(true);
    streams.SetPaused(true);
    EXPECT_TRUE(music->IsPaused());
    Frame();
    EXPECT_LT(Level(0), -90.0);
    streams.SetPaused(false);
    EXPECT_FALSE(music->IsPaused());
    streams.StopAll();
    EXPECT_EQ(streams.GetCurrentStream(), nullptr);
    EXPECT_EQ(streams.GetStreamCount(), 0);
    // A new frame is needed, since the level would otherwise still be that of the last one
    // rendered.
    Frame();
    EXPECT_LT(Level(0), -90.0);
}

TEST_F(StreamManager, TheMenuMusicFadesInOverTwoSeconds) {
    mSound->StartMenuStream();
    // The sound object hands out a more general type; the cast gives access to the current stream
    // and its id.
    auto* streams = static_cast<XBStreamManager*>(mSound->GetStreamManager());
    StreamingEmitter* music = streams->GetCurrentStream();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(streams->GetCurrentStreamID(), 2977);
    EXPECT_TRUE(music->IsLooping());
    mSound->StartMenuStream();
    EXPECT_EQ(streams->GetCurrentStream(), music) << "again while it plays changes nothing";
    Frame(100);
    // Must lie at least 12 dB under the final -1200, which shows that the music didn't start at
    // full volume.
    const std::int16_t early = music->GetVolume();
    EXPECT_LE(early, -2400);
    for (int i = 0; i < 12; ++i) Frame(100);
    EXPECT_EQ(music->GetVolume(), -1200);
    EXPECT_FALSE(music->IsFadingIn());
    mSound->StopStreams();
    EXPECT_EQ(streams->GetCurrentStream(), nullptr);
}

}  // namespace
