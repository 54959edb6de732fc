// Records inside game messages between consoles: the game description, a platoon-leader
// update, the score table and a mission leave the host's bus as bytes, are read back on a
// client and reach its processors equal to what was sent; classes kept off the wire,
// classes a processor does not expect and damaged records drop the message with a line.
#include <sstream>
#include <string>
#include <vector>

#include "data/DataFileClasses.h"
#include "data/character/ActorData.h"
#include "data/mission/MissionFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "state/RulesFixture.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/records/VokGameInfo.h"
#include "state/records/VokShooterTable.h"
#include "state/statemgr/VokStateMgr.h"

namespace state_test {
namespace {

std::string Written(const KQObject* object) {
    std::ostringstream out;
    object->Write(out);
    return out.str();
}

// Every message that leaves this console, as the bytes the network carries.
class WireNetwork : public ConnectedNetwork {
public:
    void SendRemote(KQGameMessage* msg, bool) override { mPackets.push_back(Written(msg)); }
    std::vector<std::string> mPackets;
};

// What the processors of one id received, from whichever console: each message's object payloads.
class Received {
public:
    explicit Received(std::uint16_t id) : mID(id) {
        KQGameMessageHandler<Received>::Register(this, id, &Received::Handle, KQSenderRights::Anyone(), 100);
    }
    ~Received() { IKQGameMessageMgr::Get()->UnregisterProcessor(mID, this); }
    void Handle(KQGameMessage* msg) {
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            const KQObject* load = msg->GetPayload(i);
            if (load && load->GetClassID() > kClassID_KQUIStr) mObjects.push_back({load->GetClassID(), Written(load)});
        }
    }
    std::vector<std::pair<std::uint16_t, std::string>> mObjects;

private:
    std::uint16_t mID;
};

class WireTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        previousNetwork_ = IVokNetworkMgr::Set(&wire_);
        // The classes as the game registers them: the state manager's and the data
        // files' (the rules manager has registered its own).
        IVokStateMgr* standIn = IVokStateMgr::Get();
        VokStateMgr* state = VokStateMgr::Create();
        state->RegisterClasses();
        delete state;
        IVokStateMgr::Set(standIn);
        RegisterDataFileClasses(*IKQClassUtils::Get());
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
        PlayThreeSystemsOnTheRules();
        log_.Clear();
    }
    void TearDown() override {
        IVokNetworkMgr::Set(previousNetwork_);
        RulesTest::TearDown();
    }
    // The host sends the message with its object to every console of the game.
    std::string HostSends(std::uint16_t id, KQObject* object, bool classIDFirst = false) {
        wire_.mPackets.clear();
        MessageRef msg(id);
        if (classIDFirst) msg->AddPayload(static_cast<unsigned short>(object->GetClassID()));
        msg->AddPayload(object);
        IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg.get());
        EXPECT_EQ(wire_.mPackets.size(), 1u);
        return wire_.mPackets.empty() ? std::string() : wire_.mPackets.front();
    }
    // The client reads the bytes as a message from the host and hands it to its bus;
    // false, with nothing delivered, when the bytes are refused.
    static bool ClientReceives(const std::string& bytes, KQSystemIDValue from = 0) {
        MessageRef msg(0);
        std::istringstream in(bytes);
        if (!msg->ReadMessage(in)) return false;
        Deliver(msg.get(), from);
        return true;
    }
    void BeClient() {
        rules_->SetLocalSystemID(1);
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient);
    }
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }

    WireNetwork wire_;

private:
    IVokNetworkMgr* previousNetwork_ = nullptr;
};

TEST_F(WireTest, TheFourRecordsCrossFromTheHostToAClientUnchanged) {
    VokGameInfo* info = VokGameInfo::Create();
    info->SetGameName(KQString("Night raid"));
    info->SetKillLimit(33);
    UpdatePlatoonLeaderData* leader = UpdatePlatoonLeaderData::Create();
    leader->SetCompanyIndex(0);
    leader->SetPlatoonIndex(0);
    leader->SetLeaderPlayer(KQPlayerID::Make(2, 0));
    leader->SetLeaderMember(77);
    VokShooterTable* scores = VokShooterTable::Create();
    scores->At(1, 3).SetName(KQString("Ada"));
    scores->At(1, 3).Raise(2);
    auto* mission = static_cast<MissionFile*>(IKQClassUtils::Get()->CreateObject(kClassID_MissionFile));
    ASSERT_NE(mission, nullptr);
    std::istringstream lobby(
        "<MissionFile><VersionNumber>2</VersionNumber><Shell><SinglePlayer>1</SinglePlayer></Shell>"
        "<Lobby><Coop>1</Coop><Team>1</Team></Lobby></MissionFile>");
    ASSERT_TRUE(mission->LoadLobby(lobby));

    struct Case {
        const char* what;
        std::uint16_t id;
        KQObject* object;
        bool classIDFirst;
    };
    const Case cases[] = {
        {"game description", kMsgID_ServerOptionsUpdate, info, false},
        {"platoon leader", kMsgID_UpdatePlatoonLeader, leader, false},
        {"score table", kMsgID_DownloadScoreBoardStats, scores, true},
        {"mission", kMsgID_MissionLocked, mission, false},
    };
    std::vector<std::string> packets;
    for (const Case& c : cases) packets.push_back(HostSends(c.id, c.object, c.classIDFirst));

    // The client, with the company and platoon the leader update names.
    BeClient();
    PlayerCompany("Blue");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Received received(c.id);
        ASSERT_TRUE(ClientReceives(packets[i])) << c.what << ": " << log_.Text();
        ASSERT_EQ(received.mObjects.size(), 1u) << c.what;
        EXPECT_EQ(received.mObjects[0].first, c.object->GetClassID()) << c.what;
        EXPECT_EQ(received.mObjects[0].second, Written(c.object)) << c.what;
    }
    // The client's own processors took the leader and the scores.
    EXPECT_EQ(rules_->GetPlatoon(0, 0)->GetLeaderPlayer().GetByte(), KQPlayerID::Make(2, 0).GetByte());
    EXPECT_EQ(rules_->GetPlatoon(0, 0)->GetLeaderMember(), 77);
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetName(), KQString("Ada"));
    EXPECT_EQ(rules_->GetShooterRecord(1, 3).GetCounter(2), 1);

    for (const Case& c : cases) c.object->Release();
}

TEST_F(WireTest, ObjectsTheMessageMayNotCarryDropItWithALine) {
    // A data file's record is read from the game's own files, never from another console.
    ActorData* character = ActorData::Create();
    VokGameInfo* info = VokGameInfo::Create();
    VokShooterTable* scores = VokShooterTable::Create();
    const std::string offWire = HostSends(kMsgID_UpdatePlatoonLeader, character);
    const std::string wrongClass = HostSends(kMsgID_UpdatePlatoonLeader, info);
    const std::string whole = HostSends(kMsgID_DownloadScoreBoardStats, scores, true);
    character->Release();
    info->Release();
    scores->Release();
    BeClient();
    PlayerCompany("Blue");
    const std::uint8_t leaderBefore = rules_->GetPlatoon(0, 0)->GetLeaderPlayer().GetByte();

    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        const char* line;
    };
    const Case cases[] = {
        {"a class kept off the wire", offWire, false, "KQGameMessage: Could not create object for id 112"},
        {"a class the processor does not expect", wrongClass, true,
         "VokRulesMgr::HandleUpdatePlatoonLeader - missing parameters"},
        {"a record cut short", whole.substr(0, whole.size() - 40), false,
         "KQGameMessage: payload not read, message refused; class id 192"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        Received leaders(kMsgID_UpdatePlatoonLeader);
        Received tables(kMsgID_DownloadScoreBoardStats);
        EXPECT_EQ(ClientReceives(c.bytes), c.read) << c.what;
        EXPECT_TRUE(Logged(c.line)) << c.what << ": " << log_.Text();
        if (!c.read) {
            EXPECT_TRUE(leaders.mObjects.empty() && tables.mObjects.empty()) << c.what;
        }
        EXPECT_EQ(rules_->GetPlatoon(0, 0)->GetLeaderPlayer().GetByte(), leaderBefore) << c.what;
    }
    EXPECT_TRUE(fatal_.None());
}

}  // namespace
}  // namespace state_test
