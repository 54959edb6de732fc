// Arbitrary bytes as a received comm buffer into the seven handshake decoders, from a
// connection or from an address; each message they return is described, copied, checked as
// its receiver checks it, and processed where no network set exists. Nothing may reach the
// fatal-error handler; an address-sourced message is never built, and a decoded player-info
// message holds at most four records, each a player record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "netgame/handshake/KQGEAdmission.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "state/player/VokPlayerInfo.h"

namespace {

using Decoder = KQMessage* (*)(std::int8_t, KQAddress*, KQCommBuffer*);

constexpr Decoder kDecoders[] = {
    &KQGEServerInfoMessage::CreateFromCommBuffer,         &KQGEClientInfoMessage::CreateFromCommBuffer,
    &KQGEPlayerInfoMessage::CreateFromCommBuffer,         &KQGEConnectionAcceptedMessage::CreateFromCommBuffer,
    &KQGEDisconnectionMessage::CreateFromCommBuffer,      &KQGEPasswordMessage::CreateFromCommBuffer,
    &KQGEPasswordRequestMessage::CreateFromCommBuffer,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = [] {
        KQClassUtils::Create()->Initialize();
        IKQClassUtils::Get()->RegisterWireClass(kClassID_VokPlayerInfo, [] { return static_cast<KQStreamable*>(VokPlayerInfo::Create()); });
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // First byte: the decoder (bits 0-2), an address source (bit 3), the sender (bits 4-7).
    const Decoder decode = kDecoders[(data[0] & 7) % (sizeof kDecoders / sizeof kDecoders[0])];
    const bool fromAddress = (data[0] & 8) != 0;
    const auto source = fromAddress ? kUnknownNetworkID : static_cast<std::int8_t>((data[0] >> 4) - 1);
    KQCommBuffer buffer;
    buffer.Set(data + 1, static_cast<std::uint16_t>(size - 1 > 0xFFFF ? 0xFFFF : size - 1), true);

    tavrin::fuzz::FatalErrorCount() = 0;
    KQMessage* message = decode(source, fromAddress ? new KQAddress() : nullptr, &buffer);
    if (message) {
        if (fromAddress || !message->IsInitialized()) std::abort();
        if (const auto* players = dynamic_cast<const KQGEPlayerInfoMessage*>(message)) {
            if (players->GetRecords().Size() > kMaxPlayersPerConsole) std::abort();
            for (std::uint32_t i = 0; i < players->GetRecords().Size(); ++i)
                if (!dynamic_cast<const VokPlayerInfo*>(players->GetRecords().Get(i))) std::abort();
            KQGEArePlayerRecordsValid(players->GetRecords());
        }
        KQString description;
        message->Describe(&description);
        message->Process(nullptr);
        delete message->Clone();
        delete message;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
