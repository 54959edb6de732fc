// Reads arbitrary bytes as an address in a typed comm buffer. A refused decode leaves the
// address reset; an accepted one of a kind that travels encodes again, reads back equal,
// and encodes from there into the same bytes; its text form is built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/address/KQAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size > 0xFFFF) return 0;
    KQCommBuffer wire;
    wire.Set(data, static_cast<std::uint16_t>(size), true);
    KQAddress address(kQDPVoice, 3, plat::Ipv4Endpoint{{{10, 0, 0, 1}}, 1000});
    if (!address.Decode(&wire)) {
        if (address.IsInitialized()) std::abort();
        return 0;
    }
    (void)address.ToString();
    if (address.Type() == kQDPRaw) return 0;  // read, never written
    KQCommBuffer again;
    if (!address.Encode(&again)) std::abort();
    KQAddress back;
    if (!back.Decode(&again) || !(back == address)) std::abort();
    KQCommBuffer third;
    if (!back.Encode(&third) || third.DataSize() != again.DataSize() ||
        std::memcmp(third.Data(), again.Data(), again.DataSize()) != 0) {
        std::abort();
    }
    return 0;
}
