// VehicleDoorName: the closed and open rotations an animated door's model node carries in its
// name ("rot_quatx0=…" to "rot_quatw1=…"), read from the end of the name back as the model
// tools write them. The name comes from a model file: every length and number is checked.
#pragma once

#include <cstddef>

#include "core/math/KQQuat.h"

struct VehicleDoorRotations {
    KQQuat closed;
    KQQuat open;
};

// Reads the eight values of a door node's name of that many bytes. False, with both rotations
// the identity, when the name holds no "rot_quatw1", lacks one of the other keys, a key is not
// followed by "=" and a finite decimal number, or a rotation has no length; a rotation that is
// not of unit length is normalised.
bool ReadDoorRotations(const char* name, std::size_t length, VehicleDoorRotations& out);
