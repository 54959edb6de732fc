// The service's tests with two consoles: this process's client, signed in through the game's
// own client, and a raw console that speaks the wire itself beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "services/live/LiveServiceTestSupport.h"

namespace live_test {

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

}  // namespace live_test
