// Arbitrary bytes as a system-link game-info reply (type 1014) into its decode factory, from
// an address or a connection, the game description's object stream included. Nothing may
// reach the fatal-error handler; only a reply from an address decodes, and a decoded one
// holds a game description (class 129) and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "netgame/info/KQGEGameInfoMessage.h"
#include "state/records/VokGameInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = [] {
        KQClassUtils::Create()->Initialize();
        IKQClassUtils::Get()->RegisterWireClass(kClassID_VokGameInfo,
                                                [] { return static_cast<KQStreamable*>(VokGameInfo::Create()); });
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // First byte: whether the reply came from an address; the rest: the comm buffer.
    const bool fromAddress = (data[0] & 1) != 0;
    KQCommBuffer buffer;
    buffer.Set(data + 1, static_cast<std::uint16_t>(size - 1 > 0xFFFF ? 0xFFFF : size - 1), true);

    tavrin::fuzz::FatalErrorCount() = 0;
    KQMessage* message = KQGEGameInfoMessage::CreateFromCommBuffer(fromAddress ? kUnknownNetworkID : 3,
                                                                   fromAddress ? new KQAddress() : nullptr, &buffer);
    if (message) {
        if (!fromAddress || !message->IsInitialized()) std::abort();
        auto* reply = static_cast<KQGEGameInfoMessage*>(message);
        if (!reply->GetInfoRec() || reply->GetInfoRec()->GetClassID() != kClassID_VokGameInfo) std::abort();
        KQString description;
        reply->Describe(&description);
        KQMessage* clone = reply->Clone();
        delete reply;
        delete clone;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
