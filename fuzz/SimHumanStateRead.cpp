// Reads arbitrary bytes as a soldier's replicated state in its stream form, as the
// reticule's saved record, and as the payloads of the soldier's update message: a refused
// read changes nothing and raises no fatal error; an accepted one writes back to bytes that
// read the same.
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
#include "human/reticule/IReticuleOwner.h"
#include "human/reticule/Reticule.h"
#include "human/state/SimHumanState.h"

namespace {

template <typename Record>
std::string Written(const Record& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

class Owner : public IReticuleOwner {
public:
    const SimHumanState& GetReticuleState() const override { return mState; }
    std::uint32_t GetReticuleStance() const override { return 0; }
    float GetReticuleTurnRate() const override { return 0.0f; }
    SimHumanState mState;
};

template <typename Record, typename Make>
void ReadAs(const std::string& bytes, Make make) {
    Record& record = make();
    const std::string before = Written(record);
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(bytes);
    record.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (Written(record) != before) std::abort();
        return;
    }
    const std::string first = Written(record);
    Record& again = make();
    std::istringstream back(first);
    again.Read(back);
    if (!back || Written(again) != first) std::abort();
}

// The bytes as the ten payloads of kMsgID_UpdateSimHuman, each taken in turn from the input
// (a missing or spoilt payload is made from what is left): the state reads it or not, and
// what it holds stays finite.
void ReadAsUpdate(const std::string& bytes) {
    std::size_t at = 0;
    const auto take = [&](void* out, std::size_t n) {
        std::memset(out, 0, n);
        const std::size_t have = at < bytes.size() ? std::min(n, bytes.size() - at) : 0;
        if (have) std::memcpy(out, bytes.data() + at, have);
        at += n;
    };
    float f[9];
    std::uint8_t b[5];
    take(f, sizeof f);
    take(b, sizeof b);
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UpdateSimHuman);
    msg->AddPayloadULong(1);
    const std::uint8_t shape = b[4];
    msg->AddPayload((b[0] & 1) != 0);
    msg->AddPayload(KQVector3(f[0], f[1], f[2]));
    if (shape & 1) msg->AddPayload(f[3]);  // a payload of the wrong type
    else msg->AddPayload(KQVector3(f[3], f[4], f[5]));
    msg->AddPayload(f[6]);
    msg->AddPayload(f[7]);
    msg->AddPayload(b[1]);
    if (!(shape & 2)) msg->AddPayload(static_cast<unsigned short>(b[2] | (b[3] << 8)));
    msg->AddPayload(static_cast<signed char>(b[2]));
    msg->AddPayload(f[8]);
    if (!(shape & 4)) msg->AddPayload(b[3]);
    msg->SetTimestamp(1.0f);
    SimHumanState state;
    const bool valid = state.IsValid(msg);
    state.ReadFromMessage(msg);
    if (valid && (!state.GetLocation().IsValid() || !state.GetVelocity().IsValid() ||
                  !std::isfinite(state.GetLookHorizAngle()) || state.GetSelectedItem() > SimHumanState::kMaxSlot))
        std::abort();
    msg->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static SimHumanState states[2];
    int nextState = 0;
    ReadAs<SimHumanState>(bytes, [&]() -> SimHumanState& {
        SimHumanState& s = states[nextState++ & 1];
        s.Reset();
        return s;
    });
    static Owner owner;
    static Reticule reticules[2];
    int nextReticule = 0;
    ReadAs<Reticule>(bytes, [&]() -> Reticule& {
        Reticule& r = reticules[nextReticule++ & 1];
        r.Initialize(&owner);
        return r;
    });
    ReadAsUpdate(bytes);
    return 0;
}
