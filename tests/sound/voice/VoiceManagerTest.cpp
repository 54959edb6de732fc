#include "sound/voice/XHVVoiceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceTestSpeech.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using plat::VoiceResult;
using plat::VoiceTalkerId;

// An engine that keeps what it is told: the talkers, the last priority of each talker and
// target, and the calls in order; one mode can be made to fail.
class ScriptedEngine : public plat::VoiceEngine {
public:
    static ScriptedEngine* sLast;
    static plat::VoiceMode sFailingMode;
    static bool sFailMode;

    static VoiceResult Make(const plat::VoiceEngineParams&, plat::VoiceEngine** engine) {
        sLast = new ScriptedEngine();
        *engine = sLast;
        return plat::kVoiceOk;
    }
    ~ScriptedEngine() override {
        if (sLast == this) sLast = nullptr;
    }

    VoiceResult EnableProcessingMode(plat::VoiceMode mode) override {
        calls.push_back("mode " + std::to_string(int(mode)));
        return sFailMode && mode == sFailingMode ? plat::kVoiceFail : plat::kVoiceOk;
    }
    VoiceResult SetCallbackInterface(plat::VoiceCallbacks*) override {
        calls.push_back("callbacks");
        return plat::kVoiceOk;
    }
    VoiceResult RegisterLocalTalker(std::uint32_t port) override {
        calls.push_back("local " + std::to_string(port));
        return plat::kVoiceOk;
    }
    VoiceResult UnregisterLocalTalker(std::uint32_t port) override {
        calls.push_back("unlocal " + std::to_string(port));
        return plat::kVoiceOk;
    }
    VoiceResult SetProcessingMode(std::uint32_t, plat::VoiceMode) override { return plat::kVoiceOk; }
    VoiceResult RegisterRemoteTalker(const VoiceTalkerId& id) override {
        ++registered[Key(id)];
        return plat::kVoiceOk;
    }
    VoiceResult UnregisterRemoteTalker(const VoiceTalkerId& id) override {
        --registered[Key(id)];
        return plat::kVoiceOk;
    }
    VoiceResult SetMixBinMapping(const VoiceTalkerId& id, std::uint32_t target, std::uint32_t bin,
                                 std::int32_t volume) override {
        mapping[Key(id)] = {target, bin + std::uint32_t(volume)};
        return plat::kVoiceOk;
    }
    VoiceResult SetPlaybackPriority(const VoiceTalkerId& id, std::uint32_t target, std::uint32_t priority) override {
        priorities[{Key(id), target}] = priority;
        return plat::kVoiceOk;
    }
    bool IsTalking(const VoiceTalkerId&) override { return talking; }
    std::uint32_t GetLocalTalkerStatus(std::uint32_t port) override { return port == 3 ? plat::kVoiceNoHeadset : 0; }
    VoiceResult SubmitIncomingChatData(const VoiceTalkerId&, const std::uint8_t*, std::uint32_t) override {
        return plat::kVoiceOk;
    }
    VoiceResult DoWork(std::uint32_t) override { return plat::kVoiceOk; }

    static std::uint64_t Key(const VoiceTalkerId& id) { return id.xuid * 4 + id.guest; }
    std::uint32_t Priority(const XUID& x, std::uint32_t target) {
        VoiceTalkerId id;
        id.xuid = std::uint64_t(x.mWords[1]) << 32 | x.mWords[0];
        id.guest = x.mUserFlags & 3;
        auto found = priorities.find({Key(id), target});
        return found == priorities.end() ? 0xDEADu : found->second;
    }

    std::vector<std::string> calls;
    std::map<std::uint64_t, int> registered;
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> mapping;
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint32_t> priorities;
    bool talking = true;
};
ScriptedEngine* ScriptedEngine::sLast = nullptr;
plat::VoiceMode ScriptedEngine::sFailingMode = plat::VoiceMode::Chat;
bool ScriptedEngine::sFailMode = false;

class NoCallbacks : public plat::VoiceCallbacks {
public:
    void LocalChatDataReady(std::uint32_t port, const std::uint8_t*, std::uint32_t size) override {
        if (port < 4) chat[port].push_back(size);
    }
    void CommunicatorStatusUpdate(std::uint32_t port, std::uint32_t status) override {
        statuses.push_back({port, status});
    }
    void SpeechRecognized(std::uint32_t, const char*) override {}
    void VoiceMailDataReady(std::uint32_t, const std::uint8_t*, std::uint32_t) override {}
    void VoiceMailStopped(std::uint32_t) override {}
    std::vector<std::uint32_t> chat[4];
    std::vector<std::pair<std::uint32_t, std::uint32_t>> statuses;
};

XUID Talker(std::uint32_t id, std::uint32_t flags = 0) {
    XUID xuid;
    xuid.mWords[0] = id;
    xuid.mWords[1] = 0x9000;
    xuid.mUserFlags = flags;
    return xuid;
}

class VoiceManager : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedEngine::sFailMode = false;
        mDevice.Open({});
        mManager.SetEngineFactory(&ScriptedEngine::Make);
        mParams.maxRemoteTalkers = 3;
        ASSERT_EQ(mManager.Initialize(&mDevice, &mParams, &mCallbacks), 0);
        ASSERT_NE(ScriptedEngine::sLast, nullptr);
        for (std::uint32_t port = 0; port < 4; ++port) ASSERT_EQ(mManager.RegisterLocalTalker(port), 0);
    }
    ScriptedEngine& Engine() { return *ScriptedEngine::sLast; }

    plat::AudioDevice mDevice;
    plat::VoiceEngineParams mParams;
    NoCallbacks mCallbacks;
    XHVVoiceManager mManager;
};

TEST_F(VoiceManager, CreationEnablesTheModesInOrderAndStopsAtTheFirstFailure) {
    const std::vector<std::string> start = {"mode 1", "mode 2", "mode 3", "callbacks"};
    EXPECT_EQ(std::vector<std::string>(Engine().calls.begin(), Engine().calls.begin() + 4), start);
    mManager.Shutdown();
    EXPECT_EQ(ScriptedEngine::sLast, nullptr) << "the engine is released";

    ScriptedEngine::sFailMode = true;
    ScriptedEngine::sFailingMode = plat::VoiceMode::SpeechRecognition;
    XHVVoiceManager failing;
    failing.SetEngineFactory(&ScriptedEngine::Make);
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(failing.Initialize(&mDevice, &mParams, &mCallbacks), plat::kVoiceFail);
    EXPECT_TRUE(asserts.Fired("SUCCEEDED(hr)"));
    EXPECT_EQ(failing.GetEngine(), nullptr);
    EXPECT_EQ(failing.AddRemoteTalker(Talker(1)), kE_FAIL);
    // All three must be given.
    asserts.Clear();
    EXPECT_EQ(failing.Initialize(nullptr, &mParams, &mCallbacks), kE_FAIL);
    EXPECT_FALSE(asserts.None());
}

TEST_F(VoiceManager, TheTableKeepsOneRecordATalkerAndRefusesWhatItMustNotHold) {
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(1)), 0);
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(1)), 0);
    EXPECT_EQ(mManager.GetRemoteTalkerCount(), 1u);
    EXPECT_EQ(Engine().registered[std::uint64_t(0x9000ull << 32 | 1) * 4], 1);
    const XHVVoiceManager::RemoteTalker* record = mManager.GetRemoteTalker(0);
    for (std::uint32_t port = 0; port < 4; ++port) EXPECT_EQ(record->mPriority[port], 0xFFFFFFFFu);
    // The speakers' mapping: target 4, bin 26 at volume 0.
    EXPECT_EQ(Engine().mapping.begin()->second, (std::pair<std::uint32_t, std::uint32_t>{4, 26}));
    // A guest of the same console is another talker; the other flag bits are not.
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(1, 1)), 0);
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(1, 0x100)), 0);
    EXPECT_EQ(mManager.GetRemoteTalkerCount(), 2u);
    // Voice forbidden by the talker's own setting: refused, never registered.
    const std::size_t before = Engine().registered.size();
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(7, 0x10000)), kE_FAIL);
    EXPECT_EQ(Engine().registered.size(), before);
    // A full table refuses without telling the engine.
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(2)), 0);
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(3)), kE_FAIL);
    EXPECT_EQ(mManager.GetRemoteTalkerCount(), 3u);
    EXPECT_EQ(Engine().registered.count(std::uint64_t(0x9000ull << 32 | 3) * 4), 0u);
    EXPECT_EQ(mManager.SetTalkerPriority(Talker(3), 0, 1), kE_FAIL) << "not registered";
}

TEST_F(VoiceManager, RemovingTheFirstOfThreeMovesTheThirdIntoItsPlace) {
    for (std::uint32_t id = 1; id <= 3; ++id) ASSERT_EQ(mManager.AddRemoteTalker(Talker(id)), 0);
    EXPECT_EQ(mManager.RemoveRemoteTalker(Talker(1)), 0);
    ASSERT_EQ(mManager.GetRemoteTalkerCount(), 2u);
    EXPECT_EQ(mManager.GetRemoteTalker(0)->mXUID[0], 3u);
    EXPECT_EQ(mManager.GetRemoteTalker(1)->mXUID[0], 2u);
    EXPECT_EQ(Engine().registered[std::uint64_t(0x9000ull << 32 | 1) * 4], 0);
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(mManager.RemoveRemoteTalker(Talker(1)), kE_FAIL);
    mManager.RemoveAllRemoteTalkers();
    EXPECT_EQ(mManager.GetRemoteTalkerCount(), 0u);
    EXPECT_EQ(Engine().registered[std::uint64_t(0x9000ull << 32 | 3) * 4], 0);
}

TEST_F(VoiceManager, PrioritiesFollowTheMuteFlagsAndTheSpeakers) {
    const XUID talker = Talker(5);
    ASSERT_EQ(mManager.AddRemoteTalker(talker), 0);
    for (std::uint32_t port = 0; port < 4; ++port) mManager.SetTalkerPriority(talker, port, port + 1);
    // Muted on port 1: port 1 never, port 0 its priority.
    EXPECT_EQ(mManager.SetTalkerMuted(talker, 1, true), 0);
    EXPECT_EQ(Engine().Priority(talker, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Engine().Priority(talker, 0), 1u);
    EXPECT_EQ(Engine().Priority(talker, 4), 0xFFFFFFFFu) << "no port on the speakers";
    EXPECT_FALSE(mManager.IsTalking(talker, 1));
    EXPECT_TRUE(mManager.IsTalking(talker, 0));
    mManager.SetTalkerMuted(talker, 1, false);

    // Ports 0 and 2 on the speakers with priorities 3 and 1: their headsets never, the speakers 1.
    mManager.SetTalkerPriority(talker, 0, 3);
    mManager.SetTalkerPriority(talker, 2, 1);
    mManager.SetSpeakerPlayback(0, true);
    mManager.SetSpeakerPlayback(2, true);
    EXPECT_TRUE(mManager.IsSpeakerPlayback(2));
    EXPECT_EQ(Engine().Priority(talker, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Engine().Priority(talker, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Engine().Priority(talker, 4), 1u);
    EXPECT_EQ(Engine().Priority(talker, 1), 2u);
    // A blocked speaker port no longer competes; a priority of never never does.
    mManager.SetTalkerBlocked(talker, 2, true);
    EXPECT_EQ(Engine().Priority(talker, 4), 3u);
    mManager.SetTalkerPriority(talker, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Engine().Priority(talker, 4), 0xFFFFFFFFu);

    // Port 3 has no headset: it hears nobody unless it uses the speakers.
    mManager.SetTalkerPriority(talker, 3, 2);
    EXPECT_FALSE(mManager.IsTalking(talker, 3));
    mManager.SetSpeakerPlayback(3, true);
    EXPECT_TRUE(mManager.IsTalking(talker, 3));
    Engine().talking = false;
    EXPECT_FALSE(mManager.IsTalking(talker, 3));
    EXPECT_FALSE(mManager.IsTalking(Talker(99), 1)) << "not registered";
    mManager.UnregisterLocalTalker(3);
    Engine().talking = true;
    EXPECT_FALSE(mManager.IsTalking(talker, 3)) << "no local talker";
}

// The real engine: a scripted microphone's speech in packets of at most 81 bytes, and a
// remote talker talking while its packets are fresh and loud.
TEST(VoiceManagerOnTheEngine, AHeadsetsSpeechReachesTheOtherSideAsTalking) {
    const std::string path = tavrin::test::UseTemporaryDrives() + "/headset.wav";
    if (!tavrin::test::SpeakToWave("Contact, left side", path)) GTEST_SKIP() << "espeak-ng and sox make the phrase";
    plat::AudioDevice device;
    device.Open({});
    NoCallbacks callbacks;
    plat::VoiceEngineParams params;
    params.maxRemoteTalkers = 4;
    XHVVoiceManager manager;
    ASSERT_EQ(manager.Initialize(&device, &params, &callbacks), 0);
    plat::VoiceEngine* engine = manager.GetEngine();
    ASSERT_EQ(manager.RegisterLocalTalker(0), 0);
    EXPECT_EQ(engine->GetLocalTalkerStatus(0), plat::kVoiceNoHeadset) << "no microphone yet";
    EXPECT_FALSE(plat::SetVoiceInput(0, (path + ".missing").c_str()));
    ASSERT_TRUE(plat::SetVoiceInput(0, path.c_str()));
    EXPECT_EQ(engine->GetLocalTalkerStatus(0), 0u);
    ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::Chat), 0);
    for (int frame = 0; frame < 120; ++frame) engine->DoWork(20);
    ASSERT_EQ(callbacks.statuses.size(), 1u);
    EXPECT_EQ(callbacks.statuses[0], (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    ASSERT_GT(callbacks.chat[0].size(), 20u);
    for (std::uint32_t size : callbacks.chat[0]) EXPECT_LE(size, 81u);

    // The same speech from another console: talking on a port that hears it, for 250 ms.
    const XUID other = Talker(42);
    ASSERT_EQ(manager.AddRemoteTalker(other), 0);
    manager.SetTalkerPriority(other, 0, 1);
    const std::vector<std::int16_t> speech = tavrin::test::ReadWaveSamples(path);
    plat::VoiceEncoder encoder;
    std::uint8_t packet[plat::kVoiceMaxPacketBytes];
    // A loud stretch of the phrase.
    std::size_t loud = 0;
    for (std::size_t at = 0; at + 320 <= speech.size(); at += 320) {
        int peak = 0;
        for (std::size_t i = at; i < at + 320; ++i) peak = std::max(peak, std::abs(int(speech[i])));
        if (peak > 8000) {
            loud = at;
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t bytes = encoder.Encode(speech.data() + loud + 320 * i, packet, sizeof packet);
        VoiceTalkerId id;
        id.xuid = std::uint64_t(other.mWords[1]) << 32 | other.mWords[0];
        ASSERT_EQ(engine->SubmitIncomingChatData(id, packet, bytes), 0);
    }
    EXPECT_TRUE(manager.IsTalking(other, 0));
    engine->DoWork(300);
    EXPECT_FALSE(manager.IsTalking(other, 0)) << "its last packet is 300 ms old";
    plat::ClearVoiceInputs();
}

}  // namespace
