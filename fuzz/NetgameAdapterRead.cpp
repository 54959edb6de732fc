// Arbitrary bytes as a received comm buffer into the generic and client-to-client adapters'
// decoders, from any peer, and each message they return processed on a network manager that
// records what it is handed. Nothing may reach the fatal-error handler; a delivered game
// message names the connection's system as its sender and this console alone as its
// destination, with at most 255 payloads of wire classes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/messages/KQGenericMessage.h"
#include "state/IVokNetworkMgr.h"

namespace {

class RecordingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage* msg) override {
        const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
        if (msg->GetSender() != expectedSender) std::abort();
        if (msg->GetDestinationSystemIDSet() != (KQSystemIDSet{1} << local)) std::abort();
        if (msg->GetPayloadCount() > kMaxMessagePayloads) std::abort();
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            if (!IKQClassUtils::Get()->IsWireClass(msg->GetPayload(i)->GetClassID())) std::abort();
        ++delivered;
    }
    KQSystemIDValue expectedSender = 0;
    int delivered = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static RecordingNetwork* network = [] {
        KQClassUtils::Create()->Initialize();
        auto* made = new RecordingNetwork();
        IVokNetworkMgr::Set(made);
        return made;
    }();
    if (size < 2) return 0;
    // First byte: the class and the sender's network id; the rest: the comm buffer.
    const bool relayed = (data[0] & 0x80) != 0;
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
