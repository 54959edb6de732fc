/*
 * Drives voice chat through the manager: client voice is encoded, decoded and cloned, then local
 * voice arrives at a hosting console, which relays it, drops it or applies it. A message arriving
 * at the host names both a sending system and a player, and the tests vary the two independently
 * to show that a system speaks only for its own players. Relay results are read from the recording
 * set's sent list and from watched messages. That list accumulates across steps, so a count covers
 * everything since the last clear, refused arrivals included.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "netgame/NetgameManagerFixture.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "support/AssertRecorder.h"

namespace {

using namespace netgame_test;

// Counts up from first and wraps at a byte: Bytes(255) runs 1 to 255 without a zero, and Bytes(40,
// 7) runs 7 to 46. Distinct neighbours make a shifted or cut block show up in a comparison.
std::vector<std::uint8_t> Bytes(std::uint32_t size, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// A 106 of the talker, sent by a system, with these voice bytes.
KQGameMessage* LocalVoice(std::uint8_t talker, KQSystemIDValue sender, std::vector<std::uint8_t>& bytes) {
    // The payload order is the one read back by index after decoding: 0 talker, 1 size, 2 pointer.
    // The size travels as one byte, so 255 is the longest block that can be stated; 256 bytes
    // would be announced as 0. The vector is taken by reference because the third payload points
    // into its storage. The caller releases the message.
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_LocalVoiceChat);
    msg->AddPayload(talker);
    msg->AddPayload(static_cast<std::uint8_t>(bytes.size()));
    msg->AddPayload(static_cast<void*>(bytes.data()));
    msg->SetSender(sender);
    return msg;
}

// The wire bytes of an adapter.
std::vector<std::uint8_t> Wire(const KQMessage& message) {
    KQCommBuffer buffer;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(message.Encode(&buffer));
    return std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + buffer.DataSize());
}

class VoiceTest : public ManagerTest {
protected:
    void SetUp() override {
        game_ = VokGameInfo::CreateWithDefaults();
        game_->SetVoiceSetting(1);
        state_.mGameDescription = game_;
        previousState_ = IVokStateMgr::Set(&state_);
        ManagerTest::SetUp();
    }
    void TearDown() override {
        ManagerTest::TearDown();
        IVokStateMgr::Set(previousState_);
        game_->Release();
    }
    // Decodes as if the bytes came in on the connection of system source. A refused message gives
    // nullptr; otherwise the caller deletes the result. The buffer is local, so a returned message
    // cannot rely on it.
    static KQMessage* FromConsole(const std::vector<std::uint8_t>& bytes, std::int8_t source) {
        KQCommBuffer buffer;
        FillBuffer(buffer, bytes);
        return KQVoiceFromClientMessage::CreateFromCommBuffer(source, nullptr, &buffer);
    }

    VokStateStandIn state_;
    IVokStateMgr* previousState_ = nullptr;
    VokGameInfo* game_ = nullptr;
};

TEST_F(VoiceTest, VoiceFromAClientCrossesTheWireOnlyAsItsOwnConsole) {
    Systems(3, 0);
    const std::uint8_t talker = KQPlayerID::Make(2, 0).GetByte();
    std::vector<std::uint8_t> voice = Bytes(255);
    KQGameMessage* msg = LocalVoice(talker, 2, voice);
    KQVoiceFromClientMessage sent;
    ASSERT_TRUE(sent.CanCarry(msg));
    sent.SetGameMessage(msg);
    // Released before encoding, so the adapter must manage without the caller's reference. The
    // voice vector stays alive until the end of the test.
    msg->Release();
    const std::vector<std::uint8_t> wire = Wire(sent);

    // From system 2's connection: the 255 bytes, talker and size as they left.
    KQMessage* received = FromConsole(wire, 2);
    ASSERT_NE(received, nullptr);
    auto* voiceIn = static_cast<KQVoiceFromClientMessage*>(received);
    const KQGameMessage* game = voiceIn->GetGameMessage();
    ASSERT_EQ(game->GetPayloadCount(), 3u);
    EXPECT_EQ(game->GetPayloadUChar(0), talker);
    EXPECT_EQ(game->GetPayloadUChar(1), 255);
    // The pointer payload must lead to the decoded message's own storage: an address from the
    // sending side would mean nothing on another console.
    EXPECT_EQ(game->GetPayloadVoidPtr(2), voiceIn->GetVoiceData());
    EXPECT_EQ(std::memcmp(voiceIn->GetVoiceData(), voice.data(), 255), 0);
    EXPECT_EQ(voiceIn->GetSenderSystem(), 2);
    // A copy holds its own bytes, the original gone.
    KQMessage* copy = voiceIn->Clone();
    // Deleting the original first makes a clone that shares its bytes, or whose payload still
    // points into the original, fail in the checks that follow.
    delete received;
    const auto* kept = static_cast<KQVoiceFromClientMessage*>(copy);
    EXPECT_EQ(kept->GetGameMessage()->GetPayloadVoidPtr(2), kept->GetVoiceData());
    EXPECT_EQ(std::memcmp(kept->GetVoiceData(), voice.data(), 255), 0);
    delete copy;

    // The same bytes on system 1's connection name another console: dropped. From an address:
    // dropped.
    EXPECT_EQ(FromConsole(wire, 1), nullptr);
    KQCommBuffer buffer;
    FillBuffer(buffer, wire);
    EXPECT_EQ(KQVoiceFromClientMessage::CreateFromCommBuffer(kUnknownNetworkID, new KQAddress(), &buffer), nullptr);
}

TEST_F(VoiceTest, EmptyOrCutVoiceBlocksAreRefused) {
    Systems(3, 0);
    std::vector<std::uint8_t> none;
    KQGameMessage* empty = LocalVoice(KQPlayerID::Make(2, 0).GetByte(), 2, none);
    KQVoiceFromClientMessage sending;
    EXPECT_FALSE(sending.CanCarry(empty));
    empty->Release();

    std::vector<std::uint8_t> voice = Bytes(10);
    KQGameMessage* msg = LocalVoice(KQPlayerID::Make(2, 0).GetByte(), 2, voice);
    KQVoiceFromClientMessage sent;
    sent.SetGameMessage(msg);
    msg->Release();
    const std::vector<std::uint8_t> wire = Wire(sent);
    // The body is the last block: header (6), talker, size, then the ten bytes.
    const std::size_t sizeAt = wire.size() - 11;
    // Counting back from the end avoids depending on the length of what precedes the body: ten
    // voice bytes plus the size byte make 11. The assertion confirms the offset before that byte
    // is altered.
    ASSERT_EQ(wire[sizeAt], 10);
    // Ten bytes follow the size, so 11 is the smallest size that overruns them and 255 the largest
    // that can be stated.
    struct Case {
        std::uint8_t size;
        const char* what;
    } cases[] = {{0, "a size of 0"}, {11, "a size beyond the bytes sent"}, {255, "the largest size, bytes missing"}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = wire;
        bad[sizeAt] = c.size;
        EXPECT_EQ(FromConsole(bad, 2), nullptr) << c.what;
    }
    // The unaltered wire still decodes, which pins the refusals above on the size byte alone.
    KQMessage* whole = FromConsole(wire, 2);
    EXPECT_NE(whole, nullptr);
    delete whole;
}

TEST_F(VoiceTest, TheMasterRelaysVoiceToItsHearersWithItsOwnCopy) {
    Systems(3, 0);
    RecordingSet* set = Host();
    ASSERT_NE(set, nullptr);
    Watch({kMsgID_RemoteVoiceChat});
    const std::uint8_t talker = KQPlayerID::Make(1, 0).GetByte();
    // Players of systems 0 and 2, leaving out the talker's system 1. The talker has to be in the
    // set as well before anything is relayed.
    const KQPlayerIDSet hearers = KQPlayerIDSet::Union(KQPlayerIDSet::OfSystem(0, 1), KQPlayerIDSet::OfSystem(2, 1));
    std::vector<std::uint8_t> voice = Bytes(40, 7);

    // A talker outside the recipients the rules give is not relayed.
    rules_.voiceRecipients = hearers;
    Arrive(kMsgID_LocalVoiceChat, 1, [&](KQGameMessage* msg) {
        msg->AddPayload(talker);
        msg->AddPayload(static_cast<std::uint8_t>(40));
        msg->AddPayload(static_cast<void*>(voice.data()));
    });
    EXPECT_TRUE(set->sent.empty());
    EXPECT_TRUE(SeenOf(kMsgID_RemoteVoiceChat).empty());

    // Among them: to system 2 on the voice channel, and to this console's player here.
    rules_.voiceRecipients = KQPlayerIDSet::Union(hearers, KQPlayerIDSet::OfSystem(1, 1));
    // Three systems are now recipients but only one send is expected: system 0 is served by the
    // local message, and the talker's own system 1 gets no echo.
    Arrive(kMsgID_LocalVoiceChat, 1, [&](KQGameMessage* msg) {
        msg->AddPayload(talker);
        msg->AddPayload(static_cast<std::uint8_t>(40));
        msg->AddPayload(static_cast<void*>(voice.data()));
    });
    ASSERT_EQ(set->sent.size(), 1u);
    EXPECT_EQ(set->sent[0].how, "voice");
    EXPECT_EQ(set->sent[0].destination, 2);
    ASSERT_EQ(SeenOf(kMsgID_RemoteVoiceChat).size(), 1u);
    EXPECT_EQ(SeenOf(kMsgID_RemoteVoiceChat)[0].payloads[0], "4");
    // The relayed bytes are the master's own: the talker's buffer may go at once.
    std::memset(voice.data(), 0, voice.size());
    // With the source zeroed, a relay that had merely kept the talker's pointer would yield 0
    // where 7, the first byte of Bytes(40, 7), is expected.
    KQCommBuffer buffer;
    FillBuffer(buffer, set->sent[0].bytes);
    KQMessage* decoded = KQVoiceToClientMessage::CreateFromCommBuffer(kServerNetworkID, nullptr, &buffer);
    ASSERT_NE(decoded, nullptr);
    auto* toClient = static_cast<KQVoiceToClientMessage*>(decoded);
    EXPECT_EQ(toClient->GetVoiceData()[0], 7);
    EXPECT_EQ(toClient->GetGameMessage()->GetPayloadChar(0), 4);
    EXPECT_EQ(toClient->GetGameMessage()->GetPayloadUChar(1), talker);
    // Its clone holds its own bytes and outlives it.
    KQMessage* clone = toClient->Clone();
    delete decoded;
    auto* kept = static_cast<KQVoiceToClientMessage*>(clone);
    // The pointer is payload 3 here, not 2 as in the client's message, because another value
    // precedes the talker. The last byte is 7 + 39 = 46.
    EXPECT_EQ(kept->GetGameMessage()->GetPayloadVoidPtr(3), kept->GetVoiceData());
    EXPECT_EQ(kept->GetVoiceData()[39], 46);
    KQString text;
    kept->Describe(&text);
    // rfind from position 0 tests for a prefix only, leaving the text after "Time: " unchecked.
    EXPECT_EQ(std::string(text.CStr()).rfind("KQVoiceToClientMessage-kMsgID_RemoteVoiceChat Time: ", 0), 0u);
    delete clone;

    // Group 3 under voice setting 2 is silenced; another console's player cannot talk for
    // the talker.
    game_->SetVoiceSetting(2);
    rules_.voiceGroupType = 3;
    Arrive(kMsgID_LocalVoiceChat, 1, [&](KQGameMessage* msg) {
        msg->AddPayload(talker);
        msg->AddPayload(static_cast<std::uint8_t>(40));
        msg->AddPayload(static_cast<void*>(voice.data()));
    });
    // The group is set back so that it cannot be what stops the next message: system 1's talker is
    // still a recipient, and only the sender, system 2, is wrong. The final count of 1 is the
    // earlier relay and covers both attempts.
    rules_.voiceGroupType = 1;
    Arrive(kMsgID_LocalVoiceChat, 2, [&](KQGameMessage* msg) {
        msg->AddPayload(talker);
        msg->AddPayload(static_cast<std::uint8_t>(40));
        msg->AddPayload(static_cast<void*>(voice.data()));
    });
    EXPECT_EQ(set->sent.size(), 1u);
}

TEST_F(VoiceTest, WithoutVoiceEveryMessageIsLoggedAndNothingRelayed) {
    Systems(3, 0);
    RecordingSet* set = Host();
    game_->SetVoiceSetting(0);
    // The talker and a remote hearer are both recipients, so the voice setting of 0 is what keeps
    // the list empty.
    rules_.voiceRecipients = KQPlayerIDSet::Union(KQPlayerIDSet::OfSystem(1, 1), KQPlayerIDSet::OfSystem(2, 1));
    std::vector<std::uint8_t> voice = Bytes(5);
    for (int i = 0; i < 2; ++i)
        Arrive(kMsgID_LocalVoiceChat, 1, [&](KQGameMessage* msg) {
            msg->AddPayload(KQPlayerID::Make(1, 0).GetByte());
            msg->AddPayload(static_cast<std::uint8_t>(5));
            msg->AddPayload(static_cast<void*>(voice.data()));
        });
    const std::string& log = log_.Text();
    std::size_t count = 0;
    // Counts the occurrences in the log; two arrivals must give two entries, so the notice is not
    // limited to the first.
    for (std::size_t at = log.find("Received voice chat even though voice is not allowed.");
         at != std::string::npos; at = log.find("Received voice chat even though voice is not allowed.", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(set->sent.empty());
}

TEST_F(VoiceTest, VoiceDevicesAndMutesFollowTheirOwners) {
    Systems(3, 0);
    RecordingSet* set = Host();
    Watch({kMsgID_PlayersListUpdated});
    AddSystem(0, 0x1, 0);
    AddSystem(1, 0x1, 0);
    AddSystem(2, 0x1, 0);
    const std::uint8_t host = KQPlayerID::Make(0, 0).GetByte();
    const std::uint8_t one = KQPlayerID::Make(1, 0).GetByte();
    const std::uint8_t two = KQPlayerID::Make(2, 0).GetByte();
    VokPlayerInfo* oneInfo = manager_->GetPlayerInfo(KQPlayerID(one));
    ASSERT_NE(oneInfo, nullptr);
    // Drops whatever adding the systems sent, so the counts below start from zero.
    set->sent.clear();

    // Another console cannot report the device of system 1's player; its own console can.
    Arrive(kMsgID_PlayerAddedVoiceDevice, 2, [&](KQGameMessage* msg) { msg->AddPayload(one); });
    EXPECT_FALSE(oneInfo->HasVoiceDevice());
    Arrive(kMsgID_PlayerAddedVoiceDevice, 1, [&](KQGameMessage* msg) { msg->AddPayload(one); });
    EXPECT_TRUE(oneInfo->HasVoiceDevice());
    EXPECT_FALSE(oneInfo->IsVoiceThroughSpeakers());
    EXPECT_EQ(set->sent.size(), 2u);  // relayed to the slaves 1 and 2
    EXPECT_EQ(SeenOf(kMsgID_PlayersListUpdated).back().payloads[0], "false");
    Arrive(kMsgID_PlayerRemovedVoiceDevice, 1, [&](KQGameMessage* msg) { msg->AddPayload(one); });
    EXPECT_FALSE(oneInfo->HasVoiceDevice());
    EXPECT_TRUE(oneInfo->IsVoiceThroughSpeakers());

    // A client mutes a player of the host's console: applied here, forwarded to no one.
    set->sent.clear();
    // The sender is the system the message arrives from, the muter the player whose mute list
    // changes. Keeping them separate lets the last call pair system 1 with a player of system 2.
    auto mute = [&](KQSystemIDValue sender, std::uint8_t muter, std::uint8_t muted) {
        Arrive(kMsgID_UpdatePlayerMute, sender, [&](KQGameMessage* msg) {
            msg->AddPayload(muter);
            msg->AddPayload(muted);
            msg->AddPayload(true);
        });
    };
    mute(1, one, host);
    EXPECT_TRUE(oneInfo->HasMuted(KQPlayerID(host)));
    EXPECT_TRUE(set->sent.empty());
    // About a player of another console: forwarded to the muted player's console only.
    mute(1, one, two);
    EXPECT_TRUE(oneInfo->HasMuted(KQPlayerID(two)));
    ASSERT_EQ(set->sent.size(), 1u);
    EXPECT_EQ(set->sent[0].destination, 2);
    // Nobody mutes for another console's player.
    VokPlayerInfo* twoInfo = manager_->GetPlayerInfo(KQPlayerID(two));
    // System 1 sends, but the muter belongs to system 2, so that player's list must stay
    // unchanged.
    mute(1, two, one);
    EXPECT_FALSE(twoInfo->HasMuted(KQPlayerID(one)));
}

}  // namespace
