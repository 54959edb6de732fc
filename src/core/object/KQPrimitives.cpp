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

// An object from the pool with one reference; null (the pool asserted) when the pool
// can give none.
template <typename T>
T* TakeFromPool(KQMemoryPool<T>& pool) {
    T* object = pool.Allocate();
    if (object) object->InitRefCount();
    return object;
}

}  // namespace

// KQBool

KQMemoryPool<KQBool>& KQBool::GetPool() { return Pools().mBool; }
KQBool* KQBool::Create() { return TakeFromPool(GetPool()); }
KQBool* KQBool::Create(bool value) {
    KQBool* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQBool* KQBool::Create(std::istream& in) {
    KQBool* object = Create();
    if (object) object->Read(in);
    return object;
}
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
void KQBool::Destroy() { GetPool().Free(this); }

// KQChar

KQMemoryPool<KQChar>& KQChar::GetPool() { return Pools().mChar; }
KQChar* KQChar::Create() { return TakeFromPool(GetPool()); }
KQChar* KQChar::Create(std::int8_t value) {
    KQChar* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQChar* KQChar::Create(std::istream& in) {
    KQChar* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQChar::Read(std::istream& in) { KQReadChar(in, &mValue); }
void KQChar::Write(std::ostream& out) const { KQWriteChar(out, &mValue); }
void KQChar::Destroy() { GetPool().Free(this); }

// KQUChar

KQMemoryPool<KQUChar>& KQUChar::GetPool() { return Pools().mUChar; }
KQUChar* KQUChar::Create() { return TakeFromPool(GetPool()); }
KQUChar* KQUChar::Create(std::uint8_t value) {
    KQUChar* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQUChar* KQUChar::Create(std::istream& in) {
    KQUChar* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQUChar::Read(std::istream& in) { KQReadByte(in, &mValue); }
void KQUChar::Write(std::ostream& out) const { KQWriteByte(out, &mValue); }
void KQUChar::Destroy() { GetPool().Free(this); }

// KQShort

KQMemoryPool<KQShort>& KQShort::GetPool() { return Pools().mShort; }
KQShort* KQShort::Create() { return TakeFromPool(GetPool()); }
KQShort* KQShort::Create(std::int16_t value) {
    KQShort* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQShort* KQShort::Create(std::istream& in) {
    KQShort* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQShort::Read(std::istream& in) { KQReadInt16(in, &mValue); }
void KQShort::Write(std::ostream& out) const { KQWriteInt16(out, &mValue); }
void KQShort::Destroy() { GetPool().Free(this); }

// KQUShort

KQMemoryPool<KQUShort>& KQUShort::GetPool() { return Pools().mUShort; }
KQUShort* KQUShort::Create() { return TakeFromPool(GetPool()); }
KQUShort* KQUShort::Create(std::uint16_t value) {
    KQUShort* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQUShort* KQUShort::Create(std::istream& in) {
    KQUShort* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQUShort::Read(std::istream& in) { KQReadUInt16(in, &mValue); }
void KQUShort::Write(std::ostream& out) const { KQWriteUInt16(out, &mValue); }
void KQUShort::Destroy() { GetPool().Free(this); }

// KQInt

KQMemoryPool<KQInt>& KQInt::GetPool() { return Pools().mInt; }
KQInt* KQInt::Create() { return TakeFromPool(GetPool()); }
KQInt* KQInt::Create(std::int32_t value) {
    KQInt* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQInt* KQInt::Create(std::istream& in) {
    KQInt* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQInt::Read(std::istream& in) { KQReadInt32(in, &mValue); }
void KQInt::Write(std::ostream& out) const { KQWriteInt32(out, &mValue); }
void KQInt::Destroy() { GetPool().Free(this); }

// KQUInt

KQMemoryPool<KQUInt>& KQUInt::GetPool() { return Pools().mUInt; }
KQUInt* KQUInt::Create() { return TakeFromPool(GetPool()); }
KQUInt* KQUInt::Create(std::uint32_t value) {
    KQUInt* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQUInt* KQUInt::Create(std::istream& in) {
    KQUInt* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQUInt::Read(std::istream& in) { KQReadUInt32(in, &mValue); }
void KQUInt::Write(std::ostream& out) const { KQWriteUInt32(out, &mValue); }
void KQUInt::Destroy() { GetPool().Free(this); }

// KQLong

KQMemoryPool<KQLong>& KQLong::GetPool() { return Pools().mLong; }
KQLong* KQLong::Create() { return TakeFromPool(GetPool()); }
KQLong* KQLong::Create(std::int32_t value) {
    KQLong* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQLong* KQLong::Create(std::istream& in) {
    KQLong* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQLong::Read(std::istream& in) { KQReadLong(in, &mValue); }
void KQLong::Write(std::ostream& out) const { KQWriteLong(out, &mValue); }
void KQLong::Destroy() { GetPool().Free(this); }

// KQULong

KQMemoryPool<KQULong>& KQULong::GetPool() { return Pools().mULong; }
KQULong* KQULong::Create() { return TakeFromPool(GetPool()); }
KQULong* KQULong::Create(std::uint32_t value) {
    KQULong* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQULong* KQULong::Create(std::istream& in) {
    KQULong* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQULong::Read(std::istream& in) { KQReadUInt32(in, &mValue); }
void KQULong::Write(std::ostream& out) const { KQWriteUInt32(out, &mValue); }
void KQULong::Destroy() { GetPool().Free(this); }

// KQFloat

KQMemoryPool<KQFloat>& KQFloat::GetPool() { return Pools().mFloat; }
KQFloat* KQFloat::Create() { return TakeFromPool(GetPool()); }
KQFloat* KQFloat::Create(float value) {
    KQFloat* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQFloat* KQFloat::Create(std::istream& in) {
    KQFloat* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQFloat::Read(std::istream& in) { KQReadFloat(in, &mValue); }
void KQFloat::Write(std::ostream& out) const { KQWriteFloat(out, &mValue); }
void KQFloat::Destroy() { GetPool().Free(this); }

// KQFloat2, KQFloat3, KQFloat4: the floats in order, one checked read for all of them.

KQMemoryPool<KQFloat2>& KQFloat2::GetPool() { return Pools().mFloat2; }
KQFloat2* KQFloat2::Create() { return TakeFromPool(GetPool()); }
KQFloat2* KQFloat2::Create(const KQVector2* value) {
    KQFloat2* object = Create();
    if (object) object->SetValue(value);
    return object;
}
KQFloat2* KQFloat2::Create(std::istream& in) {
    KQFloat2* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQFloat2::SetValue(const KQVector2* value) {
    if (value) mValue = *value;
}
void KQFloat2::Read(std::istream& in) { KQReadData(in, &mValue, sizeof mValue); }
void KQFloat2::Write(std::ostream& out) const { KQWriteData(out, &mValue, sizeof mValue); }
void KQFloat2::Destroy() { GetPool().Free(this); }

KQMemoryPool<KQFloat3>& KQFloat3::GetPool() { return Pools().mFloat3; }
KQFloat3* KQFloat3::Create() { return TakeFromPool(GetPool()); }
KQFloat3* KQFloat3::Create(const KQVector3* value) {
    KQFloat3* object = Create();
    if (object) object->SetValue(value);
    return object;
}
KQFloat3* KQFloat3::Create(std::istream& in) {
    KQFloat3* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQFloat3::SetValue(const KQVector3* value) {
    if (value) mValue = *value;
}
void KQFloat3::Read(std::istream& in) { KQReadData(in, &mValue, sizeof mValue); }
void KQFloat3::Write(std::ostream& out) const { KQWriteData(out, &mValue, sizeof mValue); }
void KQFloat3::Destroy() { GetPool().Free(this); }

KQMemoryPool<KQFloat4>& KQFloat4::GetPool() { return Pools().mFloat4; }
KQFloat4* KQFloat4::Create() { return TakeFromPool(GetPool()); }
KQFloat4* KQFloat4::Create(const KQVector4* value) {
    KQFloat4* object = Create();
    if (object) object->SetValue(value);
    return object;
}
KQFloat4* KQFloat4::Create(std::istream& in) {
    KQFloat4* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQFloat4::SetValue(const KQVector4* value) {
    if (value) mValue = *value;
}
void KQFloat4::Read(std::istream& in) { KQReadData(in, &mValue, sizeof mValue); }
void KQFloat4::Write(std::ostream& out) const { KQWriteData(out, &mValue, sizeof mValue); }
void KQFloat4::Destroy() { GetPool().Free(this); }

// KQDouble

KQMemoryPool<KQDouble>& KQDouble::GetPool() { return Pools().mDouble; }
KQDouble* KQDouble::Create() { return TakeFromPool(GetPool()); }
KQDouble* KQDouble::Create(std::istream& in) {
    KQDouble* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQDouble::Read(std::istream& in) { KQReadDouble(in, &mValue); }
void KQDouble::Write(std::ostream& out) const { KQWriteDouble(out, &mValue); }
void KQDouble::Destroy() { GetPool().Free(this); }

// KQStr

KQMemoryPool<KQStr>& KQStr::GetPool() { return Pools().mStr; }
KQStr* KQStr::Create() { return TakeFromPool(GetPool()); }
KQStr* KQStr::Create(const char* value) {
    KQStr* object = Create();
    if (object) object->mValue = value;
    return object;
}
KQStr* KQStr::Create(std::istream& in) {
    KQStr* object = Create();
    if (object) object->Read(in);
    return object;
}
void KQStr::Read(std::istream& in) { KQString::ReadBinary(in, mValue); }
void KQStr::Write(std::ostream& out) const { KQString::WriteBinary(out, mValue); }
void KQStr::Destroy() { GetPool().Free(this); }

// KQInt64

KQMemoryPool<KQInt64>& KQInt64::GetPool() { return Pools().mInt64; }
KQInt64* KQInt64::Create() { return TakeFromPool(GetPool()); }
KQInt64* KQInt64::Create(std::int64_t value) {
    KQInt64* object = Create();
    if (object) object->mValue = value;
    return object;
}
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
void KQInt64::Destroy() { GetPool().Free(this); }

// KQVoidPtr

KQMemoryPool<KQVoidPtr>& KQVoidPtr::GetPool() { return Pools().mVoidPtr; }
KQVoidPtr* KQVoidPtr::Create() { return TakeFromPool(GetPool()); }
KQVoidPtr* KQVoidPtr::Create(void* value) {
    KQVoidPtr* object = Create();
    if (object) object->mValue = value;
    return object;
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
void KQVoidPtr::Destroy() { GetPool().Free(this); }

// KQUIStr

KQMemoryPool<KQUIStr>& KQUIStr::GetPool() { return Pools().mUIStr; }
KQUIStr* KQUIStr::Create() { return TakeFromPool(GetPool()); }
KQUIStr* KQUIStr::Create(const char16_t* value) {
    KQUIStr* object = Create();
    if (object) object->mValue = value;
    return object;
}
void KQUIStr::Read(std::istream& in) { KQUnicodeString::ReadBinary(in, mValue); }
void KQUIStr::Write(std::ostream& out) const { KQUnicodeString::WriteBinary(out, mValue); }
void KQUIStr::Destroy() { GetPool().Free(this); }
