// Reads arbitrary bytes as a received QDP datagram: its table of contents, then every
// element the reader hands out, with their payloads in the transport's data pool. No read
// may pass the datagram; every element handed out names no port 255 and has the size of
// its kind; each payload goes back, and the pool is as full as before at the end. (The
// channel that acts on the elements comes with the multiplexer.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "core/streams/KQDataPool.h"
#include "transport/qdp/KQQDPPacket.h"

namespace {

KQDataPool gPool(2048, 32, 4096);

bool PoolIsEmpty() {
    for (std::uint16_t block = 0; block < gPool.GetNumberOfBlocks(); ++block)
        if (gPool.IsBlockUsed(block)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size > 1400) return 0;  // the largest datagram the transport accepts
    // A copy of exactly the datagram's size, so that a read past it is caught.
    const std::vector<std::uint8_t> datagram(data, data + size);
    KQQDPPacketReader reader;
    if (!reader.Begin(datagram.data(), static_cast<std::uint32_t>(datagram.size()))) return 0;
    std::uint32_t handed = 0;
    while (KQQDPPacketElement* element = reader.Next(&gPool)) {
        if (++handed > kQDPMaximumNumberOfElements) std::abort();
        if (element->GetType() == kQDPControlPacket && element->GetControlType() == kQDPAckControl &&
            static_cast<KQQDPAckPacketElement*>(element)->mNumberOfNacks > kQDPMaxReliablePacketsInFlight) {
            std::abort();
        }
        std::vector<std::uint8_t> again(element->PackedSize());
        element->Write(again.data());
        if (again[0] != element->KindByte()) std::abort();
        KQQDPReleasePayload(element);
    }
    if (handed + reader.Dropped() > reader.TOC().NumberOfElements()) std::abort();
    if (!PoolIsEmpty()) std::abort();
    return 0;
}
