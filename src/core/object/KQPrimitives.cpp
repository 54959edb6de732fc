#include "core/object/KQPrimitives.h"

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"

// The wrappers' pools, made usable together in this order (items per block, initial
// blocks, blocks added when empty, name). They are made on first use, and before the
// main function by sPoolsBuilt below, so a static object elsewhere may create wrappers
// during its own construction.
struct KQPrimitivePools {
    static bool Build() {
        KQVoidPtr::sPool.Init(16, 1, 1, "KQVoidPtr");
        KQBool::sPool.Init(16, 1, 1, "KQBool");
        KQChar::sPool.Init(128, 2, 1, "KQChar");
        KQUChar::sPool.Init(16, 1, 1, "KQUChar");
        KQShort::sPool.Init(16, 1, 1, "KQShort");
        KQUShort::sPool.Init(64, 1, 1, "KQUShort");
        KQInt::sPool.Init(16, 2, 1, "KQInt");
        KQUInt::sPool.Init(16, 1, 1, "KQUInt");
        KQLong::sPool.Init(16, 1, 1, "KQLong");
        KQULong::sPool.Init(16, 1, 1, "KQULong");
        KQInt64::sPool.Init(16, 1, 1, "KQInt64");
        KQFloat::sPool.Init(16, 1, 1, "KQFloat");
        KQFloat2::sPool.Init(16, 1, 1, "KQFloat2");
        KQFloat3::sPool.Init(32, 1, 1, "KQFloat3");
        KQFloat4::sPool.Init(16, 1, 1, "KQFloat4");
        KQDouble::sPool.Init(16, 1, 1, "KQDouble");
        KQStr::sPool.Init(32, 1, 1, "KQStr");
        KQUIStr::sPool.Init(32, 4, 1, "KQUIStr");
        return true;
    }
    // Each wrapper's pool, all of them made usable on the first call.
    template <typename Wrapper>
    static KQMemoryPool<Wrapper>& Get() {
        BuildOnce();
        return Wrapper::sPool;
    }
    static void BuildOnce() {
        static const bool built = Build();
        (void)built;
    }
};

namespace {

[[maybe_unused]] const bool sPoolsBuilt = (KQPrimitivePools::Get<KQInt>(), true);

}  // namespace

// Each wrapper's pool.

KQMemoryPool<KQBool>& KQBool::GetPool() { return KQPrimitivePools::Get<KQBool>(); }
KQMemoryPool<KQChar>& KQChar::GetPool() { return KQPrimitivePools::Get<KQChar>(); }
KQMemoryPool<KQUChar>& KQUChar::GetPool() { return KQPrimitivePools::Get<KQUChar>(); }
KQMemoryPool<KQShort>& KQShort::GetPool() { return KQPrimitivePools::Get<KQShort>(); }
KQMemoryPool<KQUShort>& KQUShort::GetPool() { return KQPrimitivePools::Get<KQUShort>(); }
KQMemoryPool<KQInt>& KQInt::GetPool() { return KQPrimitivePools::Get<KQInt>(); }
KQMemoryPool<KQUInt>& KQUInt::GetPool() { return KQPrimitivePools::Get<KQUInt>(); }
KQMemoryPool<KQLong>& KQLong::GetPool() { return KQPrimitivePools::Get<KQLong>(); }
KQMemoryPool<KQULong>& KQULong::GetPool() { return KQPrimitivePools::Get<KQULong>(); }
KQMemoryPool<KQFloat>& KQFloat::GetPool() { return KQPrimitivePools::Get<KQFloat>(); }
KQMemoryPool<KQFloat2>& KQFloat2::GetPool() { return KQPrimitivePools::Get<KQFloat2>(); }
KQMemoryPool<KQFloat3>& KQFloat3::GetPool() { return KQPrimitivePools::Get<KQFloat3>(); }
KQMemoryPool<KQFloat4>& KQFloat4::GetPool() { return KQPrimitivePools::Get<KQFloat4>(); }
KQMemoryPool<KQDouble>& KQDouble::GetPool() { return KQPrimitivePools::Get<KQDouble>(); }
KQMemoryPool<KQStr>& KQStr::GetPool() { return KQPrimitivePools::Get<KQStr>(); }
KQMemoryPool<KQInt64>& KQInt64::GetPool() { return KQPrimitivePools::Get<KQInt64>(); }
KQMemoryPool<KQVoidPtr>& KQVoidPtr::GetPool() { return KQPrimitivePools::Get<KQVoidPtr>(); }
KQMemoryPool<KQUIStr>& KQUIStr::GetPool() { return KQPrimitivePools::Get<KQUIStr>(); }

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
