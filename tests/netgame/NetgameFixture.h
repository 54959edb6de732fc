// The game networking tests' world: the bus over rules set by hand (with a game code and
// versions), a network manager that records what reaches it from the wire, and a network set
// that records every call the real manager makes, with the bytes of each message it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "frame/messages/BusFixture.h"
#include "netgame/messages/KQAdapterMessage.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"

namespace netgame_test {

using bus_test::Log;

// Rules with the values the network manager copies at its start.
class NetRules : public VokRulesStandIn {
public:
    std::uint32_t GetVersion() const override { return 0x02070100u; }          // 2.07B
    std::uint32_t GetRequiredVersion() const override { return 0x02050000u; }  // 2.05A
    std::int32_t GetLaunchOption() const override { return 10003; }
};

// What a game message looked like when it reached the network manager from the wire.
struct Received {
    std::uint16_t id;
    KQSystemIDValue sender;
    KQSystemIDSet destination;
    std::uint8_t localFlags;
    bool incoming;
};

class ReceivingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage* msg) override {
        const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
        received.push_back(Received{msg->GetMessageID(), msg->GetSender(), msg->GetDestinationSystemIDSet(),
                                    msg->GetDestination().GetSystemPlayers(local), msg->IsIncoming()});
    }
    std::vector<Received> received;
};

// One message a set was handed: the send, the destination and its bytes on the wire.
struct Sent {
    std::string how;
    std::int8_t destination;
    std::vector<std::uint8_t> bytes;
};

class RecordingSet : public KQGENetworkSet {
public:
    static RecordingSet*& Last() {
        static RecordingSet* last = nullptr;
        return last;
    }
    static KQGENetworkSet* Make(std::int32_t) { return Last() = new RecordingSet(); }
    ~RecordingSet() override {
        if (Last() == this) Last() = nullptr;
    }

    void Initialize() override {
        KQGENetworkSet::Initialize();
        Log().push_back("set:init");
    }
    bool IsActive() const override { return true; }
    void ProcessInput() override { Log().push_back("set:input"); }
    void ProcessOutput() override { Log().push_back("set:output"); }
    void Update() override { Log().push_back("set:update"); }
    void Shutdown() override {
        KQGENetworkSet::Shutdown();
        Log().push_back("set:shutdown");
    }
    bool SetGameState(std::int32_t state) override {
        Log().push_back("set:state:" + std::to_string(state));
        return false;
    }
    std::int16_t GetConnectionState(std::uint8_t user) const override {
        return user < 64 ? states[user] : std::int16_t{kUserConnectState_Unconnected};
    }
    void SetConnectionState(std::uint8_t user, std::int16_t state, const KQArray<KQObject*>&) override {
        if (user < 64) states[user] = state;
    }
    void Disconnect(std::uint8_t user, std::uint8_t reason) override {
        Log().push_back("set:disconnect:" + std::to_string(user) + ":" + std::to_string(reason));
    }
    bool SendReliable(KQMessage* message, std::int8_t destination) override {
        return Record("reliable", message, destination);
    }
    bool SendUnreliable(KQMessage* message, std::int8_t destination) override {
        return Record("unreliable", message, destination);
    }
    bool SendVoice(KQMessage* message, std::int8_t destination) override { return Record("voice", message, destination); }
    void Flush() override { Log().push_back("set:flush"); }

    std::vector<Sent> sent;
    std::int16_t states[64] = {};

private:
    bool Record(const char* how, KQMessage* message, std::int8_t destination) {
        KQCommBuffer buffer;
        const bool encoded = message->Encode(&buffer);
        Sent one{how, destination, {}};
        if (encoded) one.bytes.assign(buffer.Data(), buffer.Data() + buffer.DataSize());
        sent.push_back(one);
        Log().push_back(std::string("set:") + how + ":" + std::to_string(destination));
        return encoded;
    }
};

// A comm buffer holding bytes as they came off the wire.
inline void FillBuffer(KQCommBuffer& buffer, const std::vector<std::uint8_t>& bytes) {
    buffer.Set(bytes.data(), static_cast<std::uint16_t>(bytes.size()), true);
}

}  // namespace netgame_test
