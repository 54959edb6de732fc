// Arbitrary bytes as an animated door's node name, read as the vehicle reads it for the
// door's closed and open rotations: a read either fails with both rotations the identity or
// gives two finite rotations of unit length. Nothing may crash or read past the name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "objects/vehicles/VehicleDoorName.h"

namespace {

bool Unit(const KQQuat& q) { return q.IsValid() && std::fabs(q.Dot(q) - 1.0f) < 1e-3f; }

bool Identity(const KQQuat& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    // A copy of exactly the input's bytes: no terminating zero to lean on.
    const std::vector<char> name(data, data + size);
    VehicleDoorRotations rotations;
    const bool read = ReadDoorRotations(name.data(), name.size(), rotations);
    if (read && (!Unit(rotations.closed) || !Unit(rotations.open))) std::abort();
    if (!read && (!Identity(rotations.closed) || !Identity(rotations.open))) std::abort();
    return 0;
}
