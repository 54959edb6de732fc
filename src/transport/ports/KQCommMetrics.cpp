/*
 * Counts the traffic of one port in windows of one clock second. DataSent and DataReceived first
 * call Update, which closes the old second if the clock has moved on, and then add to the running
 * count. Encode and Decode carry the whole record through a comm buffer, so their field order must
 * stay the same.
 */
#include "transport/ports/KQCommMetrics.h"

#include <istream>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/library/KQTransportClock.h"

KQCommMetrics::KQCommMetrics(KQCommBuffer* buffer) {
    const bool decoded = Decode(buffer);
    KQASSERT(decoded);
}

void KQCommMetrics::Reset() {
    mMaxBytesOut = 0;
    mMaxBytesIn = 0;
    mBytesOutThisSecond = 0;
    mBytesOutLastSecond = 0;
    mBytesInThisSecond = 0;
    mBytesInLastSecond = 0;
    mCurrentSecond = static_cast<std::uint32_t>(KQTransportSeconds());
}

// "Last second" is the last one counted in, not necessarily the one just before now. With 300
// bytes in during second 10 and the next call in second 13, the last count becomes 300 and the
// running one 0.
void KQCommMetrics::Update() {
    const auto now = static_cast<std::uint32_t>(KQTransportSeconds());
    if (now == mCurrentSecond) return;
    // The peaks must be taken before the running counts are zeroed, because MaxBytesIn and
    // MaxBytesOut compare against those counts.
    mMaxBytesIn = MaxBytesIn();
    mMaxBytesOut = MaxBytesOut();
    mBytesInLastSecond = mBytesInThisSecond;
    mBytesOutLastSecond = mBytesOutThisSecond;
    mBytesInThisSecond = 0;
    mBytesOutThisSecond = 0;
    mCurrentSecond = now;
}

std::uint16_t KQCommMetrics::DataSent(std::uint16_t dataSize) {
    Update();
    // The sum is cut to 16 bits: 65000 plus 1000 is stored as 464.
    mBytesOutThisSecond = static_cast<std::uint16_t>(mBytesOutThisSecond + dataSize);
    return mBytesOutThisSecond;
}

void KQCommMetrics::DataReceived(std::uint16_t dataSize) {
    Update();
    mBytesInThisSecond = static_cast<std::uint16_t>(mBytesInThisSecond + dataSize);
}

bool KQCommMetrics::Encode(KQCommBuffer* buffer) const {
    if (!KQVERIFY(buffer)) return false;
    bool result = buffer->Encode(mMaxBytesIn);
    KQASSERT(result);
    const std::uint16_t counts[] = {mMaxBytesOut, mBytesInLastSecond, mBytesOutLastSecond, mBytesInThisSecond,
                                    mBytesOutThisSecond};
    for (std::uint16_t count : counts) {
        result = buffer->Encode(count);
        KQASSERT(result);
    }
    result = buffer->Encode(mCurrentSecond);
    KQASSERT(result);
    return result;
}

bool KQCommMetrics::Decode(KQCommBuffer* buffer) {
    if (!KQVERIFY(buffer)) return false;
    // Encode's order, in before out for each pair, which differs from the order the members are
    // declared in.
    std::uint16_t* const counts[] = {&mMaxBytesIn,         &mMaxBytesOut,       &mBytesInLastSecond,
                                     &mBytesOutLastSecond, &mBytesInThisSecond, &mBytesOutThisSecond};
    bool result = true;
    for (std::uint16_t* count : counts) {
        result = buffer->Decode(count);
        KQASSERT(result);
    }
    result = buffer->Decode(&mCurrentSecond);
    KQASSERT(result);
    return result;
}

std::ostream& operator<<(std::ostream& out, const KQCommMetrics& metrics) {
    return out << "KQCommMetrics:" << " In last second: " << metrics.BytesInLastSecond()
               << " Out last second: " << metrics.BytesOutLastSecond() << " Max Bytes In: " << metrics.MaxBytesIn()
               << " Max Bytes Out: " << metrics.MaxBytesOut();
}

std::istream& operator>>(std::istream& in, KQCommMetrics&) { return in; }
