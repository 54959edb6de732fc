#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "netgame/info/SessionsFixture.h"
#include "transport/address/KQAddress.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using namespace netgame_test;

// The records base on its own (the online manager's kind), on the test clock.
class RecordsTest : public SessionsTest {
protected:
    void Add(std::uint8_t host, const char* name) {
        VokGameInfo* info = Named(name);
        records_.UpdateGameInfo(Host(host), XNKEY{}, XNKID{}, *info);
        info->Release();
    }
    KQGameInfoMgr records_{kInfoMgrType_Online};
};

TEST_F(RecordsTest, RepliesOfOneHostRefreshItsRecordAndANewHostReusesAClearedSlot) {
    EXPECT_EQ(records_.GetRecordCapacity(), 16u);
    Add(1, "one");
    Add(2, "two");
    Add(1, "one again");
    EXPECT_EQ(Listed(records_), "0:one again 1:two ");
    std::int32_t index = -2;
    ASSERT_TRUE(records_.FindHost(Host(1), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(records_.FindHost(Host(9), index));
    EXPECT_EQ(index, -1);

    // Stale records go at the first purge pass at which they are older than the interval:
    // at exactly the interval the record survives.
    records_.MarkGameInfoStale(0);
    EXPECT_FALSE(records_.HasGameInfo(0));
    EXPECT_TRUE(records_.IsGameInfoValid(0));
    Frame(30000);
    // The clock's sum of frames is the interval to within a rounding: the age is the interval.
    const float age = KQGameInfoMgr::Now() - records_.GetRecord(0)->mStaleTime;
    EXPECT_NEAR(age, 30.0f, 0.01f);
    records_.SetPurgeInterval(age);
    records_.Update();
    EXPECT_TRUE(records_.IsGameInfoValid(0));
    records_.SetPurgeInterval(30.0f);
    Frame(50);
    records_.Update();
    EXPECT_FALSE(records_.IsGameInfoValid(0));
    EXPECT_EQ(records_.GetNumGameInfos(), 2);
    EXPECT_EQ(records_.GetNumValidGameInfos(), 1);
    // The cleared record keeps its description object, reset.
    ASSERT_NE(records_.GetRecord(0)->mGameInfo, nullptr);
    EXPECT_STREQ(records_.GetRecord(0)->mGameInfo->GetGameName().CStr(), "[NUL game]");

    Add(3, "three");
    EXPECT_EQ(Listed(records_), "0:three 1:two ");
    EXPECT_EQ(records_.GetNumGameInfos(), 2);
    // Past the first sixteen the array grows by sixteen; a limit stops the count.
    for (std::uint8_t host = 10; host < 30; ++host) Add(host, "more");
    EXPECT_EQ(records_.GetNumGameInfos(), 22);
    EXPECT_EQ(records_.GetRecordCapacity(), 32u);
    records_.SetMaxInfoRecs(22);
    Add(40, "refused");
    EXPECT_FALSE(records_.FindHost(Host(40), index));
    records_.ClearGameInfos();
    EXPECT_EQ(records_.GetNumGameInfos(), 0);
}

TEST_F(RecordsTest, SelectingAHostHandsTheNetworkManagerItsReliableGameAddress) {
    tavrin::test::AssertRecorder asserts;
    EXPECT_FALSE(records_.SelectLastHost());
    EXPECT_NE(log_.Text().find("KQGameInfoMgr::SelectLastHost - Not valid operation"), std::string::npos);

    VokGameInfo* info = Named("Bridge");
    XNKEY key{};
    key.bytes[3] = 7;
    XNKID keyID{};
    keyID.bytes[0] = 9;
    records_.UpdateGameInfo(Host(5), key, keyID, *info);
    info->Release();
    // The host is reached on the game port of this console (every console of a game uses one).
    manager_->SetGamePort(47000);
    records_.SelectHost(0);
    const KQAddress& selected = manager_->GetSelectedHostAddress();
    EXPECT_EQ(selected.Type(), kQDPOrderedReliable);
    EXPECT_EQ(selected.PhysicalPort(), 47000);
    EXPECT_EQ(selected.LogicalPort(), kQDPHostReliablePort);
    EXPECT_EQ(std::memcmp(selected.XboxAddress().bytes, Host(5).bytes, 36), 0);
    EXPECT_EQ(selected.KeyId().bytes[0], 9);
    EXPECT_STREQ(manager_->GetSelectedHostName().CStr(), "Bridge");
    EXPECT_TRUE(records_.GetLastGameJoined().mIsValid);
    EXPECT_TRUE(records_.SelectLastHost());
}

// --- The reply

class ReplyTest : public SessionsTest {
protected:
    // The bytes of a reply as the discovery server sends it, with versions and game set.
    std::vector<std::uint8_t> Reply(const KQGameVersion& version, const KQGameVersion& required,
                                    std::uint32_t game = 10003) {
        XNKEY key{};
        key.bytes[0] = 0x11;
        XNKID keyID{};
        keyID.bytes[7] = 0x22;
        const std::uint8_t nonce[kNonceSize] = {1, 2, 3, 4, 5, 6, 7, 8};
        KQAddress host(kQDPOrderedReliable, 1000, kQDPHostReliablePort, Host(3), keyID);
        XboxGameInfoMessage sent(game, version, required, 1234, host, key, keyID, nonce);
        KQCommBuffer fields;
        EXPECT_TRUE(sent.Encode(&fields));
        // Field 11 from the real reply class.
        KQGEGameInfoMessage reply(1234, nonce, host, key, keyID);
        KQCommBuffer whole;
        EXPECT_TRUE(reply.Encode(&whole));
        std::vector<std::uint8_t> bytes(fields.Data(), fields.Data() + fields.DataSize());
        bytes.insert(bytes.end(), whole.Data() + fields.DataSize(), whole.Data() + whole.DataSize());
        return bytes;
    }
    static KQMessage* Decode(const std::vector<std::uint8_t>& bytes, std::int8_t source = kUnknownNetworkID) {
        KQCommBuffer buffer;
        FillBuffer(buffer, bytes);
        KQAddress* from = source == kUnknownNetworkID ? new KQAddress() : nullptr;
        return KQGEGameInfoMessage::CreateFromCommBuffer(source, from, &buffer);
    }
};

TEST_F(ReplyTest, AReplyCarriesTheHostsDescriptionStampedWithItsVersionsAndKeys) {
    const KQGameVersion local = manager_->GetGameVersion();
    const KQGameVersion required = manager_->GetRequiredVersion();
    const std::vector<std::uint8_t> bytes = Reply(local, required);
    KQMessage* decoded = Decode(bytes);
    ASSERT_NE(decoded, nullptr);
    auto* reply = static_cast<KQGEGameInfoMessage*>(decoded);
    VokGameInfo* info = reply->GetInfoRec();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetGameName().CStr(), "Kessa Hold");
    EXPECT_STREQ(info->GetVersion().CStr(), "002.07B");
    EXPECT_STREQ(info->GetRequiredVersion().CStr(), "002.05A");
    EXPECT_TRUE(info->IsFlagSet(kGameInfoFlag_Initialized));
    EXPECT_EQ(std::memcmp(info->GetHostAddress(), Host(3).bytes, 36), 0);
    EXPECT_EQ(info->GetSessionKey()[0], 0x11);
    EXPECT_EQ(info->GetSessionID()[7], 0x22);
    KQString text;
    reply->Describe(&text);
    EXPECT_STREQ(text.CStr(), "XboxGameInfoMessage object [KQGEGameInfoMessage subclass]");
    // A clone holds the same description, and outlives the original.
    KQMessage* clone = reply->Clone();
    delete reply;
    EXPECT_STREQ(static_cast<KQGEGameInfoMessage*>(clone)->GetInfoRec()->GetGameName().CStr(), "Kessa Hold");
    delete clone;

    // Only a reply from an address is decoded: one from a connection is refused.
    EXPECT_EQ(Decode(bytes, 3), nullptr);
    // Another game's reply is refused.
    EXPECT_EQ(Decode(Reply(local, required, 10004)), nullptr);
}

TEST_F(ReplyTest, VersionsThisConsoleCannotPlayWithAreRefused) {
    // Local 2.07B, required 2.05A.
    struct Case {
        KQGameVersion version, required;
        bool accepted;
    } cases[] = {
        {{2, 5, 'A'}, {2, 0, '\0'}, true},   // the host's version is the local minimum
        {{2, 4, 'Z'}, {2, 0, '\0'}, false},  // below it
        {{2, 9, '\0'}, {2, 7, 'B'}, true},   // the host requires exactly this version
        {{2, 9, '\0'}, {2, 7, 'C'}, false},  // one patch letter above it
        {{3, 0, '\0'}, {3, 0, '\0'}, false},
    };
    for (const Case& c : cases) {
        KQMessage* decoded = Decode(Reply(c.version, c.required));
        EXPECT_EQ(decoded != nullptr, c.accepted) << c.version.ToString() << " " << c.required.ToString();
        delete decoded;
    }
}

TEST_F(ReplyTest, ADescriptionOfAnotherClassOrACutStreamDropsTheReply) {
    std::vector<std::uint8_t> bytes = Reply(manager_->GetGameVersion(), manager_->GetRequiredVersion());
    // The block is last: its length (2 bytes after tag 9), then class id 129 little-endian.
    std::size_t at = bytes.size();
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i)
        if (bytes[i] == 9 && bytes[i + 3] == kClassID_VokGameInfo && bytes[i + 4] == 0) at = i;
    ASSERT_LT(at, bytes.size());
    std::vector<std::uint8_t> other = bytes;
    other[at + 3] = 166;  // an adapter message's class
    EXPECT_EQ(Decode(other), nullptr);
    ASSERT_GT(bytes.size(), at + 20);
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 10));
    const std::uint16_t length = static_cast<std::uint16_t>(cut.size() - at - 3);
    cut[at + 1] = static_cast<std::uint8_t>(length);
    cut[at + 2] = static_cast<std::uint8_t>(length >> 8);
    EXPECT_EQ(Decode(cut), nullptr);
    KQMessage* whole = Decode(bytes);
    EXPECT_NE(whole, nullptr);
    delete whole;
}

}  // namespace
