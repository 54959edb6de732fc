// Reads arbitrary bytes as a particle force's stream form: the first byte picks wind, gravity,
// anti-gravity or the collision force (whose handle is read as a room name). A read that
// succeeds writes a form that reads back to the same bytes; the force then acts on a point
// without trouble whatever its parameters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQSimCollisionForce.h"
#include "scene/particles/KQWindForce.h"

namespace {

std::unique_ptr<KQForce> Make(std::uint8_t kind) {
    switch (kind % 4) {
        case 0: return std::make_unique<KQWindForce>();
        case 1: return std::make_unique<KQGravityForce>();
        case 2: return std::make_unique<KQAntiGravityForce>();
        default: return std::make_unique<KQSimCollisionForce>();
    }
}

// A room handle travels as its length-counted name; the fuzzer's names name no room.
bool ReadName(std::istream& in, void*& room) {
    std::uint32_t length = 0;
    in.read(reinterpret_cast<char*>(&length), 4);
    if (!in || length > 64) return false;
    std::string name(length, '\0');
    in.read(name.data(), length);
    room = nullptr;
    return static_cast<bool>(in);
}
bool WriteName(std::ostream& out, const void*) {
    const std::uint32_t length = 0;
    out.write(reinterpret_cast<const char*>(&length), 4);
    return static_cast<bool>(out);
}
bool NoHit(const KQVector3&, const KQVector3&, KQVector3&, KQVector3&, float&) { return false; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    KQSimCollisionForce::SetReadCallback(&ReadName);
    KQSimCollisionForce::SetWriteCallback(&WriteName);
    KQSimCollisionForce::SetCollisionCallback(&NoHit);
    std::unique_ptr<KQForce> force = Make(data[0]);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!force->Read(in) || tavrin::fuzz::FatalErrorCount() != 0) return 0;
    std::ostringstream out;
    if (!force->Write(out)) std::abort();
    std::unique_ptr<KQForce> again = Make(data[0]);
    std::istringstream back(out.str());
    if (!again->Read(back)) std::abort();
    std::ostringstream twice;
    again->Write(twice);
    if (twice.str() != out.str()) std::abort();

    KQVector3 position(1.0f, 2.0f, 3.0f);
    KQVector3 velocity(0.0f, 0.0f, -1.0f);
    float step = 0.016f;
    force->Apply(KQVector3(1.0f, 2.0f, 4.0f), position, velocity, 1.0f, step, 0.5f, 2.0f);
    return 0;
}
