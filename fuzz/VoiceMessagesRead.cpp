// Arbitrary bytes as a received comm buffer into the two voice messages' decoders, from any
// peer. Nothing may reach the fatal-error handler; a decoded message holds 1 to 255 bytes of
// voice whose data payload aims into its own buffer, a 3011 names its connection's console,
// and a clone outlives the original with its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "state/IVokNetworkMgr.h"

namespace {

class CountingNetwork : public IVokNetworkMgr {
public:
    void ReceiveGameMessage(KQGameMessage*) override { ++delivered; }
    int delivered = 0;
};

const KQVoiceMessage* AsVoice(KQMessage* message, bool toClient) {
    if (toClient) return static_cast<KQVoiceToClientMessage*>(message);
    return static_cast<KQVoiceFromClientMessage*>(message);
}

void Check(const KQVoiceMessage& message, std::uint32_t dataIndex) {
    const KQGameMessage* game = message.GetGameMessage();
    if (!game || game->GetPayloadCount() != dataIndex + 1) std::abort();
    const std::uint8_t size = game->GetPayloadUChar(dataIndex - 1);
    if (size == 0 || game->GetPayloadVoidPtr(dataIndex) != message.GetVoiceData()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static CountingNetwork* network = [] {
        KQClassUtils::Create()->Initialize();
        auto* made = new CountingNetwork();
        IVokNetworkMgr::Set(made);
        return made;
    }();
    (void)network;
    if (size < 2) return 0;
    // First byte: the class and the sender's network id; the rest: the comm buffer.
    const bool toClient = (data[0] & 0x80) != 0;
    const auto source = static_cast<std::int8_t>(static_cast<std::int8_t>(data[0] & 0x1F) - 6);
    KQCommBuffer buffer;
    buffer.Set(data + 1, static_cast<std::uint16_t>(size - 1 > 0xFFFF ? 0xFFFF : size - 1), true);
    KQAddress* address = source == kUnknownNetworkID ? new KQAddress() : nullptr;

    tavrin::fuzz::FatalErrorCount() = 0;
    KQMessage* message = toClient ? KQVoiceToClientMessage::CreateFromCommBuffer(source, address, &buffer)
                                  : KQVoiceFromClientMessage::CreateFromCommBuffer(source, address, &buffer);
    if (message) {
        if (!message->IsInitialized() || source == kUnknownNetworkID) std::abort();
        const KQVoiceMessage* voice = AsVoice(message, toClient);
        Check(*voice, toClient ? 3 : 2);
        if (!toClient && voice->GetSenderSystem() != (source == kServerNetworkID ? 0 : source)) std::abort();
        std::uint8_t bytes[kVoiceDataSize];
        std::memcpy(bytes, voice->GetVoiceData(), sizeof bytes);
        KQString description;
        message->Describe(&description);
        KQMessage* clone = message->Clone();
        delete message;
        const KQVoiceMessage* kept = AsVoice(clone, toClient);
        Check(*kept, toClient ? 3 : 2);
        if (std::memcmp(bytes, kept->GetVoiceData(), sizeof bytes) != 0) std::abort();
        clone->Process(nullptr);
        delete clone;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
