// A test server on B (127.0.0.2) and test clients on A (127.0.0.1) of a QDP test pair, on
// settings that give the well-known addresses of each side, with the hooks they saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/TestDrives.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/NetworkTestPair.h"

namespace tavrin::test {

// The pipe's settings with the addresses of host 127.0.0.host; a diagnostics port at 249.
class EndpointSettings : public PipeSettings {
public:
    EndpointSettings(KQQDPMultiplexer* multiplexer, std::uint8_t host) : PipeSettings(multiplexer), mHost(host) {}
    bool SupportsDiagnostics() const override { return diagnostics; }
    bool SupportsUnreliableData() const override { return unreliable; }
    bool GetLocalOrderedReliableAddress(KQAddress* a) const override { return Own(a, kQDPOrderedReliable, kAnyLogicalPort); }
    bool GetLocalUnreliableAddress(KQAddress* a) const override { return Own(a, kQDPUnreliable, kAnyLogicalPort); }
    bool GetHostOrderedReliableAddress(KQAddress* a) const override { return Own(a, kQDPOrderedReliable, 254); }
    bool GetHostUnreliableAddress(KQAddress* a) const override { return Own(a, kQDPUnreliable, 253); }
    bool GetDiagnosticsAddress(KQAddress* a) const override { return Own(a, kQDPOrderedReliable, 249); }
    bool GetServerUnreliableAddress(const KQAddress& peer, KQAddress* a) const override {
        return a->SetWithTypeAndLogicalPort(peer, kQDPUnreliable, 253);
    }
    bool diagnostics = true;
    bool unreliable = true;

private:
    bool Own(KQAddress* address, std::int32_t type, std::uint8_t port) const {
        *address = QDPAddress(mHost, type, port);
        return true;
    }
    std::uint8_t mHost;
};

// What an end point's hooks saw: "+id" connection, "-id" disconnection, "!id" failure.
struct HookLog {
    std::vector<std::string> events;
    void Add(char kind, std::int8_t id) { events.push_back(kind + std::to_string(id)); }
    std::string Joined() const {
        std::string text;
        for (const std::string& e : events) text += (text.empty() ? "" : " ") + e;
        return text;
    }
};

class TestServer : public KQServer {
public:
    explicit TestServer(KQNetworkInfo* info) : KQServer(info, nullptr) {
        RegisterMessageType(kTestMessageType, &TestMessage::Create);
    }
    void HandleConnection(std::int8_t id) override { hooks.Add('+', id); }
    void HandleDisconnection(std::int8_t id) override { hooks.Add('-', id); }
    HookLog hooks;
};

class TestClient : public KQClient {
public:
    explicit TestClient(KQNetworkInfo* info) : KQClient(info, nullptr) {
        RegisterMessageType(kTestMessageType, &TestMessage::Create);
    }
    void HandleConnection(std::int8_t id) override { hooks.Add('+', id); }
    void HandleDisconnection(std::int8_t id) override { hooks.Add('-', id); }
    void HandleConnectionFailure(std::int8_t id) override { hooks.Add('!', id); }
    HookLog hooks;
};

class EndpointPair : public QDPPair {
protected:
    void SetUp() override {
        QDPPair::SetUp();
        gTestDeliveries.clear();
        clientSettings = std::make_unique<EndpointSettings>(a.get(), 1);
        serverSettings = std::make_unique<EndpointSettings>(b.get(), 2);
        server = std::make_unique<TestServer>(serverSettings.get());
    }
    void TearDown() override {
        clients.clear();
        server.reset();
        QDPPair::TearDown();
    }
    // Both sides' output passes, the pipe both ways, their input passes.
    void Turn(int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (auto& client : clients) client->ProcessOutgoing();
            server->ProcessOutgoing();
            Exchange();
            server->ProcessIncoming();
            for (auto& client : clients) client->ProcessIncoming();
        }
    }
    TestClient* AddClient() {
        clients.push_back(std::make_unique<TestClient>(clientSettings.get()));
        return clients.back().get();
    }
    // A new client connected to the server and given its id.
    TestClient* Join() {
        TestClient* client = AddClient();
        EXPECT_TRUE(client->ConnectTo(ServerAddress()));
        for (int i = 0; i < 20 && !client->IsConnected(); ++i) Turn();
        EXPECT_TRUE(client->IsConnected());
        return client;
    }
    static KQAddress ServerAddress() { return QDPAddress(2, kQDPOrderedReliable, 254); }
    // The test messages the side's Process saw from the source, in order.
    static std::vector<std::uint32_t> Delivered(std::int8_t source) {
        std::vector<std::uint32_t> indices;
        for (const TestDelivery& d : gTestDeliveries)
            if (d.source == source) indices.push_back(d.index);
        return indices;
    }

    std::unique_ptr<EndpointSettings> clientSettings, serverSettings;
    std::unique_ptr<TestServer> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

}  // namespace tavrin::test
