/*
 * Drives the audio renderer with a real heap and output device, on wave banks written to temporary
 * drives, and checks how it lends out voices. A play takes its voices at once; a sound in memory
 * starts right away, while one that must be loaded waits as a request until the heap finishes and
 * the owner collects it. Stopping, cancelling or a failed load has to bring the pools and the
 * sound's reference count back to where they were. The remaining tests measure rendered output to
 * judge the rooms and the level meter, and read the log for the queue dump.
 */
#include "sound/device/XBAudioRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "sound/FixtureBanks.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/device/XB3DMixinVoice.h"
#include "sound/device/XBAudioVoice.h"
#include "sound/heap/XBAudioHeapMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::PcmEntries;
using tavrin::test::WriteBank;

// Never advanced here, so the heap sees the same time at each reading; the tests wait by counting
// frames and not by the clock.
std::uint64_t gNow = 1;
std::uint64_t TestTime() { return gNow; }

constexpr std::int32_t kSquare = 0;      // base bank: a full-scale 500 Hz square wave, 1 s
constexpr std::int32_t kHalfSquare = 1;  // the same at half scale
constexpr std::int32_t kClick = 2;       // 2 ms of full scale, then silence
constexpr std::int32_t kCached = 70;     // bank 1: loaded on demand
constexpr std::int32_t kFailing = 80;    // bank 1: its loads fail

std::vector<std::uint8_t> Samples(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<std::int16_t> Square(std::int16_t amplitude) {
    std::vector<std::int16_t> wave(22050);
    // The sign changes every 22 samples: 0 to 21 are positive, 22 to 43 negative. A period of 44
    // samples at 22,050 a second is about 501 Hz. The amplitude 32767 negates to -32767, which
    // still fits.
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = (i / 22) % 2 ? std::int16_t(-amplitude) : amplitude;
    return wave;
}

// The heap of the tests: its loads of kFailing end failed, as a read error leaves them.
class FailingHeap : public XBAudioHeapMgr {
public:
    // Keeps the request for kFailing away from the real heap and leaves it loading; returning true
    // makes the renderer take the load as under way. One such request is held at a time, until the
    // next Update.
    bool LoadSound(WaveReadRequest* request) override {
        if (!request || request->mSoundID != std::uint32_t(kFailing)) return XBAudioHeapMgr::LoadSound(request);
        mFailing = request;
        request->mState = WaveReadRequest::kStateLoading;
        return true;
    }
    bool Update() override {
        XBAudioHeapMgr::Update();
        // Fails the held load after the real update and then forgets it, so a request is marked
        // once and its pointer is not touched again after the renderer has dealt with it.
        if (mFailing) mFailing->mState = WaveReadRequest::kStateFailed;
        mFailing = nullptr;
        return true;
    }

private:
    WaveReadRequest* mFailing = nullptr;
};

class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        std::vector<WaveBankEntrySource> base = PcmEntries(56, 1000);
        base[kSquare].data = Samples(Square(32767));
        base[kSquare].frames = 22050;
        base[kHalfSquare].data = Samples(Square(16384));
        base[kHalfSquare].frames = 22050;
        std::vector<std::int16_t> click(22050, 0);
        // Forty-four samples at 22,050 a second last about 2 ms; the sign flips on each one, so
        // the click has no constant offset.
        for (std::size_t i = 0; i < 44; ++i) click[i] = i % 2 ? -30000 : 30000;
        base[kClick].data = Samples(click);
        base[kClick].frames = 22050;
        ASSERT_TRUE(WriteBank("base_fx.xwb", base));
        ASSERT_TRUE(WriteBank("cached_fx.xwb", PcmEntries(600, 4096)));
        for (std::uint32_t bank = 2; bank < XBAudioHeapMgr::kBanks; ++bank) {
            const XBAudioHeapMgr::Bank& row = XBAudioHeapMgr::kBankTable[bank];
            // mLast is included in a bank's range, hence the + 1: a row from 10 to 12 needs three
            // entries.
            ASSERT_TRUE(WriteBank(row.mFile, PcmEntries(std::uint32_t(row.mLast - row.mFirst + 1), 64)));
        }
        mHeap.SetTimeSource(&TestTime);
        ASSERT_TRUE(mHeap.Initialize());
        mHeap.FinishBankCaching();
        mRenderer = std::make_unique<XBAudioRenderer>();
        ASSERT_TRUE(mRenderer->Initialize(&mHeap));
    }
    // One frame of the sound manager: the heap, then the renderer.
    void Frame() {
        // The heap goes first so that a load ending in this frame is seen by the renderer in the
        // same frame; the failed-load test relies on one Frame being enough.
        mHeap.Update();
        mRenderer->Update();
    }
    // Frames until the owner's request is collected (false when it never is).
    bool Collect(KQAudioEmitter& owner) {
        for (int i = 0; i < 10000; ++i) {
            Frame();
            if (mRenderer->CollectVoice(&owner)) return true;
        }
        return false;
    }
    std::vector<std::int16_t> Render(std::uint32_t frames) {
        std::vector<std::int16_t> out(std::size_t(frames) * 2);
        mRenderer->GetDirectSound()->Render(frames, out.data());
        return out;
    }

    static KQAudioPlayParams Params(std::int32_t kind, std::uint32_t flags = kAudioRoute_FourSpeakers) {
        KQAudioPlayParams params;
        params.mVoiceKind = kind;
        params.mRoutingFlags = flags;
        return params;
    }

    // The heap goes first, with any load still in flight, as the sound manager has it.
    std::unique_ptr<XBAudioRenderer> mRenderer;
    // Declared after mRenderer because members are destroyed in reverse order.
    FailingHeap mHeap;
};

TEST_F(Renderer, StartsWithItsPoolsAndTheDeviceTheyPlayOn) {
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);
    EXPECT_EQ(mRenderer->GetFreeStreams(), 6u);
    ASSERT_NE(mRenderer->GetDirectSound(), nullptr);
    EXPECT_TRUE(mRenderer->GetDirectSound()->IsDeferring());
    ASSERT_NE(KQGetDSPImageDesc(), nullptr);
    EXPECT_EQ(KQGetDSPImageDesc()->mReverbSlot, mRenderer->GetDirectSound()->GetReverbSlot());
    EXPECT_NE(KQGetDSPImageDesc()->mRadioSlot, 0u);
    // The radio's three words: edge 0.2, gain 1.25 (the effect's most, 1), cut-off half the band's half.
    EXPECT_NEAR(mRenderer->GetDirectSound()->GetRadioSettings().edge, 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(mRenderer->GetDirectSound()->GetRadioSettings().gain, 1.0f);
    EXPECT_NEAR(mRenderer->GetDirectSound()->GetRadioSettings().lowPassCutoff, 12000.0f, 1.0f);
    // The clock is the rendered time in 100-ns units.
    mRenderer->GetDirectSound()->RenderFrame(100);
    // RenderFrame takes milliseconds: 100 ms is 0.1 s, which holds 1,000,000 units of 100 ns.
    EXPECT_EQ(mRenderer->GetTime(), 1000000u);

    // Before Initialize nothing happens; Shutdown twice acts once.
    mRenderer.reset();
    XBAudioRenderer idle;
    idle.Update();
    EXPECT_EQ(idle.GetFrameCounter(), 0u);
    EXPECT_EQ(idle.GetTime(), 0u);
    KQAudioEmitter owner;
    {
        tavrin::test::AssertRecorder asserts;
        tavrin::test::ChannelCapture log(0);
        // An uninitialized renderer has no voices to lend, so the play is refused with the same
        // line as when the pool is used up.
        EXPECT_FALSE(idle.PlaySound(kSquare, Params(kqv2D), &owner));
        EXPECT_NE(log.Text().find("SOUND: EXCEEDED VOICE COUNT"), std::string::npos);
    }
    idle.Shutdown();
    idle.Shutdown();
}

TEST_F(Renderer, APlayForAnOwnerWithAVoiceReusesIt) {
    KQAudioEmitter owner;
    const KQAudioPlayParams params = Params(kqv2D);
    ASSERT_TRUE(mRenderer->PlaySound(kSquare, params, &owner));
    KQAudioVoice* voice = owner.GetVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(static_cast<XBAudioVoice*>(voice)->GetSoundID(), kSquare);
    EXPECT_TRUE(mRenderer->PlaySound(kSquare, params, &owner));
    EXPECT_EQ(owner.GetVoice(), voice);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 127u);
    EXPECT_EQ(mRenderer->GetActiveSourceVoices(), 1u);
    mRenderer->StopSound(&owner);
    // The pointer may still be read after the stop: the voice went back to the renderer's pool and
    // was not destroyed, and -1 marks it as holding no sound.
    EXPECT_EQ(static_cast<XBAudioVoice*>(voice)->GetSoundID(), -1);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetActiveSourceVoices(), 0u);
}

TEST_F(Renderer, The129thVoiceIsRefusedWithItsLine) {
    std::vector<KQAudioEmitter> owners(129);
    const KQAudioPlayParams params = Params(kqv2D);
    for (std::size_t i = 0; i < 128; ++i) ASSERT_TRUE(mRenderer->PlaySound(kSquare, params, &owners[i])) << i;
    tavrin::test::ChannelCapture log(0);
    EXPECT_FALSE(mRenderer->PlaySound(kSquare, params, &owners[128]));
    // This sound would need a load, but a voice is taken before one is queued, so with the pool
    // empty no request is made.
    EXPECT_FALSE(mRenderer->PlaySound(kCached, params, &owners[128]));  // nothing is queued either
    EXPECT_EQ(log.Text(), "SOUND: EXCEEDED VOICE COUNT\nSOUND: EXCEEDED VOICE COUNT\n");
    EXPECT_EQ(owners[128].GetVoice(), nullptr);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    // A voice given back is the next one's.
    mRenderer->StopSound(&owners[5]);
    EXPECT_TRUE(mRenderer->PlaySound(kSquare, params, &owners[128]));
}

TEST_F(Renderer, TheVoiceKindsTakeTheirVoicesAndStoppingReturnsThem) {
    // Kind 3: a source voice and a mix-in voice of its own; stopping returns both.
    KQAudioEmitter positioned;
    ASSERT_TRUE(mRenderer->PlaySound(kSquare, Params(kqv3D), &positioned));
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 127u);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 63u);
    auto* voice = static_cast<XBAudioVoice*>(positioned.GetVoice());
    ASSERT_NE(voice->GetMixinTarget(), nullptr);
    EXPECT_EQ(voice->GetMixinTarget()->GetRefCount(), 1);
    mRenderer->StopSound(&positioned);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);
    EXPECT_EQ(voice->GetMixinTarget(), nullptr);

    // Kind 2 routes into the given mix-in voice, which stays its owner's.
    XB3DMixinVoice* target = mRenderer->GetMixinVoice();
    ASSERT_NE(target, nullptr);
    KQAudioEmitter routed;
    KQAudioPlayParams params = Params(kqvTargeted3D);
    params.mMixinVoice = target;
    ASSERT_TRUE(mRenderer->PlaySound(kSquare, params, &routed));
    EXPECT_EQ(target->GetRefCount(), 1);
    mRenderer->StopSound(&routed);
    EXPECT_EQ(target->GetRefCount(), 0);
    // Stopping drops the reference but leaves the pool at 63: the caller who took this voice has
    // to return it.
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 63u);
    mRenderer->ReturnMixinVoice(target);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);

    // Kind 2 without a mix-in voice, and kind 1 (had only through GetMixinVoice), are refused.
    tavrin::test::AssertRecorder asserts;
    tavrin::test::ChannelCapture log(0);
    KQAudioEmitter refused;
    EXPECT_FALSE(mRenderer->PlaySound(kSquare, Params(kqvTargeted3D), &refused));
    EXPECT_NE(log.Text().find("^^XBAUDIORENDERER: NO 3D MIXIN EMITTER"), std::string::npos) << log.Text();
    EXPECT_FALSE(mRenderer->PlaySound(kCached, Params(kqv3DMixin), &refused));
    EXPECT_EQ(refused.GetVoice(), nullptr);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);
}

TEST_F(Renderer, TwoRequestsForOneLoadingSoundCompleteOnTheSameFrame) {
    KQAudioEmitter first;
    KQAudioEmitter second;
    const KQAudioPlayParams params = Params(kqv2D);
    // The test needs a real wait: with the sound already in memory both plays would start at once
    // and no request would be seen.
    ASSERT_FALSE(mHeap.IsSoundAvailable(kCached));
    ASSERT_TRUE(mRenderer->PlaySound(kCached, params, &first));
    ASSERT_TRUE(mRenderer->PlaySound(kCached, params, &second));
    EXPECT_EQ(first.GetVoice(), nullptr);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 2u);
    // The voices are kept for the requests from the start.
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 126u);
    EXPECT_EQ(mRenderer->GetActiveSourceVoices(), 0u);
    // False means the load is still pending; the owner gets its voice by the time a collect
    // returns true.
    EXPECT_FALSE(mRenderer->CollectVoice(&first));
    int frames = 0;
    bool collected = false;
    while (frames < 10000 && !collected) {
        Frame();
        ++frames;
        collected = mRenderer->CollectVoice(&first);
        if (!collected) {
            EXPECT_FALSE(mRenderer->CollectVoice(&second));
        }
    }
    ASSERT_TRUE(collected);
    EXPECT_TRUE(mRenderer->CollectVoice(&second)) << "on the frame the first completed";
    ASSERT_NE(first.GetVoice(), nullptr);
    ASSERT_NE(second.GetVoice(), nullptr);
    EXPECT_NE(first.GetVoice(), second.GetVoice());
    EXPECT_TRUE(first.GetVoice()->IsPlaying());
    EXPECT_EQ(mRenderer->GetActiveSourceVoices(), 2u);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    // One loaded entry serves both voices, and each holds its own reference until it is stopped.
    EXPECT_EQ(mHeap.GetEntry(kCached)->mRefCount, 2);
    mRenderer->StopSound(&first);
    mRenderer->StopSound(&second);
    EXPECT_EQ(mHeap.GetEntry(kCached)->mRefCount, 0);
    // Collecting with no request is true at once.
    EXPECT_TRUE(mRenderer->CollectVoice(&first));
}

TEST_F(Renderer, AFailedLoadLeavesTheOwnerWithoutAVoice) {
    const KQAudioPlayParams params = Params(kqv3D);
    KQAudioEmitter owner;
    tavrin::test::ChannelCapture log(0);
    // True says that the request was accepted, not that the sound will play; the failure comes
    // later, through the collect.
    ASSERT_TRUE(mRenderer->PlaySound(kFailing, params, &owner));
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 63u);
    EXPECT_FALSE(mRenderer->CollectVoice(&owner));
    Frame();
    EXPECT_NE(log.Text().find("**LOAD FAILED: 80\n"), std::string::npos) << log.Text();
    // A collect returns true once the request is over, however it ended, so only the owner's voice
    // tells a failure from a success.
    EXPECT_TRUE(mRenderer->CollectVoice(&owner));
    EXPECT_EQ(owner.GetVoice(), nullptr);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);
}

TEST_F(Renderer, CancellingDuringALoadReturnsTheVoiceAndTheReferenceWhenItEnds) {
    // A request keeps the emitter's parameters until it completes, as an emitter keeps them.
    const KQAudioPlayParams params = Params(kqv2D);
    KQAudioEmitter owner;
    ASSERT_TRUE(mRenderer->PlaySound(kCached, params, &owner));
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 127u);
    mRenderer->CancelSound(&owner);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 1u) << "the load still runs";
    // The heap still has the request in hand, so the renderer keeps it and its voice until the
    // load ends; the frames run until then, up to the bound.
    for (int i = 0; i < 10000 && mRenderer->GetPendingRequests() > 0; ++i) Frame();
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mHeap.GetEntry(kCached)->mRefCount, 0);
    // The cancel drops the play and not the data: with no references left the sound stays cached.
    EXPECT_TRUE(mHeap.GetEntry(kCached)->IsCached());
    EXPECT_EQ(owner.GetVoice(), nullptr);

    // Cancelling a completed request stops its voice.
    KQAudioEmitter late;
    // The next sound along, since kCached is in memory by now and would start without a request.
    ASSERT_TRUE(mRenderer->PlaySound(kCached + 1, params, &late));
    for (int i = 0; i < 10000 && mRenderer->GetActiveSourceVoices() == 0; ++i) Frame();
    ASSERT_EQ(mRenderer->GetActiveSourceVoices(), 1u) << "completed, not yet collected";
    mRenderer->CancelSound(&late);
    EXPECT_EQ(mRenderer->GetPendingRequests(), 0u);
    EXPECT_EQ(mRenderer->GetFreeSourceVoices(), 128u);
    EXPECT_EQ(mRenderer->GetActiveSourceVoices(), 0u);
    EXPECT_EQ(mHeap.GetEntry(kCached + 1)->mRefCount, 0);
}

TEST_F(Renderer, EnvironmentsAreTheTwentyFourRooms) {
    plat::AudioDevice* device = mRenderer->GetDirectSound();
    EXPECT_EQ(mRenderer->GetEnvironment(), -1);
    EXPECT_FALSE(device->IsReverbOn());
    mRenderer->SetEnvironment(7);
    EXPECT_TRUE(device->IsReverbOn());
    mRenderer->SetEnvironment(0);
    EXPECT_EQ(mRenderer->GetEnvironment(), 0);
    EXPECT_FALSE(device->IsReverbOn());
    tavrin::test::ChannelCapture log(0);
    // The rooms are 0 to 23, so 24 is the first number past the end; a refusal leaves the room at
    // 0.
    mRenderer->SetEnvironment(24);
    mRenderer->SetEnvironment(-1);
    EXPECT_EQ(mRenderer->GetEnvironment(), 0);
    EXPECT_NE(log.Text().find("sound: environment 24 is refused"), std::string::npos) << log.Text();

    // Right after start-up, environment 0 applies preset 0 again.
    mRenderer.reset();
    mRenderer = std::make_unique<XBAudioRenderer>();
    ASSERT_TRUE(mRenderer->Initialize(&mHeap));
    mRenderer->SetEnvironment(0);
    EXPECT_EQ(mRenderer->GetEnvironment(), 0);
}

// The energy of a click's tail from 200 ms on, in the room given.
double TailEnergy(XBAudioRenderer& renderer, std::int32_t room) {
    renderer.SetEnvironment(room);
    KQAudioEmitter owner;
    KQAudioPlayParams params;
    params.mRoutingFlags = kAudioRoute_FourSpeakers | kAudioRoute_Reverb;
    params.mNoHeadroom = 1;
    // Minus one cannot be an energy, which is a sum of squares, so a failed play fails the test's
    // comparisons instead of passing as silence.
    if (!renderer.PlaySound(kClick, params, &owner)) return -1.0;
    renderer.Update();
    std::vector<std::int16_t> out(48000 * 2);
    renderer.GetDirectSound()->Render(48000, out.data());
    renderer.StopSound(&owner);
    renderer.Update();
    double energy = 0.0;
    // Starts at frame 9600, which is 200 ms at 48,000 frames a second; two channels make that
    // index 19,200.
    for (std::size_t i = 9600 * 2; i < out.size(); ++i) energy += double(out[i]) * out[i];
    // Let the reverb die away before the next room.
    std::vector<std::int16_t> drain(48000 * 2 * 4);
    // These four seconds are thrown away; a tail still sounding would add to the next room's
    // energy.
    renderer.GetDirectSound()->Render(48000 * 4, drain.data());
    return energy;
}

TEST_F(Renderer, AReverberantRoomLengthensAClicksTail) {
    ASSERT_TRUE(mRenderer->GetDirectSound()->HasEffects());
    const double dry = TailEnergy(*mRenderer, 0);
    const double hall = TailEnergy(*mRenderer, 7);
    ASSERT_GE(dry, 0.0);
    // The + 1.0 keeps a bar to clear when the dry tail is pure silence: with dry at 0 the hall
    // must exceed 100.
    EXPECT_GT(hall, 100.0 * (dry + 1.0)) << "dry " << dry << " hall " << hall;
}

TEST_F(Renderer, TheOutputLevelIsTheMeanOfTheFourMetersEverySixthFrame) {
    // Each meter is turned into decibels first and the mean taken after, with 0 counted as -100.
    // So 1, 0, 1, 0 gives (0 - 100 + 0 - 100) / 4 = -50, where the mean of the raw meters, 0.5,
    // would give -6; the last row is (-20 - 20 - 40 - 40) / 4 = -30.
    struct Case {
        float meters[4];
        std::int16_t level;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0},
        {{0.5f, 0.5f, 0.5f, 0.5f}, -6},
        {{0.0f, 0.0f, 0.0f, 0.0f}, -100},  // silence: no logarithm, the floor
        {{1.0f, 0.0f, 1.0f, 0.0f}, -50},
        {{0.1f, 0.1f, 0.01f, 0.01f}, -30},
    };
    for (const Case& c : cases) EXPECT_EQ(XBAudioRenderer::LevelOfMeters(c.meters), c.level) << c.meters[0];

    // A full-scale square wave played with no headroom reads about full scale; its half 6 dB below.
    plat::AudioDevice* device = mRenderer->GetDirectSound();
    KQAudioEmitter owner;
    KQAudioPlayParams params = Params(kqv2D, kAudioRoute_FrontPair);
    params.mNoHeadroom = 1;
    params.mLooping = 1;
    std::int16_t levels[2] = {};
    const std::int32_t sounds[2] = {kSquare, kHalfSquare};
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(mRenderer->PlaySound(sounds[s], params, &owner));
        // The level is refreshed on each sixth update, so six must pass before it describes this
        // sound; the counter check below confirms that the loop ended on such a frame.
        for (int frame = 0; frame < 6; ++frame) {
            mRenderer->Update();
            device->RenderFrame(16);
        }
        EXPECT_EQ(mRenderer->GetFrameCounter() % 6, 0u);
        levels[s] = mRenderer->GetOutputLevel();
        mRenderer->StopSound(&owner);
        // Leaves the owner without a voice, so the next sound starts as a fresh play and not as a
        // reuse.
        owner.SetVoice(nullptr);
    }
    EXPECT_GE(levels[0], -5) << levels[0];
    // 16384 is about half of 32767, and 20 log10(0.5) is about -6.02, so the rounded levels lie 6
    // apart.
    EXPECT_EQ(levels[0] - levels[1], 6) << levels[0] << " " << levels[1];
}

TEST_F(Renderer, TheQueueDumpCountsThePlayingSoundsByIdEvery25thFrameWhenSwitchedOn) {
    std::vector<KQAudioEmitter> owners(3);
    const KQAudioPlayParams params = Params(kqv2D);
    ASSERT_TRUE(mRenderer->PlaySound(kSquare, params, &owners[0]));
    ASSERT_TRUE(mRenderer->PlaySound(kClick, params, &owners[1]));
    ASSERT_TRUE(mRenderer->PlaySound(kSquare, params, &owners[2]));
    KQAudioEmitter cached;
    ASSERT_TRUE(mRenderer->PlaySound(kCached, params, &cached));
    ASSERT_TRUE(Collect(cached));
    tavrin::test::ChannelCapture log(0);
    while (mRenderer->GetFrameCounter() % 25 != 24) mRenderer->Update();
    mRenderer->Update();
    EXPECT_EQ(log.Text().find("AUDIO QUEUE DUMP"), std::string::npos) << "off unless switched on";
    XBAudioRenderer::sDumpAudioQueue = true;
    // Any 25 updates in a row hold just one multiple of 25, so one dump is expected.
    for (int i = 0; i < 25; ++i) mRenderer->Update();
    // The switch is static and shared by all renderers, so leaving it on would carry into other
    // tests.
    XBAudioRenderer::sDumpAudioQueue = false;
    const char* rule = "+++++++++++++++++++ AUDIO QUEUE DUMP ****************\n";
    // Four playing sounds: 0 twice, 2 once and the loaded one once. That one is listed under its
    // own heading as 4, not by its sound id 70.
    EXPECT_EQ(log.Text(), std::string(rule) + "+++SOUNDS PLAYING: 4\n+++ID BASE: 0  COUNT: 2\n+++ID BASE: 2  COUNT: 1\n"
                                              "+++ID CACHE: 4  COUNT: 1\n" + rule);
}

}  // namespace
