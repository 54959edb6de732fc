#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "transport/control/KQControlMessages.h"
#include "transport/endpoints/EndpointTestPair.h"

namespace {

using namespace tavrin::test;

// A diagnostics tool on A: a connection to the server's diagnostics port and what it got.
class Diagnostics : public EndpointPair {
protected:
    void SetUp() override {
        EndpointPair::SetUp();
        toolNetwork = std::make_unique<TestNetwork>(clientSettings.get());
    }
    void TearDown() override {
        tools.clear();
        toolNetwork.reset();
        EndpointPair::TearDown();
    }
    KQConnection* Tool() {
        tools.push_back(std::make_unique<KQConnection>(toolNetwork.get(), kDiagnosticNetworkID));
        EXPECT_TRUE(tools.back()->OpenReliable(QDPAddress(2, kQDPOrderedReliable, 249)));
        return tools.back().get();
    }
    void ToolTurn(int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (auto& tool : tools) tool->Flush();
            Turn();
            for (auto& tool : tools) tool->Update();
        }
    }
    // The type ids of what waits on the tool's connection, each kept in received.
    std::vector<std::uint16_t> Received(KQConnection* tool) {
        std::vector<std::uint16_t> types;
        KQRawMessage raw;
        while (tool->MessageWaiting() && tool->ReadMessage(&raw)) {
            received.push_back(raw.RawData());
            KQCommBuffer& data = received.back();
            data.ResetDecode();
            std::uint16_t type = 0;
            data.Decode(&type);
            types.push_back(type);
        }
        return types;
    }
    std::unique_ptr<TestNetwork> toolNetwork;
    std::vector<std::unique_ptr<KQConnection>> tools;
    std::vector<KQCommBuffer> received;
};

TEST_F(Diagnostics, AToolLearnsTheServerAndASecondIsDroppedAtOnce) {
    server->AcceptConnections();
    server->ActivateDiagnosticsPort();
    ASSERT_TRUE(server->IsDiagnosticsEnabled());
    KQConnection* first = Tool();
    ToolTurn(6);
    ASSERT_EQ(first->Status(), kConnected);
    EXPECT_EQ(Received(first),
              std::vector<std::uint16_t>({kRegisterNetworkSettingsMessage, kReportServerCapabilitiesMessage,
                                          kReportUnreliableFailureOddsMessage}));
    KQConnection* second = Tool();
    ToolTurn(20);
    EXPECT_NE(second->Status(), kConnected);
    EXPECT_TRUE(Received(second).empty());
    EXPECT_EQ(first->Status(), kConnected);
    EXPECT_EQ(server->DiagnosticConnection()->Status(), kConnected);
}

TEST_F(Diagnostics, TheToolsOrdersTakeEffectAndAClientsDoNot) {
    server->AcceptConnections();
    server->ActivateDiagnosticsPort();
    TestClient* client = Join();
    KQConnection* tool = Tool();
    ToolTurn(6);
    Received(tool);

    // From a client, a diagnostics order builds no message.
    SetLagMessage fromClient(1, 300u);
    EXPECT_TRUE(client->SendReliable(&fromClient, kServerNetworkID));
    ToolTurn(4);
    EXPECT_EQ(server->ClientData(1)->mConnection->Lag(), 0);

    SetLagMessage lag(1, 300u);
    SetLagMessage lagOfNoClient(9, 300u);
    SetUnreliableFailureOddsMessage odds(30);
    SetClientDataThrottleMessage throttle(1, true, 2000);
    RequestMetricsMessage metrics;
    for (KQMessage* message : std::initializer_list<KQMessage*>{&lag, &lagOfNoClient, &odds, &throttle, &metrics})
        EXPECT_TRUE(tool->Send(message));
    // The client's connection now lags 300 ms.
    ToolTurn(30);
    EXPECT_EQ(server->ClientData(1)->mConnection->Lag(), 300);
    EXPECT_EQ(server->UnreliableConnection()->FailureOdds(), 30);
    EXPECT_TRUE(server->ClientData(1)->mThrottled);
    EXPECT_TRUE(client->IsThrottlingIO());
    EXPECT_EQ(client->ThrottleRate(), 2000);

    ASSERT_EQ(Received(tool), std::vector<std::uint16_t>({kReportMetricsMessage}));
    ReportMetricsMessage report(kDiagnosticNetworkID, &received.back());
    ASSERT_TRUE(report.IsInitialized());
    ASSERT_EQ(report.ConnectionData().Size(), 2u);
    EXPECT_EQ(report.ConnectionData()[0].networkID, kOutputOnlyNetworkID);
    EXPECT_STREQ(report.ConnectionData()[0].description.CStr(), "Unreliable Transmission Output Connection");
    EXPECT_EQ(report.ConnectionData()[1].networkID, 1);
    EXPECT_EQ(report.ConnectionData()[1].lag, 300u);
    EXPECT_TRUE(report.ConnectionData()[1].throttled);
    EXPECT_EQ(report.ConnectionData()[1].throttleRate, 2000);

    // Fields from the wire beyond what they may hold change nothing: a lag beyond what a
    // connection holds, odds above 100 percent, a throttle that lets nothing through.
    SetLagMessage huge(1, 4000000000u);
    KQCommBuffer oddsBytes;
    ASSERT_TRUE(oddsBytes.Encode(kSetUnreliableFailureOddsMessage) && oddsBytes.Encode(std::uint8_t{101}));
    SetUnreliableFailureOddsMessage tooLikely(kDiagnosticNetworkID, &oddsBytes);
    ASSERT_TRUE(tooLikely.IsInitialized());
    SetClientDataThrottleMessage shut(1, true, 0);
    for (KQMessage* message : std::initializer_list<KQMessage*>{&huge, &tooLikely, &shut})
        EXPECT_TRUE(tool->Send(message));
    ToolTurn(4);
    EXPECT_EQ(server->ClientData(1)->mConnection->Lag(), 300);
    EXPECT_EQ(server->UnreliableConnection()->FailureOdds(), 30);
    EXPECT_EQ(server->ClientData(1)->mThrottleRate, 2000);

    DisconnectClientMessage disconnect(1);
    EXPECT_TRUE(tool->Send(&disconnect));
    ToolTurn(4);
    EXPECT_FALSE(server->IsClient(1));
    EXPECT_EQ(server->hooks.Joined(), "+1 -1");
}

TEST_F(Diagnostics, CapabilitiesTheSettingsLackAreRefusedAndTheToolTurnsThemOff) {
    server->AcceptConnections();
    server->ActivateDiagnosticsPort();
    Join();
    KQConnection* tool = Tool();
    ToolTurn(6);
    // These settings cannot multicast, and a throttle needs a rate: both are refused whole.
    SetServerCapabilitiesMessage multicast(true, true, true, 900);
    SetServerCapabilitiesMessage shut(false, true, true, 0);
    EXPECT_TRUE(tool->Send(&multicast));
    EXPECT_TRUE(tool->Send(&shut));
    ToolTurn(3);
    EXPECT_FALSE(server->IsMulticastEnabled());
    EXPECT_FALSE(server->IsThrottlingIO());
    SetServerCapabilitiesMessage on(false, true, true, 900);
    EXPECT_TRUE(tool->Send(&on));
    ToolTurn(3);
    EXPECT_TRUE(server->IsUnreliableEnabled());
    EXPECT_TRUE(server->IsThrottlingIO());
    EXPECT_EQ(server->ThrottleRate(), 900);
    SetServerCapabilitiesMessage off(false, false, false, 0);
    EXPECT_TRUE(tool->Send(&off));
    ToolTurn(3);
    EXPECT_FALSE(server->IsThrottlingIO());
    EXPECT_FALSE(server->IsUnreliableEnabled());
    // Unreliable data off: a registered client's unreliable message takes its reliable link.
    ASSERT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    TestMessage message(3);
    EXPECT_TRUE(server->SendUnreliable(&message, 1));
    EXPECT_EQ(server->UnreliableConnection()->QueuedOutputCount(), 0u);
    EXPECT_EQ(server->ClientData(1)->mConnection->QueuedOutputCount(), 1u);
}

TEST_F(Diagnostics, AToolThatLeftFreesThePortForTheNext) {
    server->AcceptConnections();
    server->ActivateDiagnosticsPort();
    KQConnection* first = Tool();
    ToolTurn(6);
    ASSERT_EQ(first->Status(), kConnected);
    first->Close();
    ToolTurn(10);
    KQConnection* second = Tool();
    ToolTurn(10);
    ASSERT_EQ(second->Status(), kConnected);
    EXPECT_EQ(Received(second).size(), 3u);
}

// A host port that offers one tool on another machine.
class FarToolPort final : public KQCommPort {
public:
    FarToolPort() { mStatus = kConnected; }
    void Close() override { mStatus = kDisconnected; }
    bool MessageSource(KQAddress* address) override { return PeerAddress(address); }
    bool PeerAddress(KQAddress* address) override {
        *address = KQAddress(kQDPOrderedReliable, 7, plat::Ipv4Endpoint{{{192, 168, 1, 20}}, 1000});
        return true;
    }
    bool SupportsMultiplePeers() const override { return false; }
    bool IsReliable() const override { return true; }
};
class FarToolHostPort final : public KQHostPort {
public:
    void CheckForClient() override { mClientPending = !mOffered; }
    bool ConnectClient(KQCommPort** clientPort, std::uint16_t) override {
        mClientPending = false;
        mOffered = true;
        *clientPort = new FarToolPort;
        return true;
    }

private:
    bool mOffered = false;
};
class FarToolSettings final : public EndpointSettings {
public:
    using EndpointSettings::EndpointSettings;
    KQHostPort* CreateHostPort(const KQAddress& address) override {
        KQAddress diagnostics;
        GetDiagnosticsAddress(&diagnostics);
        if (address.LogicalPort() == diagnostics.LogicalPort()) return new FarToolHostPort;
        return EndpointSettings::CreateHostPort(address);
    }
};

TEST_F(Diagnostics, AToolOnAnotherMachineIsRefused) {
    server.reset();
    FarToolSettings settings(b.get(), 2);
    TestServer far(&settings);
    far.AcceptConnections();
    far.ActivateDiagnosticsPort();
    ASSERT_TRUE(far.IsDiagnosticsEnabled());
    ChannelCapture log(1);
    far.ProcessIncoming();
    EXPECT_EQ(far.DiagnosticConnection(), nullptr);
    EXPECT_NE(log.Text().find("KQServer::ConnectDiagnostics: Refused a tool at "), std::string::npos) << log.Text();
    far.Shutdown();
}

TEST_F(Diagnostics, SettingsWithoutADiagnosticsPortNeverListen) {
    serverSettings->diagnostics = false;
    server->ActivateDiagnosticsPort();
    EXPECT_FALSE(server->IsDiagnosticsEnabled());
    EXPECT_FALSE(server->IsActive());
}

}  // namespace
