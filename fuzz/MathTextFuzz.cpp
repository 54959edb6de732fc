// Feeds arbitrary text to the math text readers (vectors, quaternions, the three matrix
// shapes, planes, boxes): they must stop at the end of the stream without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQFastMath.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KQFastMath::BuildTables();
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();  // a zero normal or quaternion asserts in Normalize
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    KQVector3 v(0, 0, 0);
    KQQuat q;
    KQMatrix m;
    KQMatrix43 a;
    KQMatrix33 t;
    KQPlane p;
    KQBoundbox b;
    in >> v >> q >> m >> a >> t >> p >> b;
    // Written back, every value must still print.
    std::ostringstream out;
    out << v << q << m << a << t << p << b;
    return 0;
}
