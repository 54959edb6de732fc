// The diagnostics port of a hosting console ("--net-diagnostics"), reached by a diagnostics
// tool on this machine: the test's own console at 127.0.0.3 connects to the host's game port
// at logical port 249 and exchanges the library's control messages with the running game.
// The tool learns the server's settings on arrival (13, 4, 8), reads the metrics of every
// connection (1, 2), gives the client's connection a lag (3, the client hearing of it by 6),
// throttles the client (10, the client throttled by 11), sets the server's throttle (5) and
// the loss odds of its unreliable connection (7): a second tool, once the first has gone,
// learns the new ones (4, 8). A request whose field is out of range changes nothing, and the
// tool at last disconnects the client by force (9).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/KernelTime.h"
#include "play/ConsolePair.h"
#include "play/ConsolePlayRun.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "transport/control/KQControlMessages.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQNetwork.h"
#include "transport/ports/KQPort.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/qdp/KQDatagramSocket.h"
#include "transport/qdp/LoopbackConsoles.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using tavrin::test::Console;
using tavrin::test::ProgramRun;

// What the tool received, in order, rebuilt from the wire.
std::vector<std::unique_ptr<KQMessage>> gReceived;

template <typename Report>
KQMessage* Keep(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
    delete address;
    auto message = std::make_unique<Report>(source, buffer);
    if (message->IsInitialized()) gReceived.push_back(std::move(message));
    return nullptr;  // kept here, processed by nobody
}

// The tool: one connection to the diagnostics port, its passes run by the test.
class DiagnosticsTool final : public KQNetwork {
public:
    DiagnosticsTool(KQNetworkInfo* info, const KQAddress& port) : KQNetwork(info, nullptr) {
        RegisterMessageType(kReportMetricsMessage, &Keep<ReportMetricsMessage>);
        RegisterMessageType(kReportServerCapabilitiesMessage, &Keep<ReportServerCapabilitiesMessage>);
        RegisterMessageType(kReportUnreliableFailureOddsMessage, &Keep<ReportUnreliableFailureOddsMessage>);
        RegisterMessageType(kRegisterNetworkSettingsMessage, &Keep<RegisterNetworkSettingsMessage>);
        mConnection = new KQConnection(this, kServerNetworkID);
        mConnection->OpenReliable(port);
    }
    ~DiagnosticsTool() override { Shutdown(); }
    void Shutdown() override {
        if (mConnection) mConnection->Close();
        delete mConnection;
        mConnection = nullptr;
    }
    void ProcessOutgoing() override {
        if (mConnection) mConnection->Flush();
    }
    void ProcessIncoming() override { ProcessConnection(&mConnection); }
    bool IsActive() const override { return mConnection && mConnection->IsActive(); }
    bool Connected() const { return mConnection && mConnection->Status() == kConnected; }
    bool Send(KQMessage* message) { return Connected() && mConnection->Send(message); }
    bool Unordered() const {
        return mConnection && dynamic_cast<const KQQDPUnorderedReliableCommPort*>(mConnection->CommPort());
    }

private:
    KQConnection* mConnection = nullptr;
};

// Runs the tool's passes until the test holds (or about the seconds given have gone).
template <typename Test>
bool Pump(DiagnosticsTool& tool, Test holds, int seconds = 30) {
    for (int i = 0; i < seconds * 200; ++i) {
        tool.ProcessOutgoing();
        tool.ProcessIncoming();
        if (holds()) return true;
        plat::SleepMs(5);
    }
    return false;
}

// The received messages of one class, oldest first.
template <typename Report>
std::vector<const Report*> Received() {
    std::vector<const Report*> found;
    for (const auto& message : gReceived)
        if (auto* report = dynamic_cast<const Report*>(message.get())) found.push_back(report);
    return found;
}

// A metrics report's record of a client, or null.
const KQConnectionData* ClientRecord(const ReportMetricsMessage& report, std::int8_t id) {
    for (const KQConnectionData& record : report.ConnectionData())
        if (record.networkID == id) return &record;
    return nullptr;
}

bool LogHolds(Console& console, const char* name, const std::string& text) {
    return console.play.Program().Log(name).find(text) != std::string::npos;
}

TEST(NetworkPlay, ADiagnosticsToolOnThisMachineReadsAndDisturbsTheHostsGame) {
    Console host("network-diagnostics-host"), client("network-diagnostics-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    gReceived.clear();
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(
        port, {"--input-script", host.PadScript(), "--net-diagnostics", "--player-name", "Hale", "-nwmsgdump"});
    ASSERT_GT(hostPid, 0) << host.Log();
    // What a failed check leaves running is stopped on the way out.
    tavrin::test::KilledOnScopeEnd stopHost{hostPid}, stopClient;
    constexpr const char* kNet = "KV2_NETWORK_DEBUG.log";
    EXPECT_TRUE(LogHolds(host, kNet, "ActivateDiagnosticsPort: Listening for a diagnostics tool at ")) << host.Log(kNet);
    stopClient.pid = client.Join("127.0.0.2", port, 200000, {"--player-name", "Orrin", "-nwmsgdump"});
    ASSERT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "Orrin has joined the game", 120)) << host.Log();

    auto console = tavrin::test::ConsoleAt("127.0.0.3", static_cast<std::uint16_t>(port));
    ASSERT_TRUE(console && console->IsInitialized() && console->StartThread());
    const KQAddress diagnostics(kQDPOrderedReliable, kQDPDiagnosticsPort,
                                plat::Ipv4Endpoint{{{127, 0, 0, 1}}, static_cast<std::uint16_t>(port)});
    auto tool = std::make_unique<DiagnosticsTool>(console.get(), diagnostics);
    // On arrival: the tool's settings, the server's capabilities and its loss odds.
    ASSERT_TRUE(Pump(*tool, [] { return gReceived.size() >= 3; })) << host.Log(kNet);
    ASSERT_EQ(Received<RegisterNetworkSettingsMessage>().size(), 1u);
    EXPECT_EQ(Received<RegisterNetworkSettingsMessage>()[0]->ClientID(), kDiagnosticNetworkID);
    ASSERT_EQ(Received<ReportServerCapabilitiesMessage>().size(), 1u);
    EXPECT_TRUE(Received<ReportServerCapabilitiesMessage>()[0]->UnreliableEnabled());
    EXPECT_FALSE(Received<ReportServerCapabilitiesMessage>()[0]->Throttling());
    ASSERT_EQ(Received<ReportUnreliableFailureOddsMessage>().size(), 1u);
    EXPECT_EQ(Received<ReportUnreliableFailureOddsMessage>()[0]->FailureOdds(), 0);

    // The metrics: the shared unreliable connection and the client, not lagged nor throttled.
    RequestMetricsMessage request;
    auto metrics = [&](std::size_t count) {
        EXPECT_TRUE(tool->Send(&request));
        return Pump(*tool, [count] { return Received<ReportMetricsMessage>().size() >= count; });
    };
    ASSERT_TRUE(metrics(1));
    const ReportMetricsMessage& before = *Received<ReportMetricsMessage>()[0];
    ASSERT_NE(ClientRecord(before, 1), nullptr);
    EXPECT_EQ(ClientRecord(before, 1)->lag, 0u);
    EXPECT_FALSE(ClientRecord(before, 1)->throttled);
    ASSERT_NE(ClientRecord(before, kOutputOnlyNetworkID), nullptr);
    EXPECT_STREQ(ClientRecord(before, kOutputOnlyNetworkID)->description.CStr(), "Unreliable Transmission Output Connection");

    // The orders, with a refused one among them: odds of 101 percent.
    SetLagMessage lag(1, 200u);
    SetClientDataThrottleMessage clientThrottle(1, true, 40000);
    SetUnreliableFailureOddsMessage odds(10);
    KQCommBuffer oddsBytes;
    ASSERT_TRUE(oddsBytes.Encode(kSetUnreliableFailureOddsMessage) && oddsBytes.Encode(std::uint8_t{101}));
    SetUnreliableFailureOddsMessage tooLikely(kDiagnosticNetworkID, &oddsBytes);
    SetServerCapabilitiesMessage capabilities(false, true, true, 60000);
    for (KQMessage* order : std::initializer_list<KQMessage*>{&lag, &clientThrottle, &odds, &tooLikely, &capabilities})
        EXPECT_TRUE(tool->Send(order));
    ASSERT_TRUE(metrics(2));
    const ReportMetricsMessage& after = *Received<ReportMetricsMessage>()[1];
    ASSERT_NE(ClientRecord(after, 1), nullptr);
    EXPECT_EQ(ClientRecord(after, 1)->lag, 200u);
    EXPECT_TRUE(ClientRecord(after, 1)->throttled);
    EXPECT_EQ(ClientRecord(after, 1)->throttleRate, 40000);
    EXPECT_TRUE(Pump(*tool, [&] {
        return LogHolds(host, kNet, "SetUnreliableFailureOddsMessage: ignored, failure odds 101 is out of range");
    })) << host.Log(kNet);
    // The client heard of its lag (half of it, on its unreliable connection) and its throttle.
    EXPECT_TRUE(Pump(*tool, [&] {
        return LogHolds(client, kNet, "Processing SetUnreliableLagMessage object") &&
               LogHolds(client, kNet, "Processing SetDataThrottleMessage object");
    })) << client.Log(kNet);

    // A second tool, once the first has gone, learns the server's throttle and loss odds.
    tool.reset();
    gReceived.clear();
    tool = std::make_unique<DiagnosticsTool>(console.get(), diagnostics);
    ASSERT_TRUE(Pump(*tool, [] { return gReceived.size() >= 3; })) << host.Log(kNet);
    ASSERT_EQ(Received<ReportServerCapabilitiesMessage>().size(), 1u);
    EXPECT_TRUE(Received<ReportServerCapabilitiesMessage>()[0]->Throttling());
    EXPECT_EQ(Received<ReportServerCapabilitiesMessage>()[0]->ThrottleRate(), 60000);
    ASSERT_EQ(Received<ReportUnreliableFailureOddsMessage>().size(), 1u);
    EXPECT_EQ(Received<ReportUnreliableFailureOddsMessage>()[0]->FailureOdds(), 10);

    // The client disconnected by force: the metrics no longer name it.
    DisconnectClientMessage disconnect(1);
    EXPECT_TRUE(tool->Send(&disconnect));
    EXPECT_TRUE(Pump(*tool, [&] { return LogHolds(host, kNet, "DisconnectClientMessage: Forced disconnect of 1"); }))
        << host.Log(kNet);
    ASSERT_TRUE(metrics(1));
    EXPECT_EQ(ClientRecord(*Received<ReportMetricsMessage>()[0], 1), nullptr);
    EXPECT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "Orrin has left the game", 60)) << host.Log();

    tool.reset();
    kill(hostPid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    stopHost.pid = -1;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(host.Log())) << host.Log();
}

// The unordered reliable port in the running game: a tool whose own datagrams are lost (one
// in ten), doubled and held back behind later ones opens an unordered reliable connection to
// the diagnostics port, which the host's listening port accepts as it accepts an ordered one.
// Each of the tool's thirty requests reaches the host once and each is answered once, in
// whatever order they came.
TEST(NetworkPlay, RequestsOnAnUnorderedReliablePortArriveEachOnceThroughLoss) {
    Console host("network-diagnostics-unordered");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    gReceived.clear();
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(port, {"--net-diagnostics", "-nwmsgdump"});
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid};
    tavrin::test::LossySocket::made = 0;
    KQSetDatagramSocketFactory(&tavrin::test::LossySocket::Make);
    auto console = tavrin::test::ConsoleAt("127.0.0.3", static_cast<std::uint16_t>(port));
    KQSetDatagramSocketFactory(nullptr);
    ASSERT_TRUE(console && console->IsInitialized() && console->StartThread());
    DiagnosticsTool tool(console.get(), KQAddress(kQDPUnorderedReliable, kQDPDiagnosticsPort,
                                                  plat::Ipv4Endpoint{{{127, 0, 0, 1}}, static_cast<std::uint16_t>(port)}));
    ASSERT_TRUE(Pump(tool, [] { return gReceived.size() >= 3; })) << host.Log("KV2_NETWORK_DEBUG.log");
    ASSERT_TRUE(tool.Unordered());
    constexpr std::size_t kRequests = 30;
    for (std::size_t i = 0; i < kRequests; ++i) {
        RequestMetricsMessage request;
        EXPECT_TRUE(tool.Send(&request));
        tool.ProcessOutgoing();
    }
    EXPECT_TRUE(Pump(tool, [] { return Received<ReportMetricsMessage>().size() >= kRequests; }));
    // Nothing more comes: none was answered twice.
    Pump(tool, [] { return false; }, 1);
    EXPECT_EQ(Received<ReportMetricsMessage>().size(), kRequests);
    kill(hostPid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    stopHost.pid = -1;
    EXPECT_EQ(tavrin::test::CountOf(host.Log("KV2_NETWORK_DEBUG.log"),
                                    "ProcessConnection: Processing RequestMetricsMessage object from -5"),
              kRequests);
}

// Without the launch option a hosting console takes no tool.
TEST(NetworkPlay, AHostWithoutTheOptionListensForNoDiagnosticsTool) {
    Console host("network-no-diagnostics");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(port, {});
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid};
    gReceived.clear();
    auto console = tavrin::test::ConsoleAt("127.0.0.3", static_cast<std::uint16_t>(port));
    ASSERT_TRUE(console && console->IsInitialized() && console->StartThread());
    DiagnosticsTool tool(console.get(), KQAddress(kQDPOrderedReliable, kQDPDiagnosticsPort,
                                                  plat::Ipv4Endpoint{{{127, 0, 0, 1}}, static_cast<std::uint16_t>(port)}));
    EXPECT_FALSE(Pump(tool, [&] { return tool.Connected() || !gReceived.empty(); }, 8));
    kill(hostPid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    stopHost.pid = -1;
    EXPECT_EQ(host.Log("KV2_NETWORK_DEBUG.log").find("ActivateDiagnosticsPort"), std::string::npos);
}

}  // namespace
