// Arbitrary bytes as a received comm buffer into the generic and client-to-client adapters'
// decoders, from any peer, on the host or on a client (system 3), and each message they
// return processed on a network manager that records what it is handed. Nothing may reach
// the fatal-error handler; a delivered game message names this console alone as its
// destination, with at most 255 payloads of wire classes, and as its sender the connection's
// system, or for a client-to-client message on a client another client (never the host or
// this console).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/messages/KQGenericMessage.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/IVokNetworkMgr.h"

namespace {

class RecordingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage* msg) override {
        const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
        if (relayOnClient ? (msg->GetSender() <= 0 || msg->GetSender() > 17 || msg->GetSender() == local)
                          : msg->GetSender() != expectedSender)
            std::abort();
        if (msg->GetDestinationSystemIDSet() != (KQSystemIDSet{1} << local)) std::abort();
        if (msg->GetPayloadCount() > kMaxMessagePayloads) std::abort();
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            if (!IKQClassUtils::Get()->IsWireClass(msg->GetPayload(i)->GetClassID())) std::abort();
        ++delivered;
    }
    KQSystemIDValue expectedSender = 0;
    bool relayOnClient = false;
    int delivered = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    // A client's view: system 3 of a game of four consoles hosted by system 0.
    static KQSystemDirectoryByHand<IKQSystemDirectory>* client = [] {
        auto* made = new KQSystemDirectoryByHand<IKQSystemDirectory>();
        KQPlayerIDSet all;
        for (KQSystemIDValue s = 0; s < 4; ++s) all.SetSystemPlayers(s, 0x1);
        made->SetAllPlayerIDSets(all);
        made->SetLocalSystemID(3);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) made->SetMasterSystemID(c, 0);
        return made;
    }();
    static RecordingNetwork* network = [] {
        KQClassUtils::Create()->Initialize();
        auto* made = new RecordingNetwork();
        IVokNetworkMgr::Set(made);
        return made;
    }();
    if (size < 2) return 0;
    // First byte: the class, the console and the sender's network id; the rest: the comm
    // buffer.
    const bool relayed = (data[0] & 0x80) != 0;
    const bool onClient = (data[0] & 0x40) != 0;
    IKQSystemDirectory::Set(onClient ? client : nullptr);
    network->relayOnClient = onClient && relayed;
    const auto source = static_cast<std::int8_t>(static_cast<std::int8_t>(data[0] & 0x1F) - 6);
    KQCommBuffer buffer;
    buffer.Set(data + 1, static_cast<std::uint16_t>(size - 1 > 0xFFFF ? 0xFFFF : size - 1), true);
    network->expectedSender = source == kServerNetworkID ? 0 : source;

    tavrin::fuzz::FatalErrorCount() = 0;
    KQMessage* message = relayed ? KQClientToClientMessage::CreateFromCommBuffer(source, nullptr, &buffer)
                                 : KQGenericMessage::CreateFromCommBuffer(source, nullptr, &buffer);
    if (message) {
        if (!message->IsInitialized() || source < kServerNetworkID) std::abort();
        KQString description;
        message->Describe(&description);
        message->Process(nullptr);
        KQMessage* clone = message->Clone();
        delete clone;
        delete message;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
