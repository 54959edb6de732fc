// Reads game messages and compact destinations from arbitrary bytes, as the networking
// layer does with a peer's packets. Accepted messages hold only classes registered for the
// wire (data-carrying typed values and nested messages), at most 255 of them, and write
// back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/files/KQFileException.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"

namespace {
std::string Written(const KQGameMessage* msg) {
    std::ostringstream out;
    msg->Write(out);
    return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static KQClassUtils* registry = [] {
        KQClassUtils* made = KQClassUtils::Create();
        made->Initialize();
        made->RegisterWireClass(kClassID_KQGameMessage, [] { return static_cast<KQStreamable*>(KQGameMessage::Create()); });
        return made;
    }();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    for (int count = 0; count < 64 && in.good(); ++count) {
        KQGameMessage* msg = KQGameMessage::Create();
        const bool read = msg->ReadMessage(in);
        if (msg->GetPayloadCount() > kMaxMessagePayloads) std::abort();
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            const KQObject* load = msg->GetPayload(i);
            if (!load || !registry->IsWireClass(load->GetClassID())) std::abort();
        }
        if (read) {
            const std::string once = Written(msg);
            KQGameMessage* back = KQGameMessage::Create();
            std::istringstream again(once);
            try {
                back->Read(again);
            } catch (const KQFileException&) {
                std::abort();
            }
            if (Written(back) != once) std::abort();
            back->Release();
        }
        msg->Release();
    }

    // The compact destination takes any nine bytes.
    std::istringstream destination(bytes);
    KQGameMessage* msg = KQGameMessage::Create();
    if (msg->ReadDestination(destination) && (msg->GetDestinationSystemIDSet() >> kPlayerIDSetSystemCount) != 0) std::abort();
    msg->Release();
    return 0;
}
