#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

using live_test::LiveServiceTest;

// A second console that speaks the wire itself, for what one process's client cannot do: sign
// in beside it, replay its proofs, touch its sessions.
class RawConsole {
public:
    RawConsole(LiveService& service, std::function<void()> step) : mStep(std::move(step)) {
        mSocket = plat::ConnectLoopback(service.Port(), 1000);
        plat::LiveFrame hello;
        if (Read(hello) && hello.kind == plat::kLiveNotice_Hello)
            std::memcpy(challenge, hello.values[1].bytes.data(), sizeof challenge);
    }
    ~RawConsole() { plat::CloseSocket(mSocket); }
    // Sends the request and reads frames until its reply (notices are kept).
    plat::LiveFrame Call(plat::LiveFrame request) {
        request.callID = ++mCallID;
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(plat::WriteLiveFrame(request, bytes));
        EXPECT_TRUE(plat::SocketSendAll(mSocket, bytes.data(), bytes.size(), 1000));
        plat::LiveFrame reply;
        while (Read(reply)) {
            if (reply.IsReply() && reply.callID == mCallID) return reply;
            if (reply.IsNotice()) notices.push_back(reply);
        }
        ADD_FAILURE() << "no reply";
        return reply;
    }
    plat::LiveFrame Logon(std::uint8_t port, const LiveAccount& account, const std::uint8_t* over = nullptr) {
        plat::LiveFrame request;
        request.kind = plat::kLiveKind_Logon;
        request.AddInteger(1);
        request.AddInteger(port);
        request.AddInteger(account.userID);
        std::uint8_t proof[plat::kLiveProofSize];
        EXPECT_TRUE(plat::MakeLiveLogonProof(account.key, sizeof account.key, over ? over : challenge, account.userID,
                                             port, proof));
        request.AddBytes(proof, sizeof proof);
        return Call(request);
    }

    std::uint8_t challenge[plat::kLiveChallengeSize] = {};
    std::vector<plat::LiveFrame> notices;

private:
    bool Read(plat::LiveFrame& frame) {
        for (int i = 0; i < 200; ++i) {
            const std::uint8_t* body = nullptr;
            std::size_t size = 0;
            bool bad = false;
            if (mIn.Next(body, size, bad))
                return plat::ReadLiveFrame(body, size, plat::LiveWireSide::kConsole, frame) == plat::LiveWireError::kNone;
            if (bad) return false;
            mStep();
            std::uint8_t buffer[4096];
            const int got = plat::SocketReceive(mSocket, buffer, sizeof buffer, 1);
            if (got < 0) return false;
            mIn.Append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    }

    std::function<void()> mStep;
    plat::SocketHandle mSocket = plat::kInvalidSocket;
    plat::LiveFrameBuffer mIn;
    std::uint32_t mCallID = 0;
};

class LiveUsersTest : public LiveServiceTest {
protected:
    void SetUp() override {
        LiveServiceTest::SetUp();
        std::string error;
        ASSERT_TRUE(store_.AddAccount("Kessa1", kessa1_, error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa2", kessa2_, error)) << error;
    }
    std::unique_ptr<RawConsole> Raw() {
        return std::make_unique<RawConsole>(*service_, [this] { Step(1); });
    }
    static plat::OnlineLogonAccount Account(const LiveAccount& account) {
        plat::OnlineLogonAccount made;
        made.userID = account.userID;
        std::memcpy(made.key, account.key, sizeof made.key);
        return made;
    }
    // Signs the accounts in on this process's console, port by port (null: none).
    std::int32_t SignIn(const LiveAccount* port0, const LiveAccount* port1 = nullptr) {
        plat::OnlineLogonAccount accounts[2];
        const plat::OnlineLogonAccount* ports[4] = {};
        if (port0) ports[0] = &(accounts[0] = Account(*port0));
        if (port1) ports[1] = &(accounts[1] = Account(*port1));
        plat::OnlineTaskHandle task = nullptr;
        const std::int32_t rc = plat::OnlineLogon(ports, &task);
        if (rc < 0) return rc;
        const std::int32_t status = Finish(task);
        plat::OnlineTaskClose(task);
        return status;
    }
    // The status the task started into *task ends with; closed unless kept.
    std::int32_t Run(std::int32_t started, plat::OnlineTaskHandle* task, bool keep = false) {
        if (started < 0) return started;
        const std::int32_t status = Finish(*task);
        if (!keep) {
            plat::OnlineTaskClose(*task);
            *task = nullptr;
        }
        return status;
    }
    // A session of this console: quick-match attributes lobby 7 and version 3 at positions 0
    // and 2, the name at 8.
    static std::vector<plat::OnlineSessionAttribute> Attributes() {
        std::vector<plat::OnlineSessionAttribute> attributes(12);
        attributes[0].integer = 7;
        attributes[2].integer = 3;
        attributes[8].isText = true;
        attributes[8].text = u"Pumphouse";
        attributes[11].integer = 0x55;
        return attributes;
    }
    plat::KeyId CreateSession(std::uint32_t publicOpen) {
        const std::vector<plat::OnlineSessionAttribute> attributes = Attributes();
        plat::OnlineTaskHandle task = nullptr;
        plat::KeyId id{};
        plat::Key key{};
        const std::int32_t status =
            Run(plat::OnlineMatchSessionCreate(1, publicOpen, 0, 0, 12, attributes.data(), &task), &task, true);
        EXPECT_EQ(status, XONLINETASK_S_SUCCESS);
        EXPECT_EQ(plat::OnlineMatchSessionGetInfo(task, &id, &key), plat::kOnline_Ok);
        plat::OnlineTaskClose(task);
        return id;
    }
    // A quick match of these parameters (null when `any`); the sessions' ids found.
    std::vector<std::uint64_t> QuickMatch(std::uint64_t lobby, bool any = false) {
        const plat::OnlineQueryParameter params[] = {{lobby, any}, {3, false}};
        plat::OnlineTaskHandle task = nullptr;
        EXPECT_EQ(plat::OnlineMatchSearch(1, 25, params, 2, 1000, &task), plat::kOnline_Ok);
        EXPECT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
        const plat::OnlineSearchResult* const* results = nullptr;
        std::uint32_t count = 0;
        plat::OnlineMatchSearchGetResults(task, &results, &count);
        std::vector<std::uint64_t> ids;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t id = 0;
            std::memcpy(&id, results[i]->sessionID.bytes, sizeof id);
            ids.push_back(id);
            // The quick match answers the name and the packages.
            EXPECT_EQ(results[i]->attributes.size(), 2u);
        }
        plat::OnlineTaskClose(task);
        return ids;
    }
    static std::uint64_t IdOf(const plat::KeyId& id) {
        std::uint64_t value = 0;
        std::memcpy(&value, id.bytes, sizeof value);
        return value;
    }

    LiveAccount kessa1_, kessa2_;
};

}  // namespace

TEST_F(LiveUsersTest, ALogonSignsInWithTheKeysProofAndRefusesABadOne) {
    ASSERT_TRUE(store_.SetUserFlags(kessa2_.userID, kLiveUserFlag_VoiceBarred));
    StartConsole();
    EXPECT_EQ(SignIn(&kessa1_, &kessa2_), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonStatus(0), 0);
    EXPECT_EQ(plat::OnlineGetLogonStatus(1), 0);
    EXPECT_EQ(plat::OnlineGetLogonStatus(2), 1);  // not asked
    std::uint8_t records[4][plat::kOnlineLogonUserSize];
    plat::OnlineGetLogonUsers(records);
    plat::XUID xuid{};
    std::memcpy(&xuid, records[1], sizeof xuid);
    EXPECT_EQ(xuid.qwUserID, kessa2_.userID);
    EXPECT_EQ(xuid.dwUserFlags, kLiveUserFlag_VoiceBarred);
    EXPECT_STREQ(reinterpret_cast<const char*>(records[1] + sizeof xuid), "Kessa2");
    EXPECT_EQ(records[2][0], 0);

    // A wrong key, and a user id of no account.
    LiveAccount wrong = kessa1_;
    wrong.key[0] ^= 1;
    EXPECT_EQ(SignIn(&wrong), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonStatus(0), XONLINE_E_LOGON_INVALID_USER);
    EXPECT_FALSE(plat::OnlineIsSignedIn(0));
    LiveAccount nobody = kessa1_;
    nobody.userID ^= 0x10;
    EXPECT_EQ(SignIn(&nobody), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonStatus(0), XONLINE_E_LOGON_INVALID_USER);
    // No account at all is refused before anything is sent.
    EXPECT_EQ(SignIn(nullptr), XONLINE_E_SILENT_LOGON_NO_ACCOUNTS);
    // The key is never logged.
    std::string key;
    for (std::uint8_t byte : kessa1_.key) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        key += hex;
    }
    EXPECT_NE(Log().find("Kessa1 signed in on port 0"), std::string::npos);
    EXPECT_EQ(Log().find(key.substr(0, 16)), std::string::npos);

    // A proof made over another connection's challenge is refused.
    auto other = Raw();
    const std::uint8_t* mine = plat::OnlineServiceChallenge();
    plat::LiveFrame replayed = other->Logon(0, kessa1_, mine);
    ASSERT_EQ(replayed.values.size(), 6u);
    EXPECT_EQ(static_cast<std::int32_t>(replayed.values[2].integer), XONLINE_E_LOGON_INVALID_USER);
    plat::LiveFrame own = other->Logon(0, kessa1_);
    EXPECT_EQ(static_cast<std::int32_t>(own.values[2].integer), 0);
}

TEST_F(LiveUsersTest, ASecondConsoleSigningInTheSameAccountSignsTheFirstOut) {
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    ASSERT_TRUE(plat::OnlineIsSignedIn(0));
    auto other = Raw();
    plat::LiveFrame reply = other->Logon(2, kessa1_);
    EXPECT_EQ(static_cast<std::int32_t>(reply.values[2].integer), 0);
    // The first console hears of it and its user is gone.
    plat::OnlineTaskHandle task = nullptr;
    for (int i = 0; i < 50 && plat::OnlineIsSignedIn(0); ++i) {
        Step(1);
        plat::OnlineServiceUpdate();
    }
    EXPECT_FALSE(plat::OnlineIsSignedIn(0));
    EXPECT_EQ(plat::OnlineGetLogonStatus(0), XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON);
    EXPECT_TRUE(ClientSaid("signed out the user of port 0"));
    // Its requests for that port are refused now.
    EXPECT_EQ(Run(plat::OnlineNotificationSetState(0, 1, 0, &task), &task), XONLINE_E_LOGON_INVALID_USER);
}

TEST_F(LiveUsersTest, RequestsActOnlyForTheUserSignedInOnTheirPort) {
    StartConsole();
    plat::OnlineTaskHandle task = nullptr;
    // Nobody signed in: the client refuses a session, the service a presence.
    EXPECT_EQ(plat::OnlineMatchSessionCreate(1, 7, 0, 0, 0, nullptr, &task), XONLINE_E_LOGON_INVALID_USER);
    EXPECT_EQ(Run(plat::OnlineNotificationSetState(0, 1, 0, &task), &task), XONLINE_E_LOGON_INVALID_USER);
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Run(plat::OnlineNotificationSetState(1, 1, 0, &task), &task), XONLINE_E_LOGON_INVALID_USER);
    EXPECT_EQ(Run(plat::OnlineNotificationSetState(0, 0x11, 0xABCDEF, &task), &task), XONLINETASK_S_SUCCESS);
    LivePresenceRow presence;
    ASSERT_TRUE(store_.FindPresence(kessa1_.userID, presence));
    EXPECT_EQ(presence.state, 0x11u);
    EXPECT_EQ(presence.sessionID, 0xABCDEFu);

    // Another console may neither create for a port it has not signed in, nor change or delete
    // this console's session.
    const plat::KeyId id = CreateSession(7);
    auto other = Raw();
    plat::LiveFrame create;
    create.kind = plat::kLiveKind_SessionCreate;
    create.AddInteger(2);
    for (int i = 0; i < 5; ++i) create.AddInteger(0);
    create.AddBytes(id.bytes, 0);
    EXPECT_EQ(other->Call(create).status, XONLINE_E_LOGON_INVALID_USER);
    other->Logon(1, kessa2_);
    plat::LiveFrame remove;
    remove.kind = plat::kLiveKind_SessionDelete;
    remove.AddInteger(1);
    remove.AddBytes(id.bytes, sizeof id.bytes);
    EXPECT_EQ(other->Call(remove).status, XONLINE_E_LOGON_INVALID_USER);
    plat::LiveFrame update;
    update.kind = plat::kLiveKind_SessionUpdate;
    update.AddInteger(1);
    update.AddBytes(id.bytes, sizeof id.bytes);
    for (int i = 0; i < 5; ++i) update.AddInteger(0);
    EXPECT_EQ(other->Call(update).status, XONLINE_E_LOGON_INVALID_USER);
    EXPECT_NE(Log().find("not its host"), std::string::npos);
    EXPECT_EQ(store_.CountSessions(), 1u);
}

TEST_F(LiveUsersTest, ASessionIsFoundWhileItsHostIsOnAndHasRoomAndGoesWithItsConsole) {
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    const plat::KeyId id = CreateSession(7);
    EXPECT_EQ(QuickMatch(7), std::vector<std::uint64_t>{IdOf(id)});
    EXPECT_EQ(QuickMatch(0, true), std::vector<std::uint64_t>{IdOf(id)});
    EXPECT_TRUE(QuickMatch(8).empty());
    // By id, with the answers of the join check.
    plat::OnlineTaskHandle task = nullptr;
    const plat::OnlineQueryParameter byID[] = {{IdOf(id), false}};
    ASSERT_EQ(plat::OnlineMatchSearch(4, 1, byID, 1, 100, &task), plat::kOnline_Ok);
    EXPECT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
    const plat::OnlineSearchResult* const* results = nullptr;
    std::uint32_t count = 0;
    plat::OnlineMatchSearchGetResults(task, &results, &count);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(results[0]->attributes.size(), 4u);
    EXPECT_EQ(results[0]->attributes[3].integer, 0x55u);
    plat::OnlineTaskClose(task);

    // The update changes the row; a full session is not answered.
    const std::vector<plat::OnlineSessionAttribute> attributes = Attributes();
    EXPECT_EQ(Run(plat::OnlineMatchSessionUpdate(id, 8, 0, 0, 0, 12, attributes.data(), &task), &task),
              XONLINETASK_S_SUCCESS);
    std::vector<LiveSessionRow> rows;
    ASSERT_TRUE(store_.FindSession(IdOf(id), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].slots[0], 8u);
    EXPECT_EQ(rows[0].slots[1], 0u);
    EXPECT_TRUE(QuickMatch(0, true).empty());
    EXPECT_EQ(Run(plat::OnlineMatchSessionUpdate(id, 2, 6, 0, 0, 12, attributes.data(), &task), &task),
              XONLINETASK_S_SUCCESS);
    EXPECT_EQ(QuickMatch(0, true).size(), 1u);

    // Its host answers probes through the service with its data.
    const std::uint8_t data[20] = {'K', 'e', 's', 's', 'a'};
    ASSERT_EQ(plat::NetQosListen(id, data, sizeof data, 0, 13), plat::kOnline_Ok);
    Step();
    plat::ConsoleAddress host{};
    plat::GetTitleAddress(&host);
    const plat::ConsoleAddress* hosts[] = {&host};
    plat::QosResults* qos = nullptr;
    ASSERT_EQ(plat::NetQosLookup(1, hosts, nullptr, nullptr, 0, nullptr, nullptr, 4, 64000, &qos), plat::kOnline_Ok);
    for (int i = 0; i < 200 && qos->pending; ++i) {
        plat::NetQosPoll(qos);
        Step(1);
    }
    ASSERT_EQ(qos->entries.size(), 1u);
    EXPECT_EQ(qos->entries[0].completed, 1);
    EXPECT_EQ(qos->entries[0].dataSize, 20);
    EXPECT_EQ(std::memcmp(qos->entries[0].data, data, 20), 0);
    plat::NetQosRelease(qos);

    // Signed out, the host's session is not found; its connection's close deletes it.
    ASSERT_EQ(plat::OnlineLogoff(), plat::kOnline_Ok);
    Step();
    EXPECT_TRUE(QuickMatch(0, true).empty());
    EXPECT_EQ(store_.CountSessions(), 1u);
    plat::OnlineCleanup();
    Step();
    EXPECT_EQ(store_.CountSessions(), 0u);
}

TEST_F(LiveUsersTest, TheHostDeletesItsSession) {
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    const plat::KeyId id = CreateSession(3);
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(Run(plat::OnlineMatchSessionDelete(id, &task), &task), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(store_.CountSessions(), 0u);
    // Deleted once: the next is refused.
    EXPECT_EQ(Run(plat::OnlineMatchSessionDelete(id, &task), &task), XONLINE_E_LOGON_INVALID_USER);
}

TEST_F(LiveUsersTest, OfferingsAndTheLogonToken) {
    StartConsole();
    ASSERT_EQ(SignIn(&kessa1_), XONLINETASK_S_SUCCESS);
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(Run(plat::OnlineOfferingIsNewContentAvailable(0, &task), &task), XONLINETASK_S_SUCCESS);
    std::string error;
    ASSERT_TRUE(store_.AddOffering("Pumphouse Maps", error)) << error;
    EXPECT_EQ(Run(plat::OnlineOfferingEnumerate(0, &task), &task, true), XONLINE_S_OFFERING_NEW_CONTENT);
    std::vector<plat::OnlineOffering> offerings;
    EXPECT_EQ(plat::OnlineOfferingGetResults(task, offerings), plat::kOnline_Ok);
    ASSERT_EQ(offerings.size(), 1u);
    EXPECT_EQ(offerings[0].name, u"Pumphouse Maps");
    plat::OnlineTaskClose(task);
    EXPECT_EQ(Run(plat::OnlineOfferingIsNewContentAvailable(3, &task), &task), XONLINE_E_LOGON_INVALID_USER);

    std::uint8_t first[plat::kOnlineLogonTokenSize], second[plat::kOnlineLogonTokenSize];
    EXPECT_EQ(Run(plat::OnlineSaveLogonState(0, &task), &task, true), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonState(task, first), plat::kOnline_Ok);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(Run(plat::OnlineSaveLogonState(0, &task), &task, true), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonState(task, second), plat::kOnline_Ok);
    plat::OnlineTaskClose(task);
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
}
