/*
 * Checks logon, presence, sessions, probes and offerings by running the game's client library
 * against the service, with raw connections for frames built by hand. A test starts the console,
 * signs users in and then sends requests as the user of a port. A request yields a task handle
 * that Run or Finish drives to its end, and results are read before the task is closed. The
 * outcome is compared with the client's own state, the service's log and the rows in store_. Step
 * lets the service act on things no task waits for, such as a closed connection.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "services/live/LiveConsoles.h"

using live_test::LiveUsersTest;
using live_test::RawConsole;

TEST_F(LiveUsersTest, ALogonSignsInWithTheKeysProofAndRefusesABadOne) {
    // Set before the sign-in, because the flag is expected in the user record that the logon
    // brings back.
    ASSERT_TRUE(store_.SetUserFlags(kessa2_.userID, kLiveUserFlag_VoiceBarred));
    StartConsole();
    EXPECT_EQ(SignIn(&kessa1_, &kessa2_), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(plat::OnlineGetLogonStatus(0), 0);
    EXPECT_EQ(plat::OnlineGetLogonStatus(1), 0);
    EXPECT_EQ(plat::OnlineGetLogonStatus(2), 1);  // not asked
    std::uint8_t records[4][plat::kOnlineLogonUserSize];
    plat::OnlineGetLogonUsers(records);
    plat::XUID xuid{};
    // Each record starts with the XUID and has the gamertag straight after it. The copy avoids
    // reading an XUID through a byte pointer that may not be aligned for it.
    std::memcpy(&xuid, records[1], sizeof xuid);
    EXPECT_EQ(xuid.qwUserID, kessa2_.userID);
    EXPECT_EQ(xuid.dwUserFlags, kLiveUserFlag_VoiceBarred);
    EXPECT_STREQ(reinterpret_cast<const char*>(records[1] + sizeof xuid), "Kessa2");
    EXPECT_EQ(records[2][0], 0);

    // A wrong key, and a user id of no account.
    LiveAccount wrong = kessa1_;
    wrong.key[0] ^= 1;
    // The task succeeds even for a refused user; the refusal is only in the port's logon status.
    // The unknown id below gets the same status as the wrong key.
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
    // Finding this line shows that the log holds this logon, so the missing key below is not just
    // an empty log. The first 16 hex digits stand for 8 key bytes, so a part of the key would be
    // noticed too.
    EXPECT_NE(Log().find("Kessa1 signed in on port 0"), std::string::npos);
    EXPECT_EQ(Log().find(key.substr(0, 16)), std::string::npos);

    // A proof made over another connection's challenge is refused.
    auto other = Raw();
    const std::uint8_t* mine = plat::OnlineServiceChallenge();
    // The proof is made over the client's challenge but sent on the raw connection, which has its
    // own. Logon without a challenge argument, below, succeeds on that same connection, so the
    // account and key are not the reason for the refusal.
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
    // The notice comes unasked, so there is no task to finish. Up to 50 rounds let the service
    // send it and the client read it, and the loop stops once the user is gone.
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
    // Port 2 has nobody signed in on this raw connection.
    create.AddInteger(2);
    for (int i = 0; i < 5; ++i) create.AddInteger(0);
    // A length of 0 adds an empty byte value; the id's bytes are not sent.
    create.AddBytes(id.bytes, 0);
    EXPECT_EQ(other->Call(create).status, XONLINE_E_LOGON_INVALID_USER);
    // Signed in on port 1 now, this console passes the port check, so the next two refusals are
    // about the session: it is not its host, as the log says.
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
    // One session left: the foreign create added none and the foreign delete removed none.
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
    // The first two numbers land in slots[0] and slots[1]. With 8 and 0 the quick match finds
    // nothing; with 2 and 6 below, the same session is found again.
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
    // Gives the service a turn with the listen before the first probe is sent.
    Step();
    plat::ConsoleAddress host{};
    plat::GetTitleAddress(&host);
    const plat::ConsoleAddress* hosts[] = {&host};
    plat::QosResults* qos = nullptr;
    ASSERT_EQ(plat::NetQosLookup(1, hosts, nullptr, nullptr, 0, nullptr, nullptr, 4, 64000, &qos), plat::kOnline_Ok);
    // The lookup is polled: each round moves the probe and the service on, and 200 rounds bound
    // the wait if no answer comes.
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
    // The third argument keeps the task open after its end, so that the offerings can be read from
    // it before the close.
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
    // Two tokens for the same user on the same port differ, so a token cannot be recognised by
    // comparing it with an earlier one.
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
}
