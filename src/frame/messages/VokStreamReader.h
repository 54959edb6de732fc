// VokStreamReader: reads the raw little-endian records of subsystem state that come from
// another console, checking every value against the bytes the stream still holds first.
// A read that does not fit fails the reader (once, with a line naming the record) and
// every later read; the stream is never read past its end and no fatal error is raised.
#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/streams/KQMemoryStreamBuf.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQString.h"
#include "frame/system/KQPlayerIDSet.h"

class VokStreamReader {
public:
    // who names the record in the failure line ("VokGameInfo::Read" and the like).
    VokStreamReader(std::istream& in, const char* who);

    bool Ok() const { return mOk; }
    std::uint64_t Left() const { return mLeft; }

    // A bool is its byte tested against 0: a stored byte other than 0 or 1 is no bool.
    template <typename T>
    T Get() {
        if constexpr (std::is_same_v<T, bool>) {
            return Get<std::uint8_t>() != 0;
        } else {
            T value{};
            Bytes(&value, sizeof(T));
            return value;
        }
    }
    // n raw bytes into out; zeros when they do not fit. Bytes in memory are copied in place.
    void Bytes(void* out, std::uint64_t n) {
        if (mMemory && mOk && n <= mLeft && mIn.good()) {
            if (const char* at = mMemory->TakeBytes(static_cast<std::size_t>(n))) {
                if (n > 0) std::memcpy(out, at, static_cast<std::size_t>(n));
                mLeft -= n;
                return;
            }
        }
        BytesOfStream(out, n);
    }
    // Passes over n bytes (a record body the reader does not use).
    void Skip(std::uint64_t n);
    // Moves back over the last n bytes read (a seekable stream); fails the reader otherwise.
    void Back(std::uint64_t n);
    // A count read as T, refused when count records of at least recordBytes each cannot
    // fit in the bytes left or when it passes most; 0 after a failure.
    template <typename T>
    std::uint32_t Count(std::uint32_t recordBytes, std::uint32_t most, const char* what) {
        const std::uint32_t count = Get<T>();
        if (mOk && (count > most || std::uint64_t{count} * recordBytes > mLeft)) Fail(what, count);
        return mOk ? count : 0;
    }
    // Three floats: x, y, z.
    KQVector3 Vector() {
        const float x = Get<float>();
        const float y = Get<float>();
        const float z = Get<float>();
        return KQVector3(x, y, z);
    }
    // Four floats: a quaternion's x, y, z, w.
    KQQuat Quat() {
        KQQuat q;
        q.x = Get<float>();
        q.y = Get<float>();
        q.z = Get<float>();
        q.w = Get<float>();
        return q;
    }
    // A string in the KQString binary form (32-bit length, the characters), at most
    // maxLength characters long.
    KQString Text(std::uint32_t maxLength = 65534);
    // A compact integer: a flag byte whose bit k says byte k of the 32-bit value is not
    // zero, then those bytes from the lowest. Flag bits above 3 fail the read.
    std::uint32_t CompactInt();
    // A player set in its binary form (system, players pairs ending with 0xFF); pairs of
    // systems above 17 are skipped with a line, as the set's own reader does.
    KQPlayerIDSet PlayerSet();
    // Fails the reader with "<who> - <what> <value> out of range, record not read".
    void Fail(const char* what, std::uint64_t value);

private:
    bool Take(std::uint64_t bytes);
    // Bytes through the stream's own calls.
    void BytesOfStream(void* out, std::uint64_t n);

    std::istream& mIn;
    // The stream's buffer when it is memory, read in place.
    KQMemoryStreamBuf* mMemory = nullptr;
    const char* mWho;
    std::uint64_t mLeft = 0;
    bool mOk = false;
};

// The matching raw little-endian write.
template <typename T>
void VokPut(std::ostream& out, T value) {
    KQWriteData(out, &value, sizeof(T));
}

// The matching three floats of a vector.
inline void VokPutVector(std::ostream& out, const KQVector3& v) {
    VokPut<float>(out, v.x);
    VokPut<float>(out, v.y);
    VokPut<float>(out, v.z);
}

// The matching four floats of a quaternion.
inline void VokPutQuat(std::ostream& out, const KQQuat& q) {
    for (float f : {q.x, q.y, q.z, q.w}) VokPut<float>(out, f);
}

// The matching string (see VokStreamReader::Text): its 32-bit length, its characters.
inline void VokPutText(std::ostream& out, const KQString& text) {
    VokPut<std::uint32_t>(out, text.Length());
    out.write(text.CStr(), text.Length());
}

// The compact form of a 32-bit value (see VokStreamReader::CompactInt), and the same into
// bytes (at least kVokCompactIntMostBytes of them), answering how many it took.
void VokPutCompactInt(std::ostream& out, std::uint32_t value);
inline constexpr std::uint32_t kVokCompactIntMostBytes = 5;
std::uint32_t VokCompactIntBytes(std::uint32_t value, std::uint8_t* bytes);
