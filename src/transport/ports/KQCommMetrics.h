// KQCommMetrics: the bytes a comm port hands to and takes from the multiplexer, counted
// per calendar second, with the peak second of each direction.
#pragma once

#include <cstdint>
#include <iosfwd>

class KQCommBuffer;

// The counters are 16 bits wide and wrap at 65536 bytes.
class KQCommMetrics {
public:
    KQCommMetrics() = default;
    // A record decoded from its encoded form.
    explicit KQCommMetrics(KQCommBuffer* buffer);
    virtual ~KQCommMetrics() = default;

    // The six counters 0, the current second now.
    void Reset();
    // Rolls the counts over when the calendar second has changed.
    void Update();
    // The new count of this second.
    std::uint16_t DataSent(std::uint16_t dataSize);
    void DataReceived(std::uint16_t dataSize);

    std::uint16_t BytesInLastSecond() const { return mBytesInLastSecond; }
    std::uint16_t BytesOutLastSecond() const { return mBytesOutLastSecond; }
    // The stored maximum, or this second's count when it is larger.
    std::uint16_t MaxBytesIn() const { return mBytesInThisSecond > mMaxBytesIn ? mBytesInThisSecond : mMaxBytesIn; }
    std::uint16_t MaxBytesOut() const { return mBytesOutThisSecond > mMaxBytesOut ? mBytesOutThisSecond : mMaxBytesOut; }
    std::uint16_t BytesInThisSecond() const { return mBytesInThisSecond; }
    std::uint16_t BytesOutThisSecond() const { return mBytesOutThisSecond; }
    std::uint32_t CurrentSecond() const { return mCurrentSecond; }

    // Six UInt16 (max in, max out, in and out last second, in and out this second) and
    // the UInt32 current second.
    bool Encode(KQCommBuffer* buffer) const;
    bool Decode(KQCommBuffer* buffer);

private:
    std::uint16_t mMaxBytesOut = 0;
    std::uint16_t mMaxBytesIn = 0;
    std::uint16_t mBytesOutThisSecond = 0;
    std::uint16_t mBytesOutLastSecond = 0;
    std::uint32_t mCurrentSecond = 0;
    std::uint16_t mBytesInThisSecond = 0;
    std::uint16_t mBytesInLastSecond = 0;
};

// "KQCommMetrics: In last second: … Out last second: … Max Bytes In: … Max Bytes Out: …".
std::ostream& operator<<(std::ostream& out, const KQCommMetrics& metrics);
// Reads nothing.
std::istream& operator>>(std::istream& in, KQCommMetrics& metrics);
