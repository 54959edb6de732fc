#include "sound/voice/XHVVoiceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SoundRecipes.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "platform/audio/AudioDevice.h"
#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceTestSpeech.h"
#include "sound/SimulationStandIn.h"
#include "sound/voice/VoiceManager.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using plat::VoiceResult;
using plat::VoiceTalkerId;

// An engine that keeps what it is told: the talkers, the last priority of each talker and
// target, and the calls in order; one mode can be made to fail.
class ScriptedEngine : public plat::VoiceEngine {
public:
    // The engine made last. Make sets it and the destructor clears it, so null after Shutdown
    // proves that the engine was destroyed. Both fixtures' Engine() dereference it without a
    // check, so call that only while a manager holds an engine.
    static ScriptedEngine* sLast;
    static plat::VoiceMode sFailingMode;
    static bool sFailMode;
    static std::uint32_t sHeadsets;  // the ports with a headset, a bit each

    // Has the shape of an engine factory, for SetEngineFactory. Ownership goes out through the
    // pointer argument; sLast only watches the object.
    static VoiceResult Make(const plat::VoiceEngineParams&, plat::VoiceEngine** engine) {
        sLast = new ScriptedEngine();
        *engine = sLast;
        return plat::kVoiceOk;
    }
    ~ScriptedEngine() override {
        // An older engine that dies after a newer one was made must not wipe the pointer to the
        // newer one.
        if (sLast == this) sLast = nullptr;
    }

    VoiceResult EnableProcessingMode(plat::VoiceMode mode) override {
        // The call is noted before the result is chosen, so a mode that is made to fail still
        // appears in calls.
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
    VoiceResult SetProcessingMode(std::uint32_t port, plat::VoiceMode mode) override {
        if (port < 4) modes[port] = mode;
        return plat::kVoiceOk;
    }
    VoiceResult RegisterRemoteTalker(const VoiceTalkerId& id) override {
        // Counts up here and down on removal, so 1 means registered once, 2 would be a double
        // registration, and 0 a registration that was undone. The entry stays in the map after
        // removal, so the map's size tells how many different talkers were ever registered.
        ++registered[Key(id)];
        return plat::kVoiceOk;
    }
    VoiceResult UnregisterRemoteTalker(const VoiceTalkerId& id) override {
        --registered[Key(id)];
        return plat::kVoiceOk;
    }
    VoiceResult SetMixBinMapping(const VoiceTalkerId& id, std::uint32_t target, std::uint32_t bin,
                                 std::int32_t volume) override {
        // Bin and volume are folded into one number to keep the pair small: bin 26 at volume 0 is
        // stored as 26, and at volume -5 it would be 21, because the unsigned sum wraps round.
        mapping[Key(id)] = {target, bin + std::uint32_t(volume)};
        return plat::kVoiceOk;
    }
    VoiceResult SetPlaybackPriority(const VoiceTalkerId& id, std::uint32_t target, std::uint32_t priority) override {
        priorities[{Key(id), target}] = priority;
        return plat::kVoiceOk;
    }
    bool IsTalking(const VoiceTalkerId&) override { return talking; }
    std::uint32_t GetLocalTalkerStatus(std::uint32_t port) override {
        // The shift is done first, then the mask. With 0x7, port 2 gives 7 >> 2 = 1, a headset,
        // and port 3 gives 0, so kVoiceNoHeadset.
        return (sHeadsets >> port & 1u) ? 0 : plat::kVoiceNoHeadset;
    }
    VoiceResult SubmitIncomingChatData(const VoiceTalkerId&, const std::uint8_t*, std::uint32_t size) override {
        submitted.push_back(size);
        return plat::kVoiceOk;
    }
    VoiceResult DoWork(std::uint32_t) override { return plat::kVoiceOk; }
    VoiceResult VoiceMailRecord(std::uint32_t port, std::uint32_t ms, std::uint32_t size, std::uint8_t*) override {
        calls.push_back("record " + std::to_string(port) + " " + std::to_string(ms) + " " + std::to_string(size));
        return refuseMail ? plat::kVoiceFail : plat::kVoiceOk;
    }
    VoiceResult VoiceMailPlay(std::uint32_t port, std::uint32_t size, const std::uint8_t*, bool speakers) override {
        calls.push_back("play " + std::to_string(port) + " " + std::to_string(size) + (speakers ? " speakers" : " headset"));
        return refuseMail ? plat::kVoiceFail : plat::kVoiceOk;
    }
    VoiceResult VoiceMailStop(std::uint32_t port) override {
        calls.push_back("stop " + std::to_string(port));
        return plat::kVoiceOk;
    }
    VoiceResult RegisterSpeechRecognitionBank(const std::uint8_t* data, std::uint32_t size) override {
        bank = data ? size : 0;
        return plat::kVoiceOk;
    }

    // Packs a talker into one map key with the guest number in the two lowest bits: id 5 with
    // guest 2 gives 22, and id 5 with guest 0 gives 20. The tests look up guest 0 by writing the
    // id times 4. The ids made here use 48 bits, so the multiplication loses nothing.
    static std::uint64_t Key(const VoiceTalkerId& id) { return id.xuid * 4 + id.guest; }
    // Returns the last priority the engine was given for a talker and target, where targets 0 to 3
    // are the ports and 4 the speakers. The id is put together from the two words, the high one
    // from mWords[1], and the guest is the low two bits of the flags. 0xDEAD means the engine was
    // never told, which keeps that case apart from a priority of 0 and from the never value
    // 0xFFFFFFFF.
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
    plat::VoiceMode modes[4] = {};
    std::vector<std::uint32_t> submitted;
    std::uint32_t bank = 0;
    bool refuseMail = false;
};
ScriptedEngine* ScriptedEngine::sLast = nullptr;
plat::VoiceMode ScriptedEngine::sFailingMode = plat::VoiceMode::Chat;
bool ScriptedEngine::sFailMode = false;
// Ports 0 to 2 have a headset and port 3 has none; the priority test depends on that difference.
// The VoiceChat fixture sets this to 0 for its own tests and puts 0x7 back in TearDown.
std::uint32_t ScriptedEngine::sHeadsets = 0x7;

// Keeps the packet sizes of each port and the headset status changes in order, and drops the other
// callbacks. Only the test on the platform engine reads what is kept; elsewhere it just fills the
// callback argument that Initialize demands.
class NoCallbacks : public plat::VoiceCallbacks {
public:
    void LocalChatDataReady(std::uint32_t port, const std::uint8_t*, std::uint32_t size) override {
        if (port < 4) chat[port].push_back(size);
    }
    void CommunicatorStatusUpdate(std::uint32_t port, std::uint32_t status) override {
        statuses.push_back({port, status});
    }
    void SpeechRecognized(std::uint32_t, const plat::VoiceSpeechResult*, std::uint32_t) override {}
    void VoiceMailDataReady(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void VoiceMailStopped(std::uint32_t) override {}
    std::vector<std::uint32_t> chat[4];
    std::vector<std::pair<std::uint32_t, std::uint32_t>> statuses;
};

// Makes an online id whose high word is fixed, so Talker(1) is the 64-bit value 0x9000 << 32 | 1,
// the number the tests spell out when they look into the registered map. The flags carry the guest
// number in their low two bits.
XUID Talker(std::uint32_t id, std::uint32_t flags = 0) {
    XUID xuid;
    xuid.mWords[0] = id;
    xuid.mWords[1] = 0x9000;
    xuid.mUserFlags = flags;
    return xuid;
}

// The fixture has the same name as the manager class of the game. Inside this namespace the plain
// name means the fixture, which is why the code further down writes ::VoiceManager for the class.
class VoiceManager : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch is static and the creation test leaves it on, so it has to be reset before an
        // engine is made here.
        ScriptedEngine::sFailMode = false;
        mDevice.Open({});
        mManager.SetEngineFactory(&ScriptedEngine::Make);
        // A small table, so that a test fills it with three talkers and sees the fourth refused.
        mParams.maxRemoteTalkers = 3;
        ASSERT_EQ(mManager.Initialize(&mDevice, &mParams, &mCallbacks), 0);
        ASSERT_NE(ScriptedEngine::sLast, nullptr);
        for (std::uint32_t port = 0; port < 4; ++port) ASSERT_EQ(mManager.RegisterLocalTalker(port), 0);
    }
    ScriptedEngine& Engine() { return *ScriptedEngine::sLast; }

    // The manager is declared last, so it is destroyed first, while the device, the parameters and
    // the callbacks it was given still exist. Keep it below them.
    plat::AudioDevice mDevice;
    plat::VoiceEngineParams mParams;
    NoCallbacks mCallbacks;
    XHVVoiceManager mManager;
};

TEST_F(VoiceManager, CreationEnablesTheModesInOrderAndStopsAtTheFirstFailure) {
    const std::vector<std::string> start = {"mode 1", "mode 2", "mode 3", "callbacks"};
    // Only the first four calls are compared, because SetUp has already added a "local" line for
    // each of the four ports behind them.
    EXPECT_EQ(std::vector<std::string>(Engine().calls.begin(), Engine().calls.begin() + 4), start);
    mManager.Shutdown();
    EXPECT_EQ(ScriptedEngine::sLast, nullptr) << "the engine is released";

    ScriptedEngine::sFailMode = true;
    ScriptedEngine::sFailingMode = plat::VoiceMode::SpeechRecognition;
    XHVVoiceManager failing;
    failing.SetEngineFactory(&ScriptedEngine::Make);
    tavrin::test::AssertRecorder asserts;
    // The factory succeeds here and enabling a mode fails, so this covers a manager that already
    // holds an engine when it has to give up. It must hand back the failure and end with no
    // engine, after which adding a talker fails instead of reaching for a null pointer.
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
    // Two adds, one registration: the second add reports success without going to the engine.
    EXPECT_EQ(Engine().registered[std::uint64_t(0x9000ull << 32 | 1) * 4], 1);
    const XHVVoiceManager::RemoteTalker* record = mManager.GetRemoteTalker(0);
    // A new record starts at the never value on each port, so nobody hears a talker until a
    // priority is set for the port.
    for (std::uint32_t port = 0; port < 4; ++port) EXPECT_EQ(record->mPriority[port], 0xFFFFFFFFu);
    // The speakers' mapping: target 4, bin 26 at volume 0.
    EXPECT_EQ(Engine().mapping.begin()->second, (std::pair<std::uint32_t, std::uint32_t>{4, 26}));
    // A guest of the same console is another talker; the other flag bits are not.
    EXPECT_EQ(mManager.AddRemoteTalker(Talker(1, 1)), 0);
    // Only the low two bits choose the guest: 0x100 & 3 is 0, so this is Talker(1) again and the
    // count stays at 2.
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
    // Uses count and not the index operator, since indexing would create the entry whose absence
    // is being checked.
    EXPECT_EQ(Engine().registered.count(std::uint64_t(0x9000ull << 32 | 3) * 4), 0u);
    EXPECT_EQ(mManager.SetTalkerPriority(Talker(3), 0, 1), kE_FAIL) << "not registered";
}

// Removal fills the hole with the last record instead of shifting the rest: 1, 2, 3 becomes 3, 2.
// An index into the table, or a record pointer got from one, therefore doesn't keep meaning the
// same talker across a removal.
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

// Follows one talker through the rules that turn a port's own priority into what the engine is
// told. A headset target gets the never value while its port is muted or plays over the speakers.
// The speaker target gets the smallest priority among the ports that use the speakers and aren't
// blocked, or never when there is none.
TEST_F(VoiceManager, PrioritiesFollowTheMuteFlagsAndTheSpeakers) {
    const XUID talker = Talker(5);
    ASSERT_EQ(mManager.AddRemoteTalker(talker), 0);
    // Ports 0 to 3 get priorities 1 to 4; port 1 keeps its 2 through muting and unmuting, which is
    // checked further down.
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
    // Port 1 still uses its headset, so the speaker setting of the other two leaves its priority
    // alone.
    EXPECT_EQ(Engine().Priority(talker, 1), 2u);
    // A blocked speaker port no longer competes; a priority of never never does.
    mManager.SetTalkerBlocked(talker, 2, true);
    // With port 2 blocked, only port 0 competes and its 3 wins. Once port 0 is set to never too,
    // nothing is left for the speakers.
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
    // The engine says the talker is talking and port 3 still has speaker playback on, so the false
    // result can only come from the missing local talker.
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
    // A file that can't be opened must be reported as false, so that a wrong path doesn't pass for
    // a silent headset.
    EXPECT_FALSE(plat::SetVoiceInput(0, (path + ".missing").c_str()));
    ASSERT_TRUE(plat::SetVoiceInput(0, path.c_str()));
    EXPECT_EQ(engine->GetLocalTalkerStatus(0), 0u);
    ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::Chat), 0);
    // 120 steps of 20 ms are 2400 ms of microphone time. In all of them the headset status may be
    // reported only once, when it changes, and not on each step.
    for (int frame = 0; frame < 120; ++frame) engine->DoWork(20);
    ASSERT_EQ(callbacks.statuses.size(), 1u);
    EXPECT_EQ(callbacks.statuses[0], (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    ASSERT_GT(callbacks.chat[0].size(), 20u);
    for (std::uint32_t size : callbacks.chat[0]) EXPECT_LE(size, 81u);

    // The same speech from another console: talking on a port that hears it, for 250 ms.
    const XUID other = Talker(42);
    ASSERT_EQ(manager.AddRemoteTalker(other), 0);
    // The new record is at never on each port, so port 0 needs a real priority before it can hear
    // this talker.
    manager.SetTalkerPriority(other, 0, 1);
    const std::vector<std::int16_t> speech = tavrin::test::ReadWaveSamples(path);
    plat::VoiceEncoder encoder;
    std::uint8_t packet[plat::kVoiceMaxPacketBytes];
    // A loud stretch of the phrase.
    std::size_t loud = 0;
    // Looks through whole windows of 320 samples, 20 ms at 16000 samples a second, for the first
    // with a peak above 8000. The bound skips a shorter piece at the end, so the inner loop can't
    // read past the samples. If no window is loud enough, the start of the phrase is used.
    for (std::size_t at = 0; at + 320 <= speech.size(); at += 320) {
        int peak = 0;
        for (std::size_t i = at; i < at + 320; ++i) peak = std::max(peak, std::abs(int(speech[i])));
        if (peak > 8000) {
            loud = at;
            break;
        }
    }
    // Sends three frames in a row, from loud, loud + 320 and loud + 640. The id is built from the
    // same two words as the registered talker's, or the engine would count the packets for
    // somebody else.
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t bytes = encoder.Encode(speech.data() + loud + 320 * i, packet, sizeof packet);
        VoiceTalkerId id;
        id.xuid = std::uint64_t(other.mWords[1]) << 32 | other.mWords[0];
        ASSERT_EQ(engine->SubmitIncomingChatData(id, packet, bytes), 0);
    }
    EXPECT_TRUE(manager.IsTalking(other, 0));
    // Moves the engine's clock 300 ms on with no new packet, past the 250 ms for which a talker
    // counts as talking.
    engine->DoWork(300);
    EXPECT_FALSE(manager.IsTalking(other, 0)) << "its last packet is 300 ms old";
    // The inputs are set by a free function and not on this engine, so they would still be there
    // for the tests that follow.
    plat::ClearVoiceInputs();
}


// --- The voice-chat manager over the scripted engine: this console is system 1, system 2 a
// peer; the network stand-in holds the players' records and the messages sent.
class PlayersNetwork : public IVokNetworkMgr {
public:
    // Gives null for a player without a record. The record still belongs to this network.
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& player) const override {
        auto found = players.find(player.GetByte());
        return found == players.end() ? nullptr : found->second.get();
    }
    // Stores a fresh record for the player and returns it for further changes. The record lives on
    // the heap, so adding other players doesn't move it, but a second Add for the same player
    // destroys the first record and any reference to it.
    VokPlayerInfo& Add(KQPlayerID player, std::uint64_t user, bool banned = false) {
        auto& info = players[player.GetByte()];
        info = std::make_unique<VokPlayerInfo>();
        plat::XUID xuid{};
        xuid.qwUserID = user;
        info->GetOnlineUserInfo().SetOnlineUserId(xuid);
        info->SetFlag(kPlayerFlag_VoiceBanned, banned);
        return *info;
    }
    std::map<std::uint8_t, std::unique_ptr<VokPlayerInfo>> players;
};

// Counts the messages of this console's bus it listens to.
class Listener {
public:
    // Notes each message id and the payload a test asks about: the byte count of a local voice
    // message is payload 1, and the port of a headset message is payload 0. The lists grow over
    // the whole test, so the tests compare complete lists or the last entry.
    void Heard(KQGameMessage* msg) {
        ids.push_back(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_LocalVoiceChat) sizes.push_back(msg->GetPayloadUChar(1));
        if (msg->GetMessageID() == kMsgID_VoiceDeviceInserted || msg->GetMessageID() == kMsgID_VoiceDeviceRemoved)
            ports.push_back(msg->GetPayloadULong(0));
    }
    std::vector<std::uint16_t> ids;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> ports;
};

// Stands in for the simulation and keeps the words that arrive as orders. It answers true, that
// is, the order was taken.
class Orders : public sound_test::SimulationStandIn {
public:
    bool HandleVoiceCommand(std::int32_t word) override {
        words.push_back(word);
        return true;
    }
    std::vector<std::int32_t> words;
};

// Builds what ::VoiceManager looks up while it runs, in the order it is needed: drives and grammar
// file, class utilities, message manager, then directory, network and state. Only then is the
// manager made and started. TearDown goes the other way.
class VoiceChat : public ::testing::Test {
protected:
    static constexpr std::uint8_t kLocal = 1;
    static constexpr std::uint8_t kPeer = 2;

    void SetUp() override {
        ScriptedEngine::sFailMode = false;
        ScriptedEngine::sHeadsets = 0;  // headsets come by their status updates
        tavrin::test::UseTemporaryDrives();
        // 300 bytes is less than one 2048-byte step, so the grammar test can see the size being
        // rounded up. The file must exist before Initialize, which gives no voice without it.
        WriteGrammar(std::string(300, 'g'));
        KQClassUtils::Create()->Initialize();
        mMessages = KQGameMessageMgr::Create();
        ASSERT_EQ(mMessages->Initialize(), 0);
        mDirectory.SetLocalSystemID(kLocal);
        KQPlayerIDSet all;
        // One bit a player: 0x0F gives this console players 0 to 3, one for each port, and 0x01
        // gives the peer player 0 alone.
        all.SetSystemPlayers(kLocal, 0x0F);
        all.SetSystemPlayers(kPeer, 0x01);
        mDirectory.SetAllPlayerIDSets(all);
        // Set returns the object that was installed before. It is kept so that TearDown can put it
        // back and no pointer to this fixture's members outlives the test.
        mPreviousDirectory = IKQSystemDirectory::Set(&mDirectory);
        mPreviousNetwork = IVokNetworkMgr::Set(&mNetwork);
        mGame.SetVoiceSetting(1);
        mState.mGameDescription = &mGame;
        mPreviousState = IVokStateMgr::Set(&mState);
        for (std::uint16_t id : {kMsgID_LocalVoiceChat, kMsgID_VoiceDeviceInserted, kMsgID_VoiceDeviceRemoved,
                                 kMsgID_VoiceMailRecorded}) {
            KQGameMessageHandler<Listener>::Register(&mListener, id, &Listener::Heard);
        }
        mDevice.Open({});
        mVoice = std::make_unique<::VoiceManager>();
        // The factory and the device must be given before Initialize, because that is where the
        // engine is created from them.
        mVoice->SetEngineFactory(&ScriptedEngine::Make);
        mVoice->SetAudioDevice(&mDevice);
        mVoice->Initialize();
        ASSERT_TRUE(mVoice->IsInitialized());
    }
    void TearDown() override {
        mVoice.reset();
        ScriptedEngine::sHeadsets = 0x7;
        for (std::uint16_t id : {kMsgID_LocalVoiceChat, kMsgID_VoiceDeviceInserted, kMsgID_VoiceDeviceRemoved,
                                 kMsgID_VoiceMailRecorded}) {
            mMessages->UnregisterProcessor(id, &mListener);
        }
        IVokStateMgr::Set(mPreviousState);
        IVokNetworkMgr::Set(mPreviousNetwork);
        IKQSystemDirectory::Set(mPreviousDirectory);
        // Deleted last, after the voice manager is gone and the listener has been taken off its
        // message ids.
        delete mMessages;
    }
    // The ASSERT makes a failed write fatal, but it returns only from this helper; the calling
    // test goes on.
    static void WriteGrammar(const std::string& bytes) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "sound/speech_en.xsr", bytes));
    }
    ScriptedEngine& Engine() { return *ScriptedEngine::sLast; }
    // Announces that a system joined or left a channel, with the payload in the order system,
    // channel, scope. The tests look at the outcome right after the call, so they count on a local
    // send being delivered at once.
    void Logical(std::uint16_t id, std::uint8_t system, std::uint8_t channel) {
        KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<char>(system));
            msg->AddPayload(channel);
            msg->AddPayload(kSystemScope_Slaves);
        });
    }
    // Hands the voice handler a message as if it came from another console. Payload 1 is the
    // talker, 2 the byte count and 3 a pointer to the bytes; the destination set names the players
    // who should hear it. A count of 0 stands for the real size.
    void RemoteVoice(KQPlayerID talker, const KQPlayerIDSet& listeners, std::vector<std::uint8_t> bytes,
                     std::uint8_t count = 0) {
        // The message carries only a pointer, so the bytes are kept in a member, which outlives
        // the message.
        mVoiceBytes = std::move(bytes);
        // Straight to the handler: a local send would aim the message at this console alone.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_RemoteVoiceChat);
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(talker.GetByte());
        msg->AddPayload(count ? count : static_cast<std::uint8_t>(mVoiceBytes.size()));
        msg->AddPayload(static_cast<void*>(mVoiceBytes.data()));
        msg->SetDestinationSet(listeners);
        mVoice->HandleRemoteVoiceChat(msg);
        // Gives up the reference that Create returned; this message isn't passed to the bus.
        msg->Release();
    }
    // Status 0 reports a headset present; the tests send 1 for one that was pulled out.
    void Insert(std::uint32_t port) { mVoice->CommunicatorStatusUpdate(port, 0); }

    KQGameMessageMgr* mMessages = nullptr;
    KQSystemDirectoryByHand<IKQSystemDirectory> mDirectory;
    PlayersNetwork mNetwork;
    VokGameInfo mGame;
    VokStateStandIn mState;
    Listener mListener;
    plat::AudioDevice mDevice;
    std::unique_ptr<::VoiceManager> mVoice;
    std::vector<std::uint8_t> mVoiceBytes;
    IKQSystemDirectory* mPreviousDirectory = nullptr;
    IVokNetworkMgr* mPreviousNetwork = nullptr;
    IVokStateMgr* mPreviousState = nullptr;
};

// Each packet takes one length byte more than its data. 249 bytes fill the queue to 250, 5 more
// would make 256 and are refused with the size unchanged, and 4 more make exactly 255.
TEST(ChatDataQueue, FillsToExactly255AndDropsWhatWouldPassIt) {
    ChatDataQueue queue;
    const std::uint8_t bytes[255] = {};
    ASSERT_TRUE(queue.addData(249, bytes));
    EXPECT_EQ(queue.mSize, 250);
    EXPECT_FALSE(queue.addData(5, bytes)) << "250 + 1 + 5 passes 255";
    EXPECT_EQ(queue.mSize, 250);
    EXPECT_TRUE(queue.addData(4, bytes));
    EXPECT_EQ(queue.mSize, 255);
    EXPECT_EQ(queue.mData[250], 4) << "the length byte before the packet";
}

TEST_F(VoiceChat, QueuedVoiceLeavesOnceAFrameUnlessTheGameForbidsVoice) {
    const std::uint8_t packet[10] = {};
    mVoice->LocalChatDataReady(2, packet, 10);
    mVoice->LocalChatDataReady(2, packet, 10);
    mVoice->Update();
    // Each packet of 10 is stored with its length byte, so two make 11 + 11 = 22. Comparing the
    // whole list also proves that just one message was sent.
    EXPECT_EQ(mListener.sizes, std::vector<std::uint32_t>{22}) << "one message for the port's whole queue";
    EXPECT_EQ(mVoice->GetChatQueue(2).mSize, 0);

    mGame.SetVoiceSetting(0);
    mVoice->LocalChatDataReady(1, packet, 10);
    mVoice->Update();
    EXPECT_EQ(mListener.sizes.size(), 1u) << "voice setting 0: nothing sent";
    EXPECT_EQ(mVoice->GetChatQueue(1).mSize, 0) << "and the queue is discarded";
}

// Incoming voice is checked at both ends: which ports may hear the talker, and which packets reach
// the engine.
TEST_F(VoiceChat, RemoteVoicePlaysForTheListenersOnlyAndNeverTheConsolesOwn) {
    // The player record has to exist before the system joins the channel, because the talker's
    // online id is taken from it.
    mNetwork.Add(KQPlayerID::Make(kPeer, 0), 77);
    mNetwork.Add(KQPlayerID::Make(kLocal, 0), 55);
    Logical(kMsgID_AddLogicalSystem, kPeer, kSystemChannel_Chat);
    ASSERT_EQ(mVoice->GetXHV().GetRemoteTalkerCount(), 1u);

    KQPlayerIDSet onlyTwo;
    // Bit 2 is local player 2, who sits at port 2. That port gets priority 0 and the other three
    // get never.
    onlyTwo.SetSystemPlayers(kLocal, 1u << 2);
    // Read as length 3 with bytes 1, 2, 3, then length 2 with bytes 9, 9. The engine should see
    // sizes 3 and 2.
    RemoteVoice(KQPlayerID::Make(kPeer, 0), onlyTwo, {3, 1, 2, 3, 2, 9, 9});
    const XHVVoiceManager::RemoteTalker* talker = mVoice->GetXHV().GetRemoteTalker(0);
    EXPECT_EQ(std::vector<std::uint32_t>(talker->mPriority, talker->mPriority + 4),
              (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}));
    EXPECT_EQ(Engine().submitted, (std::vector<std::uint32_t>{3, 2})) << "each packet after its length byte";

    // A length byte past the count ends the walk without that packet.
    Engine().submitted.clear();
    // After the packet of 2, the length byte says 9 but only one byte is left, so nothing more may
    // be read or submitted.
    RemoteVoice(KQPlayerID::Make(kPeer, 0), onlyTwo, {2, 1, 1, 9, 1});
    EXPECT_EQ(Engine().submitted, std::vector<std::uint32_t>{2});

    Engine().submitted.clear();
    RemoteVoice(KQPlayerID::Make(kLocal, 0), onlyTwo, {1, 5});
    EXPECT_TRUE(Engine().submitted.empty()) << "this console's own talker";
}

TEST_F(VoiceChat, LogicalSystemsOfTheVoiceChannelRegisterTalkersAndOpenThePorts) {
    mNetwork.Add(KQPlayerID::Make(kPeer, 0), 77, /*banned=*/true);
    // Player 3 of this console is banned, which has to keep port 3 closed while the other ports
    // open.
    mNetwork.Add(KQPlayerID::Make(kLocal, 3), 55, /*banned=*/true);
    Logical(kMsgID_AddLogicalSystem, kPeer, kSystemChannel_Sim);
    Logical(kMsgID_AddLogicalSystem, kLocal, kSystemChannel_Sim);
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::Inactive) << "another channel changes nothing";

    Logical(kMsgID_AddLogicalSystem, kPeer, kSystemChannel_Chat);
    EXPECT_EQ(mVoice->GetXHV().GetRemoteTalkerCount(), 0u) << "a voice-banned player is never a talker";
    Logical(kMsgID_AddLogicalSystem, kLocal, kSystemChannel_Chat);
    for (std::uint32_t port = 0; port < 3; ++port) {
        EXPECT_EQ(Engine().modes[port], plat::VoiceMode::Chat) << port;
        // The fixture starts with no headsets and this test inserts none, so the opened ports fall
        // back to the speakers.
        EXPECT_TRUE(mVoice->GetXHV().IsSpeakerPlayback(port)) << "no headset: the speakers";
    }
    EXPECT_EQ(Engine().modes[3], plat::VoiceMode::Inactive) << "the banned local player's port";

    Logical(kMsgID_RemoveLogicalSystem, kLocal, kSystemChannel_Chat);
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::Inactive);
    // Leaving the channel makes the engine's port inactive, but the manager remembers the wanted
    // mode apart from the active one, so it can be restored later.
    EXPECT_EQ(mVoice->GetPortData(0).mEnabledMode, plat::VoiceMode::Chat) << "kept for the return";
}

// The port's wanted mode outlives the headset: pulling it stops the port and turns speaker
// playback on, and putting it back undoes both without a new join message. Each change also sends
// one message with the port number.
TEST_F(VoiceChat, AHeadsetPulledParksThePortAndItsReturnRestoresIt) {
    Insert(1);
    Logical(kMsgID_AddLogicalSystem, kLocal, kSystemChannel_Chat);
    ASSERT_EQ(Engine().modes[1], plat::VoiceMode::Chat);
    EXPECT_FALSE(mVoice->GetXHV().IsSpeakerPlayback(1));
    mVoice->CommunicatorStatusUpdate(1, 1);
    EXPECT_EQ(Engine().modes[1], plat::VoiceMode::Inactive);
    EXPECT_TRUE(mVoice->GetXHV().IsSpeakerPlayback(1));
    Insert(1);
    EXPECT_EQ(Engine().modes[1], plat::VoiceMode::Chat);
    EXPECT_FALSE(mVoice->GetXHV().IsSpeakerPlayback(1));
    EXPECT_EQ(mListener.ids, (std::vector<std::uint16_t>{kMsgID_VoiceDeviceInserted, kMsgID_VoiceDeviceRemoved,
                                                         kMsgID_VoiceDeviceInserted}));
    EXPECT_EQ(mListener.ports, (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST_F(VoiceChat, RecognisedWordsAreStoredAndOrderedByTheirConfidence) {
    Orders orders;
    Insert(0);
    mVoice->EnableSpeechRecognition(true);
    ASSERT_EQ(Engine().modes[0], plat::VoiceMode::SpeechRecognition);
    // Unlike chat, recognition has no use for the speakers, so a port without a headset stays
    // inactive.
    EXPECT_EQ(Engine().modes[1], plat::VoiceMode::Inactive) << "no headset: recognition waits for one";
    struct Case {
        float confidence;
        std::int32_t stored;
        bool order;
    };
    // The limits from both sides. Below 20 the word isn't stored, from 20 on it is stored, and
    // only above 40 does it become an order, so exactly 40.0 still gives none.
    const Case cases[] = {{19.9f, -1, false}, {20.0f, 4, false}, {40.0f, 4, false}, {40.5f, 4, true}};
    for (const Case& c : cases) {
        // Leaving recognition and entering it again starts each case afresh, so a case doesn't
        // build on what the one before it left behind.
        mVoice->SetPortMode(0, plat::VoiceMode::Chat);
        mVoice->SetPortMode(0, plat::VoiceMode::SpeechRecognition);
        orders.words.clear();
        const plat::VoiceSpeechResult result{4, c.confidence};
        mVoice->SpeechRecognized(0, &result, 1);
        EXPECT_EQ(mVoice->GetPortData(0).mLastWord, c.stored) << c.confidence;
        EXPECT_EQ(orders.words.size(), c.order ? 1u : 0u) << c.confidence;
    }
    // With a count of 0 the pointer is null and must not be read. The last word stays 4 and isn't
    // reset to -1.
    mVoice->SpeechRecognized(0, nullptr, 0);
    EXPECT_EQ(mVoice->GetPortData(0).mLastWord, 4) << "a count of 0 changes nothing";
}

TEST_F(VoiceChat, TheGrammarIsRoundedUpAndWithoutOneThereIsNoVoice) {
    // The buffer grows in steps of 2048 bytes: 300 takes one step, and 5000 takes three, 6144. The
    // engine is given the rounded size, not the file's length.
    EXPECT_EQ(mVoice->GetGrammarBufferSize(), 2048u);
    EXPECT_EQ(Engine().bank, 2048u);
    mVoice->Shutdown();
    WriteGrammar(std::string(5000, 'g'));
    mVoice->Initialize();
    EXPECT_EQ(mVoice->GetGrammarBufferSize(), 6144u);
    mVoice->Initialize();
    EXPECT_EQ(mVoice->GetGrammarBufferSize(), 6144u) << "a second start does nothing";

    // The second call finds nothing left to release and must do nothing.
    mVoice->Shutdown();
    mVoice->Shutdown();
    std::remove((tavrin::test::HostDir('d') + "/sound/speech_en.xsr").c_str());
    tavrin::test::AssertRecorder asserts;
    mVoice->Initialize();
    EXPECT_FALSE(mVoice->IsInitialized());
    EXPECT_EQ(::VoiceManager::GrammarFileFor(6), std::string("D:\\SOUND\\SPEECH_EN.XSR"));
    EXPECT_EQ(::VoiceManager::GrammarFileFor(3), std::string("D:\\SOUND\\SPEECH_GR.XSR"));

    // Without a device the engine does not start: the manager stays off, nothing registered.
    ::VoiceManager bare;
    bare.SetEngineFactory(&ScriptedEngine::Make);
    // The file was removed above, so it is written again; otherwise the start would fail for want
    // of a grammar and say nothing about the device.
    WriteGrammar("grammar");
    bare.Initialize();
    EXPECT_FALSE(bare.IsInitialized()) << "no sound manager, no device";
}

// Follows the one voice mail slot through recording, playing and the ways each can go wrong.
// Whatever happens, the port has to return to the mode it had before, here speech recognition on
// port 0.
TEST_F(VoiceChat, VoiceMailRecordsPlaysAndGivesThePortBack) {
    Insert(0);
    mVoice->EnableSpeechRecognition(true);
    // The recording needs this buffer; its presence when the data arrive decides whether they are
    // kept.
    mVoice->CreateRecordingBuffer();
    ASSERT_TRUE(mVoice->StartRecording(0));
    EXPECT_EQ(Engine().calls.back(), "record 0 15000 18842");
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::VoiceMail);
    // The 15000 ms end arrives while still recording.
    mVoice->VoiceMailDataReady(0, 15000, 900);
    EXPECT_TRUE(mVoice->HasRecordedVoice());
    EXPECT_EQ(mVoice->GetRecordingBuffer()->GetDuration(), 15000u);
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::SpeechRecognition) << "the previous mode";
    EXPECT_EQ(mListener.ids.back(), kMsgID_VoiceMailRecorded);

    // Port 1 has no headset: over the speakers; the end of the clip restores its mode.
    ASSERT_TRUE(mVoice->PlayRecordingBuffer(1));
    EXPECT_EQ(Engine().calls.back(), "play 1 900 speakers");
    {
        tavrin::test::AssertRecorder asserts;
        // Port 1 is still playing, so port 0 is refused until VoiceMailStopped arrives.
        EXPECT_FALSE(mVoice->PlayRecordingBuffer(0)) << "one at a time";
    }
    mVoice->VoiceMailStopped(1);
    EXPECT_EQ(mVoice->GetVoiceMailState().state, VoiceMailState::kStopped);
    EXPECT_EQ(Engine().modes[1], plat::VoiceMode::Inactive);
    ASSERT_TRUE(mVoice->PlayRecordingBuffer(0));
    EXPECT_EQ(Engine().calls.back(), "play 0 900 headset");
    mVoice->VoiceMailStopped(0);

    // A downloaded clip of no length, or of another codec, is refused.
    VoiceClip* clip = mVoice->GetAcceptedVoiceClip();
    clip->SetValidVoiceData(true);
    // Marked valid and with a duration, but its data length is still unset, which alone is enough
    // for a refusal. The length is then set to 100 so that the next refusal is due to the codec.
    clip->SetDuration(1000);
    EXPECT_FALSE(mVoice->PlayAcceptedVoiceClip(0));
    clip->SetDataLength(100);
    clip->SetCodec(2);
    EXPECT_FALSE(mVoice->PlayAcceptedVoiceClip(0));

    // A stopped recording whose data arrive after the buffer went: ignored, the mode back.
    ASSERT_TRUE(mVoice->StartRecording(0));
    // Stopping succeeds at once, but the recording counts only when the engine reports its data,
    // so there is nothing to play yet.
    ASSERT_TRUE(mVoice->StopRecording());
    EXPECT_FALSE(mVoice->HasRecordedVoice()) << "the data are still to come";
    mVoice->ReleaseRecordingBuffer();
    mVoice->VoiceMailDataReady(0, 500, 40);
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::SpeechRecognition);
    // Ports are 0 to 3, so 4 stands for no active port.
    EXPECT_EQ(mVoice->GetVoiceMailState().activePort, 4);

    // A refused recording gives the port back too.
    mVoice->CreateRecordingBuffer();
    Engine().refuseMail = true;
    EXPECT_FALSE(mVoice->StartRecording(0));
    EXPECT_EQ(Engine().modes[0], plat::VoiceMode::SpeechRecognition);
}


// The grammar soundmake writes, spoken by espeak-ng in two voices: every order is heard as
// its own word id, confidently enough to be an order.
class Words : public plat::VoiceCallbacks {
public:
    void LocalChatDataReady(std::uint32_t, const std::uint8_t*, std::uint32_t) override {}
    void CommunicatorStatusUpdate(std::uint32_t, std::uint32_t) override {}
    void SpeechRecognized(std::uint32_t, const plat::VoiceSpeechResult* results, std::uint32_t count) override {
        if (count) heard.push_back(results[0]);
    }
    void VoiceMailDataReady(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void VoiceMailStopped(std::uint32_t) override {}
    std::vector<plat::VoiceSpeechResult> heard;
};

TEST(SquadGrammar, EveryOrderIsRecognisedAsItsWordInTwoVoices) {
    const std::string root = tavrin::test::UseTemporaryDrives();
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the orders";
    plat::ClearVoiceInputs();
    const std::string text = SpeechGrammar();
    // The position in this list is the word id the grammar must give: "flank left" is 0, "regroup"
    // 2 and "protect" 11. Keep the order in step with the grammar.
    const std::vector<std::string> orders = {"flank left", "flank right", "regroup",        "advance",
                                             "plant charge", "suppress", "medic",          "attack vehicle",
                                             "use object", "escort",     "laze target",    "protect"};
    plat::VoiceEngineParams params;
    plat::VoiceEngine* made = nullptr;
    ASSERT_EQ(plat::CreateVoiceEngine(params, &made), plat::kVoiceOk);
    std::unique_ptr<plat::VoiceEngine> engine(made);
    for (plat::VoiceMode mode : {plat::VoiceMode::Chat, plat::VoiceMode::SpeechRecognition, plat::VoiceMode::VoiceMail})
        engine->EnableProcessingMode(mode);
    Words words;
    engine->SetCallbackInterface(&words);
    // One byte more than the text, so the engine gets the closing zero too.
    ASSERT_EQ(engine->RegisterSpeechRecognitionBank(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                                    static_cast<std::uint32_t>(text.size() + 1)), plat::kVoiceOk);
    for (const char* voice : {"en", "en-us"}) {
        for (std::size_t word = 0; word < orders.size(); ++word) {
            const std::string wave = root + "/order.wav";
            // The synthesiser's output goes to a file of its own and sox turns it into 16000 Hz,
            // mono, 16 bits. With -R sox uses the same random numbers on each run, so the samples,
            // and with them the confidence, don't vary because of it.
            const std::string speak = "espeak-ng -v " + std::string(voice) + " -w '" + wave + ".22k.wav' '" +
                                      orders[word] + "' >/dev/null 2>&1 && sox -R '" + wave + ".22k.wav' -r 16000 -c 1 -b 16 '" +
                                      wave + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(speak.c_str()), 0);
            plat::ClearVoiceInputs();
            ASSERT_TRUE(plat::SetVoiceInput(0, wave.c_str()));
            // Each phrase starts on a newly registered port, and the mode is set again afterwards.
            engine->UnregisterLocalTalker(0);
            ASSERT_EQ(engine->RegisterLocalTalker(0), plat::kVoiceOk);
            ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::SpeechRecognition), plat::kVoiceOk);
            words.heard.clear();
            // 150 steps of 20 ms give each order 3 seconds, and exactly one phrase may come out of
            // them.
            for (int frame = 0; frame < 150; ++frame) engine->DoWork(20);
            ASSERT_EQ(words.heard.size(), 1u) << voice << " " << orders[word];
            EXPECT_EQ(words.heard[0].word, static_cast<std::int32_t>(word)) << voice << " " << orders[word];
            // 40 is the confidence ::VoiceManager demands before it passes a word on as an order,
            // so a lower score would be recognised but not obeyed.
            EXPECT_GT(words.heard[0].confidence, 40.0f) << voice << " " << orders[word];
        }
    }
    // A word outside the grammar gives no order.
    const std::string wave = root + "/banana.wav";
    ASSERT_TRUE(tavrin::test::SpeakToWave("banana", wave));
    plat::ClearVoiceInputs();
    ASSERT_TRUE(plat::SetVoiceInput(0, wave.c_str()));
    engine->UnregisterLocalTalker(0);
    ASSERT_EQ(engine->RegisterLocalTalker(0), plat::kVoiceOk);
    ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::SpeechRecognition), plat::kVoiceOk);
    words.heard.clear();
    for (int frame = 0; frame < 150; ++frame) engine->DoWork(20);
    // The recogniser may still offer its nearest word, as long as the score is too low for an
    // order. Hearing nothing passes as well.
    for (const plat::VoiceSpeechResult& result : words.heard) EXPECT_LE(result.confidence, 40.0f) << result.word;
    plat::ClearVoiceInputs();
}

// A headset's line is quiet for a while before the player speaks: the speech detector takes
// its first frames for an utterance, which gives no phrase and must not keep the recogniser
// from hearing the order after it.
TEST(SquadGrammar, AnOrderAfterAQuietLeadInIsHeard) {
    const std::string root = tavrin::test::UseTemporaryDrives();
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the order";
    const std::string text = SpeechGrammar();
    const std::string wave = root + "/regroup.wav";
    // "pad 3 0" puts three seconds of silence before the word and none after it.
    const std::string speak = "espeak-ng -w '" + wave + ".22k.wav' regroup >/dev/null 2>&1 && sox -R '" + wave +
                              ".22k.wav' -r 16000 -c 1 -b 16 '" + wave + "' pad 3 0 >/dev/null 2>&1";
    ASSERT_EQ(std::system(speak.c_str()), 0);
    plat::VoiceEngineParams params;
    plat::VoiceEngine* made = nullptr;
    ASSERT_EQ(plat::CreateVoiceEngine(params, &made), plat::kVoiceOk);
    std::unique_ptr<plat::VoiceEngine> engine(made);
    engine->EnableProcessingMode(plat::VoiceMode::SpeechRecognition);
    Words words;
    engine->SetCallbackInterface(&words);
    ASSERT_EQ(engine->RegisterSpeechRecognitionBank(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                                    static_cast<std::uint32_t>(text.size() + 1)), plat::kVoiceOk);
    plat::ClearVoiceInputs();
    ASSERT_TRUE(plat::SetVoiceInput(0, wave.c_str()));
    ASSERT_EQ(engine->RegisterLocalTalker(0), plat::kVoiceOk);
    ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::SpeechRecognition), plat::kVoiceOk);
    // 250 steps of 20 ms make 5 seconds: 3 for the silence and 2 for the word.
    for (int frame = 0; frame < 250; ++frame) engine->DoWork(20);
    plat::ClearVoiceInputs();
    // Exactly one result: the quiet start must not give a phrase of its own, and the word after it
    // must not be lost. Its id 2 is the place of "regroup" in the list of orders.
    ASSERT_EQ(words.heard.size(), 1u);
    EXPECT_EQ(words.heard[0].word, 2);
    EXPECT_GT(words.heard[0].confidence, 40.0f);
}

}  // namespace
