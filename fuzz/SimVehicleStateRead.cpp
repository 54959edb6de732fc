// Reads arbitrary bytes as a vehicle's replicated state in its stream form and as the
// payloads of its update message (434): a refused read changes nothing and raises no fatal
// error; an accepted one holds finite values within what the form carries, and writes back
// to a form that reads the same.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimVehicleState.h"

namespace {

std::string Written(const SimVehicleState& state) {
    std::ostringstream out;
    state.Write(out);
    return out.str();
}

bool InRange(float angle) { return angle >= 0.0f && angle < SimVehicleState::kTwoPi; }

void ReadAsStream(const std::string& bytes) {
    SimVehicleState state;
    const std::string before = Written(state);
    std::istringstream in(bytes);
    state.Read(in);
    if (!in) {
        if (Written(state) != before) std::abort();
        return;
    }
    if (!InRange(state.mFacingAngle) || !InRange(state.mTurretAngle)) std::abort();
    const std::string first = Written(state);
    SimVehicleState again;
    std::istringstream back(first);
    again.Read(back);
    if (!back || Written(again) != first) std::abort();
}

// The bytes as the twenty payloads after the object id, taken in turn from the input; a
// shape byte drops one payload or gives it the wrong type. Angles arrive within 0..2π, byte
// 255 as 2π itself.
void ReadAsUpdate(const std::string& bytes) {
    std::size_t at = 0;
    const auto take = [&](void* out, std::size_t n) {
        std::memset(out, 0, n);
        const std::size_t have = at < bytes.size() ? std::min(n, bytes.size() - at) : 0;
        if (have) std::memcpy(out, bytes.data() + at, have);
        at += n;
    };
    std::int16_t s[15];
    std::uint8_t b[5];
    std::uint16_t word = 0;
    take(s, sizeof s);
    take(b, sizeof b);
    take(&word, sizeof word);
    KQGameMessage* msg = KQGameMessage::Create((b[4] & 0x80) ? kMsgID_UpdateSimGun : kMsgID_UpdateSimVehicle);
    msg->AddPayloadULong(1);
    const std::uint32_t spoilt = b[4] & 0x1F;  // 1-20 spoil that payload
    const auto add = [&](std::uint32_t index, auto value) {
        if (index != spoilt) return msg->AddPayload(value);
        if (b[4] & 0x20) msg->AddPayload(1.0f);
    };
    add(1, (b[0] & 1) != 0);
    for (std::uint32_t i = 0; i < 9; ++i) add(2 + i, static_cast<short>(s[i]));
    add(11, static_cast<unsigned char>(b[1]));
    add(12, static_cast<unsigned char>(b[2]));
    add(13, static_cast<unsigned short>(word));
    for (std::uint32_t i = 0; i < 3; ++i) add(14 + i, static_cast<short>(s[9 + i]));
    add(17, static_cast<unsigned char>(b[3]));
    for (std::uint32_t i = 0; i < 3; ++i) add(18 + i, static_cast<short>(s[12 + i]));
    SimVehicleState state;
    state.mPosition = KQVector3(1.0f, 2.0f, 3.0f);
    const bool valid = state.IsValid(msg);
    state.ReadFromMessage(msg);
    if (!valid && state.mPosition != KQVector3(1.0f, 2.0f, 3.0f)) std::abort();
    if (valid) {
        if (std::fabs(state.mPosition.x) > 512.0f || std::fabs(state.mVelocity.y) > 32.0f ||
            std::fabs(state.mAcceleration.z) > 16.0f || !(state.mFacingAngle >= 0.0f) ||
            state.mFacingAngle > SimVehicleState::kTwoPi || state.mControl > 0xF ||
            state.mAIMode > 0xF)
            std::abort();
        // Sent on, the state gives the same payloads.
        KQGameMessage* relayed = state.BuildUpdateMessage(1);
        for (std::uint32_t i = 2; i < SimVehicleState::kNumPayloads; ++i) {
            if (i == 11 || i == 12 || i == 17) {
                if (relayed->GetPayloadUChar(i) != msg->GetPayloadUChar(i)) std::abort();
            } else if (i == 13) {
                if ((relayed->GetPayloadUShort(i) & 0xF00F) != (msg->GetPayloadUShort(i) & 0xF00F)) std::abort();
            } else if (relayed->GetPayloadShort(i) != msg->GetPayloadShort(i)) {
                std::abort();
            }
        }
        relayed->Release();
    }
    msg->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsStream(bytes);
    ReadAsUpdate(bytes);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
