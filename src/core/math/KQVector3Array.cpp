/*
 * Moves vector arrays between memory and a binary stream in bulk, with no step per float. Where
 * the stream can tell its length, the reader checks the count against it before any storage is
 * sized; otherwise the array grows as data arrives, so a wrong count does not claim its full size
 * up front.
 */
#include "core/math/KQVector3Array.h"

#include <algorithm>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

static_assert(sizeof(KQVector3) == 12, "a stored vector is three floats");

namespace KQStream {

namespace {
// Without a known length the array grows with what arrives, this many vectors a step.
constexpr std::uint32_t kStep = 4096;
}  // namespace

bool ReadVector3Array(std::istream& in, KQArray<KQVector3>& array) {
    std::uint32_t count = 0;
    KQReadUInt32(in, &count);
    array.Resize(0);
    if (count == 0) return true;
    std::uint64_t left = 0;
    const bool known = KQStreamBytesLeft(in, left);
    // Multiplied in 64 bits: 357913942 vectors times 12 would wrap to 8 in 32 bits and pass.
    if (known && std::uint64_t{count} * 12 > left) {
        KQChannelLine(0, "KQStream::ReadVector3Array: ", count, " vectors do not fit in the ", left,
                      " bytes left; nothing read");
        in.setstate(std::ios::failbit);
        return false;
    }
    for (std::uint32_t done = 0; done < count;) {
        // A known length takes one pass; otherwise a count of 10000 is read as 4096, 4096 and
        // 1808.
        const std::uint32_t step = known ? count : std::min(kStep, count - done);
        if (!array.Resize(done + step)) {
            array.Resize(0);
            in.setstate(std::ios::failbit);
            return false;
        }
        KQReadData(in, array.Ptr() + done, std::size_t{step} * 12);
        done += step;
    }
    return true;
}

void WriteVector3Array(std::ostream& out, const KQArray<KQVector3>& array) {
    const std::uint32_t count = array.Size();
    KQWriteUInt32(out, &count);
    if (count != 0) KQWriteData(out, array.Ptr(), std::size_t{count} * 12);
}

}  // namespace KQStream
