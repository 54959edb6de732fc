// The trace's lines as the bus delivers messages: every payload class written as it holds its
// value, long texts and records cut with their length, a line bounded, and the trace reading
// each message after every other processor without changing it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageNames.h"
#include "main/trace/VokTrace.h"
#include "support/ProgramRun.h"

namespace {

using bus_test::BusTest;
using bus_test::MessageRef;

// A record of n bytes of its own stream form.
class BigRecord : public KQObject {
public:
    explicit BigRecord(std::size_t n) : mSize(n) {}
    std::uint16_t GetClassID() const override { return 4000; }
    void Write(std::ostream& out) const override {
        // The bytes count up from 0 and wrap after 255, so the start of any record reads 000102 in
        // hex.
        for (std::size_t i = 0; i < mSize; ++i) out.put(static_cast<char>(i & 0xFF));
    }
    // Frees itself, so a record has to be made with new.
    void Destroy() override { delete this; }

private:
    std::size_t mSize;
};

class TraceTest : public BusTest {
protected:
    // The file is opened before the trace is attached to the bus, which the base fixture has to
    // set up first.
    void SetUp() override {
        BusTest::SetUp();
        path_ = std::filesystem::path(tavrin::test::HostDir('z')) / "trace.jsonl";
        int error = 0;
        ASSERT_TRUE(VokTraceOpen(path_.c_str(), &error)) << error;
        VokTraceAttach();
    }
    void TearDown() override {
        // Closed while the bus still stands, before the base fixture takes it down.
        VokTraceClose();
        BusTest::TearDown();
    }
    // Reads the file while the trace still has it open, so the tests also rely on each line being
    // written out by the time the send returns.
    std::vector<std::string> Lines() {
        std::istringstream in(tavrin::test::ReadFile(path_));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::filesystem::path path_;
};

TEST_F(TraceTest, WritesEachPayloadAsItsClassHoldsIt) {
    // The 7 comes back as "f" at the head of the line.
    VokTraceBeginFrame(7);
    MessageRef msg(kMsgID_GameStateChanged);
    msg->AddPayload(true);
    msg->AddPayload(-3);
    // Above the largest signed 32-bit value, so it would show as negative if written as signed.
    msg->AddPayload(4000000000u);
    msg->AddPayload(1.5f);
    // JSON has no number for this, so the trace is expected to write the quoted word "nan".
    msg->AddPayload(std::nanf(""));
    msg->AddPayload(KQVector3(1.0f, -2.0f, 0.25f));
    // A quote, a line break and a byte above 127: each must be escaped, or the record would break,
    // split over two lines or stop being plain ASCII.
    msg->AddPayload("say \"hi\"\n\xE9");
    msg->AddPayload(u"\u00E9t\u00E9");
    // An address differs from run to run; the fixed word "ptr" lets the whole line be compared
    // exactly.
    msg->AddPayload(static_cast<void*>(msg.get()));
    KQGameMessage* inner = KQGameMessage::Create(kMsgID_Quit);
    inner->AddPayload(2);
    msg->AddPayload(inner);
    // The outer message holds its own reference, so the inner one lives on until the send.
    inner->Release();
    IKQGameMessageMgr::SendLocal(msg.get());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "{\"f\":7,\"t\":0.000,\"msg\":\"kMsgID_GameStateChanged\",\"id\":44,\"from\":0,\"p\":[true,-3,4000000000,"
              "1.5,\"nan\",[1,-2,0.25],\"say \\\"hi\\\"\\u000a\\u00e9\",\"\\u00e9t\\u00e9\",\"ptr\","
              "{\"msg\":\"kMsgID_Quit\",\"id\":" + std::to_string(kMsgID_Quit) + ",\"from\":0,\"p\":[2]}]}");
}

TEST_F(TraceTest, CutsLongTextsAndRecordsAndBoundsTheLine) {
    MessageRef msg(kMsgID_GameStateChanged);
    msg->AddPayload(std::string(5000, 'x').c_str());
    msg->AddPayload(new BigRecord(3));
    msg->AddPayload(new BigRecord(5000));
    // 160000 characters, well past the 64 KiB bound, in texts that each stay below the 4096 at
    // which a single text is cut.
    for (int i = 0; i < 40; ++i) msg->AddPayload(std::string(4000, 'y').c_str());
    // AddPayload(KQObject*) takes its own reference; the test's goes with the message's.
    for (std::uint32_t i = 1; i <= 2; ++i) msg->GetPayload(i)->Release();
    IKQGameMessageMgr::SendLocal(msg.get());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_NE(line.find("{\"text\":\"" + std::string(4096, 'x') + "\",\"len\":5000,\"cut\":true}"), std::string::npos);
    EXPECT_NE(line.find("{\"class\":4000,\"len\":3,\"hex\":\"000102\"}"), std::string::npos);
    EXPECT_NE(line.find("{\"class\":4000,\"len\":5000,\"hex\":\"000102"), std::string::npos);
    // The quote before the comma makes this match a cut record, whose hex text comes last; in a
    // cut text the length stands there.
    EXPECT_NE(line.find("\",\"cut\":true}"), std::string::npos);
    // The 8192 spare bytes leave room to finish a payload begun just under the bound.
    EXPECT_LT(line.size(), 64u * 1024u + 8192u) << "the line stops soon after 64 KiB";
    EXPECT_NE(line.find("],\"more\":"), std::string::npos) << "and counts what it left out";
}

// The trace's processor runs after every other one, whatever their priorities, and a
// message without a name in the table is written by its number.
TEST_F(TraceTest, ReadsEveryMessageLastAndNamesUnnamedOnesByNumber) {
    struct Listener {
        std::vector<std::string> seen;
        void On(KQGameMessage* msg) {
            seen.push_back("listener");
            // The message is sent without payloads, so a 9 in the trace can only mean the trace
            // read it after this handler.
            msg->AddPayload(9);
        }
    } listener;
    KQGameMessageHandler<Listener>::Register(&listener, kMsgID_Quit, &Listener::On, -100);
    MessageRef quit(kMsgID_Quit);
    IKQGameMessageMgr::SendLocal(quit.get());
    std::uint16_t unnamed = 1;
    while (KQMessageNames().IsNamed(unnamed)) ++unnamed;
    // The search for a nameless id must end within the ids the bus accepts, or the send below
    // would prove nothing.
    ASSERT_LE(unnamed, mgr_->GetMaxMessageID());
    MessageRef other(unnamed);
    IKQGameMessageMgr::SendLocal(other.get());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"p\":[9]"), std::string::npos) << "written after the listener had it: " << lines[0];
    // The number stands without quotes, unlike a name.
    EXPECT_NE(lines[1].find("\"msg\":" + std::to_string(unnamed) + ","), std::string::npos) << lines[1];
    // The listener is local to the test, so the bus must let go of it before it is destroyed.
    mgr_->UnregisterProcessor(kMsgID_Quit, &listener);
}

}  // namespace
