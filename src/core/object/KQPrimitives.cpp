#include "core/object/KQPrimitives.h"

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"

namespace {

// The wrappers' pools, built together in this order (items per block, initial
// blocks, blocks added when empty, name). They are made on first use, and before
// the main function by sPoolsBuilt below, so a static object elsewhere may create
// wrappers during its own construction.
struct PrimitivePools {
    KQMemoryPool<KQVoidPtr> mVoidPtr{16, 1, 1, "KQVoidPtr"};
    KQMemoryPool<KQBool> mBool{16, 1, 1, "KQBool"};
    KQMemoryPool<KQChar> mChar{128, 2, 1, "KQChar"};
    KQMemoryPool<KQUChar> mUChar{16, 1, 1, "KQUChar"};
    KQMemoryPool<KQShort> mShort{16, 1, 1, "KQShort"};
    KQMemoryPool<KQUShort> mUShort{64, 1, 1, "KQUShort"};
    KQMemoryPool<KQInt> mInt{16, 2, 1, "KQInt"};
    KQMemoryPool<KQUInt> mUInt{16, 1, 1, "KQUInt"};
    KQMemoryPool<KQLong> mLong{16, 1, 1, "KQLong"};
    KQMemoryPool<KQULong> mULong{16, 1, 1, "KQULong"};
    KQMemoryPool<KQInt64> mInt64{16, 1, 1, "KQInt64"};
    KQMemoryPool<KQFloat> mFloat{16, 1, 1, "KQFloat"};
    KQMemoryPool<KQFloat2> mFloat2{16, 1, 1, "KQFloat2"};
    KQMemoryPool<KQFloat3> mFloat3{32, 1, 1, "KQFloat3"};
    KQMemoryPool<KQFloat4> mFloat4{16, 1, 1, "KQFloat4"};
    KQMemoryPool<KQDouble> mDouble{16, 1, 1, "KQDouble"};
    KQMemoryPool<KQStr> mStr{32, 1, 1, "KQStr"};
    KQMemoryPool<KQUIStr> mUIStr{32, 4, 1, "KQUIStr"};
};

PrimitivePools& Pools() {
    static PrimitivePools pools;
    return pools;
}

[[maybe_unused]] const bool sPoolsBuilt = (Pools(), true);

}  // namespace

// Each wrapper's pool.

KQMemoryPool<KQBool>& KQBool::GetPool() { return Pools().mBool; }
KQMemoryPool<KQChar>& KQChar::GetPool() { return Pools().mChar; }
KQMemoryPool<KQUChar>& KQUChar::GetPool() { return Pools().mUChar; }
KQMemoryPool<KQShort>& KQShort::GetPool() { return Pools().mShort; }
KQMemoryPool<KQUShort>& KQUShort::GetPool() { return Pools().mUShort; }
KQMemoryPool<KQInt>& KQInt::GetPool() { return Pools().mInt; }
KQMemoryPool<KQUInt>& KQUInt::GetPool() { return Pools().mUInt; }
KQMemoryPool<KQLong>& KQLong::GetPool() { return Pools().mLong; }
KQMemoryPool<KQULong>& KQULong::GetPool() { return Pools().mULong; }
KQMemoryPool<KQFloat>& KQFloat::GetPool() { return Pools().mFloat; }
KQMemoryPool<KQFloat2>& KQFloat2::GetPool() { return Pools().mFloat2; }
KQMemoryPool<KQFloat3>& KQFloat3::GetPool() { return Pools().mFloat3; }
KQMemoryPool<KQFloat4>& KQFloat4::GetPool() { return Pools().mFloat4; }
KQMemoryPool<KQDouble>& KQDouble::GetPool() { return Pools().mDouble; }
KQMemoryPool<KQStr>& KQStr::GetPool() { return Pools().mStr; }
KQMemoryPool<KQInt64>& KQInt64::GetPool() { return Pools().mInt64; }
KQMemoryPool<KQVoidPtr>& KQVoidPtr::GetPool() { return Pools().mVoidPtr; }
KQMemoryPool<KQUIStr>& KQUIStr::GetPool() { return Pools().mUIStr; }

// The binary forms other than a plain value's raw bytes.

void KQBool::Read(std::istream& in) {
    // Read as a byte: a byte from outside need not be a valid bool.
    std::uint8_t byte = mValue ? 1 : 0;
    KQReadByte(in, &byte);
    mValue = byte != 0;
}

void KQBool::Write(std::ostream& out) const {
    const std::uint8_t byte = mValue ? 1 : 0;
    KQWriteByte(out, &byte);
}

void KQStr::Read(std::istream& in) { KQString::ReadBinary(in, mValue); }

void KQStr::Write(std::ostream& out) const { KQString::WriteBinary(out, mValue); }

void KQInt64::Read(std::istream& in) {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    KQReadUInt32(in, &high);
    KQReadUInt32(in, &low);
    mValue = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

void KQInt64::Write(std::ostream& out) const {
    const std::uint64_t bits = static_cast<std::uint64_t>(mValue);
    const std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    KQWriteUInt32(out, &high);
    KQWriteUInt32(out, &low);
}

void KQVoidPtr::Read(std::istream& in) {
    (void)in;
    KQASSERT(false);
    // Whatever the pool object held before is not this stream's pointer.
    mValue = nullptr;
}

void KQVoidPtr::Write(std::ostream& out) const {
    (void)out;
    KQASSERT(false);
}

void KQUIStr::Read(std::istream& in) { KQUnicodeString::ReadBinary(in, mValue); }

void KQUIStr::Write(std::ostream& out) const { KQUnicodeString::WriteBinary(out, mValue); }
