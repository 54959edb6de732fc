// KQVector3Array: the stream form of an array of 3-vectors (the navigation data, mission
// setup data, behaviours and the simulation manager store them so): a 32-bit count, then
// the vectors' x, y, z floats one after another, raw and little-endian.
#pragma once

#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

namespace KQStream {

// An empty array keeps its storage. A count that cannot fit in what the stream holds is
// refused (a line, the array emptied, the stream failed): the answer is false. A stream
// that ends early raises the stream readers' fatal error.
bool ReadVector3Array(std::istream& in, KQArray<KQVector3>& array);
void WriteVector3Array(std::ostream& out, const KQArray<KQVector3>& array);

}  // namespace KQStream
