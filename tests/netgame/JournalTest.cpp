// The message journal on string streams: what a recording holds (the start time, then each
// message's class id and body, never the excluded ones), playback at the recorded times in
// file order, the pseudo systems 61 and 62, and recordings that end early or hold a record
// no class reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameManagerFixture.h"
#include "netgame/messages/KQGenericMessage.h"
#include "state/IVokStateMgr.h"

namespace {

using netgame_test::ManagerTest;
using netgame_test::Seen;

constexpr std::uint16_t kRecorded = 500;
constexpr std::uint16_t kOther = 501;

// Recorder and player work on separate streams, so a test decides through PlayBack() or in_.str()
// what the player reads.
class JournalTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The manager exists only after ManagerTest::SetUp(). It gets pointers to both streams,
        // and TearDown() deletes it before these members are destroyed.
        manager_->SetJournalStreams(&in_, &out_);
        // SeenOf() and Values() find only messages whose id is listed here.
        Watch({kRecorded, kOther, kMsgID_JournalPlayDone, kMsgID_AddPhysicalSystem, kMsgID_AddLogicalSystem,
               kMsgID_RemovePhysicalSystem});
        // A host with one client: what goes to the simulation channel passes the send path.
        Systems(2, 0);
    }
    void Journal(std::uint16_t id) { Local(id, [](KQGameMessage*) {}); }
    // A message of the id at the time to every system of the simulation channel.
    void SendAt(std::uint16_t id, float time, int value) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetTimestamp(time);
        msg->AddPayload(value);
        msg->SetDestination(kSystemChannel_Sim, kSystemScope_All);
        // Delivered within the call, so a test can compare out_ or the seen messages right after
        // SendAt().
        IKQGameMessageMgr::Send(msg, true);
        msg->Release();
    }
    // The recording made so far, as the player's input.
    void PlayBack() {
        // str() copies what is recorded so far and puts the read position back to the start.
        // clear() drops the end or fail state an earlier playback may have left, which would make
        // every read fail.
        in_.str(out_.str());
        in_.clear();
        // Emptied before the start message, so later counts cover the playback alone; check what
        // the recording sent before calling PlayBack().
        seen_.clear();
        Journal(kMsgID_JournalPlayStart);
    }
    std::vector<int> Values(std::uint16_t id) const {
        std::vector<int> values;
        // Order of arrival. A message without payloads makes at(0) throw.
        for (const Seen& seen : SeenOf(id)) values.push_back(std::stoi(seen.payloads.at(0)));
        return values;
    }
    std::istringstream in_;
    std::ostringstream out_;
};

TEST_F(JournalTest, AnEmptyRecordingEndsAtTheFirstStep) {
    Journal(kMsgID_JournalRecordStart);
    EXPECT_TRUE(manager_->IsJournalRecordActive());
    EXPECT_EQ(manager_->GetJournalRecordSystemID(), 61);
    EXPECT_EQ(manager_->GetPhysicalSystemType(61), kPhysicalSystem_Journal);
    Journal(kMsgID_JournalRecordStop);
    EXPECT_FALSE(manager_->IsJournalRecordActive());
    EXPECT_EQ(out_.str().size(), 4u) << "the start time alone";
    EXPECT_EQ(SeenOf(kMsgID_RemovePhysicalSystem).size(), 1u);
    PlayBack();
    EXPECT_TRUE(manager_->IsJournalPlayActive());
    EXPECT_EQ(manager_->GetJournalPlaySystemID(), 62);
    ASSERT_EQ(SeenOf(kMsgID_AddLogicalSystem).size(), 1u);
    // System, channel and scope, in the order AddSystem() of the fixture writes them; channel 1 is
    // the simulation channel.
    EXPECT_EQ(SeenOf(kMsgID_AddLogicalSystem)[0].payloads, (std::vector<std::string>{"62", "1", "2"}));
    EXPECT_TRUE(SeenOf(kMsgID_JournalPlayDone).empty());
    // The start message alone doesn't finish even an empty recording; the end comes with an
    // update. Frame() without an argument runs one update and adds no time.
    Frame();
    EXPECT_EQ(SeenOf(kMsgID_JournalPlayDone).size(), 1u);
    EXPECT_FALSE(manager_->IsJournalPlayActive());
    // 255 stands for no system.
    EXPECT_EQ(manager_->GetJournalPlaySystemID(), 255);
}

TEST_F(JournalTest, RecordsPlayAtTheirTimesInFileOrder) {
    Journal(kMsgID_JournalRecordStart);
    SendAt(kRecorded, 0.0f, 1);
    SendAt(kRecorded, 0.0f, 2);   // the same time: the same step
    SendAt(kRecorded, 1.0f, 3);   // ahead: it holds back the next one
    SendAt(kRecorded, 0.5f, 4);
    SendAt(kMsgID_Quit, 0.0f, 9);  // never recorded
    Journal(kMsgID_JournalRecordStop);
    const std::string bytes = out_.str();
    // Start time, then four generic records (class id 166 first).
    ASSERT_GT(bytes.size(), 6u);
    // The id follows the four bytes of the start time, low byte first: A6 00 gives 0xA6 | 0x00 <<
    // 8 = 166. The casts keep A6 from turning negative where char is signed.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8, kClassID_KQGenericMessage);

    PlayBack();
    Frame();
    EXPECT_EQ(Values(kRecorded), (std::vector<int>{1, 2}));
    for (const Seen& seen : SeenOf(kRecorded)) EXPECT_EQ(seen.sender, 62) << "replayed under the player's system";
    // At 0.6 s record 4 (0.5 s) is due, but record 3 (1.0 s) is not.
    Frame(600);
    EXPECT_EQ(Values(kRecorded), (std::vector<int>{1, 2})) << "record 4 waits behind record 3";
    // Now 1.1 s in all: record 3 comes due and frees record 4 behind it.
    Frame(500);
    EXPECT_EQ(Values(kRecorded), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(SeenOf(kMsgID_Quit).empty());
    EXPECT_EQ(SeenOf(kMsgID_JournalPlayDone).size(), 1u);
}

TEST_F(JournalTest, AMessageNotRecordedStillGoesToThePeers) {
    // The factory has to be known before the state request below, which makes the set; Last() is
    // null until then.
    manager_->AddTransition(2, &netgame_test::RecordingSet::Make);
    manager_->SetSystemLinkGame();
    KQSendMessage(kMsgID_GameStateRequest, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(1, 2, 25, 0));
        msg->AddPayloadULong(0);
    });
    netgame_test::RecordingSet* set = netgame_test::RecordingSet::Last();
    ASSERT_NE(set, nullptr);
    Journal(kMsgID_JournalRecordStart);
    // Taken after the start, so the start time is already counted and any growth is a record.
    const std::size_t before = out_.str().size();
    SendAt(kMsgID_Quit, 0.0f, 1);
    EXPECT_EQ(out_.str().size(), before);
    // sent is never emptied, so the next message brings it to 2.
    EXPECT_EQ(set->sent.size(), 1u);
    SendAt(kOther, 0.0f, 5);
    EXPECT_GT(out_.str().size(), before);
    EXPECT_EQ(set->sent.size(), 2u);
    EXPECT_EQ(Values(kOther), (std::vector<int>{5})) << "and this console still handles it";
    Journal(kMsgID_JournalRecordStart);
    EXPECT_NE(log_.Text().find("a recording runs already, ignored"), std::string::npos);
}

TEST_F(JournalTest, ABrokenRecordingEndsPlaybackWithALine) {
    const std::string start(4, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    // The lengths are needed because the bytes include zeros: "\xA6\x00" without its 2 would stop
    // after one byte and become the case cut in the class id. That case also has to stay before
    // the last one, whose longer line contains its text, as the loop doesn't clear the log.
    const Case cases[] = {
        {"no start time", std::string(2, '\0'), "ends before its start time"},
        {"a start time of minus infinity", std::string("\x00\x00\x80\xFF", 4) + std::string("\xA6\x00", 2),
         "start time is not a finite number"},
        {"a class without adapter", start + std::string("\x05\x00\x01\x02", 4), "has no network message class"},
        {"cut in the class id", start + std::string("\xA6", 1), "ends inside a record"},
        {"cut in the body", start + std::string("\xA6\x00\xF4\x01\x0C", 5), "ends inside a record of class 166"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        in_.str(each.bytes);
        in_.clear();
        seen_.clear();
        Journal(kMsgID_JournalPlayStart);
        Frame();
        EXPECT_NE(log_.Text().find(each.line), std::string::npos) << log_.Text();
        EXPECT_FALSE(manager_->IsJournalPlayActive());
        EXPECT_TRUE(SeenOf(kRecorded).empty());
    }
    // Counted over all the cases: a broken recording is logged and ends playback, but is not a
    // fatal error.
    EXPECT_EQ(fatal_.Count(), 0u);
}

TEST_F(JournalTest, OnlyThisConsoleStartsOrStops) {
    // System 1 is the client SetUp() made known, so the sender is refused for being another
    // console, not for being unknown.
    for (const std::uint16_t id : {kMsgID_JournalRecordStart, kMsgID_JournalPlayStart, kMsgID_JournalRecordStop,
                                   kMsgID_JournalPlayDone, kMsgID_JournalPlayAbort})
        Arrive(id, 1, [](KQGameMessage*) {});
    EXPECT_FALSE(manager_->IsJournalRecordActive());
    EXPECT_FALSE(manager_->IsJournalPlayActive());
    // The two flags would also be false had nothing arrived; this line shows that the start was
    // received and refused.
    EXPECT_NE(log_.Text().find("dropped kMsgID_JournalRecordStart"), std::string::npos) << log_.Text();
}

}  // namespace
