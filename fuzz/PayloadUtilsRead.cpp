// Arbitrary bytes into the compact payload forms' stream readers, in an order the input
// chooses, each appending to a game message. No read passes the end of the bytes or raises
// a fatal error, and no decoded value is a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/VokStreamReader.h"
#include "netgame/VokPayloadUtils.h"

namespace {

// Despite the name, this stops on a NaN alone; an infinity passes.
void CheckFinite(float value) {
    if (std::isnan(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size < 1) return 0;
    using U = VokPayloadUtils;
    using R = U::AngleRange;
    // The first byte is kept out of the stream, since it only seeds the choice of readers; an
    // input of one byte therefore runs no step at all.
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in(bytes);
    VokStreamReader reader(in, "PayloadUtilsRead");
    KQGameMessage* msg = KQGameMessage::Create(1);
    tavrin::fuzz::FatalErrorCount() = 0;
    std::uint8_t order = data[0];
    // The run ends at the first failed read or when the bytes run out, and the step cap bounds how
    // many payloads the message can collect.
    for (int step = 0; step < 64 && reader.Ok() && reader.Left() > 0; ++step) {
        // One byte makes both choices. Order 0 reads a packed payload; the next order, 11, gives
        // 11 >> 2 = 2, a velocity; then 162 gives 40 % 9 = 4, an 8-bit angle with range 162 % 3 =
        // 0.
        const R range = static_cast<R>(order % 3);
        switch ((order >> 2) % 9) {
            case 0: U::ReadPackedPayload(reader, msg); break;
            case 1: U::ReadLocationPayload(reader, msg); break;
            case 2: U::ReadVelocityPayload(reader, msg); break;
            case 3: U::ReadCompressedUnitVectorPayload(reader, msg); break;
            case 4: U::ReadAngle8(range, reader, msg); break;
            case 5: U::ReadAngle16(range, reader, msg); break;
            case 6: {
                // This form returns its vector instead of appending it, so the walk over the
                // message below would miss it.
                const KQVector3 unit = U::ReadUnitVector(reader);
                CheckFinite(unit.x), CheckFinite(unit.y), CheckFinite(unit.z);
                break;
            }
            case 7: U::ReadLocation(reader); break;
            default: U::ReadPackedUInt32(reader); break;
        }
        // Modulo 256 this step visits all 256 byte values before repeating, so no order comes
        // twice within 64 steps.
        order = static_cast<std::uint8_t>(order * 37 + 11);
    }
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        const KQObject* load = msg->GetPayload(i);
        if (load->GetClassID() == kClassID_KQFloat) CheckFinite(load->GetFloat());
        if (load->GetClassID() == kClassID_KQFloat3) {
            const KQVector3* v = load->GetFloat3();
            CheckFinite(v->x), CheckFinite(v->y), CheckFinite(v->z);
        }
    }
    msg->Release();
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
