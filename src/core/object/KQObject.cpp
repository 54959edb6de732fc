#include "core/object/KQObject.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQVector.h"

namespace {
constexpr std::uint32_t kFill32 = 0xCDCDCDCDu;
constexpr std::uint64_t kFill64 = 0xCDCDCDCDCDCDCDCDull;
// What the pointer getters answer when a class does not hold that type.
constexpr char kNoText[1] = {0};
constexpr char16_t kNoWideText[1] = {0};
const KQVector2 kNoVector2(0.0f, 0.0f);
const KQVector3 kNoVector3(0.0f, 0.0f, 0.0f);
const KQVector4 kNoVector4(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace

void KQObject::Read(std::istream& in) {
    (void)in;
    KQASSERT(false);
}

void KQObject::Write(std::ostream& out) const {
    (void)out;
    KQASSERT(false);
}

void* KQObject::GetVoidPtr() const {
    KQASSERT(false);
    return nullptr;
}

bool KQObject::GetBool() const {
    KQASSERT(false);
    return true;
}

std::int8_t KQObject::GetChar() const {
    KQASSERT(false);
    return 0;
}

std::uint8_t KQObject::GetUChar() const {
    KQASSERT(false);
    return 0xCD;
}

std::int16_t KQObject::GetShort() const {
    KQASSERT(false);
    return 0;
}

std::uint16_t KQObject::GetUShort() const {
    KQASSERT(false);
    return 0xCDCD;
}

std::int32_t KQObject::GetInt() const {
    KQASSERT(false);
    return static_cast<std::int32_t>(kFill32);
}

std::uint32_t KQObject::GetUInt() const {
    KQASSERT(false);
    return kFill32;
}

std::int32_t KQObject::GetLong() const {
    KQASSERT(false);
    return static_cast<std::int32_t>(kFill32);
}

std::uint32_t KQObject::GetULong() const {
    KQASSERT(false);
    return kFill32;
}

std::int64_t KQObject::GetInt64() const {
    KQASSERT(false);
    return static_cast<std::int64_t>(kFill64);
}

float KQObject::GetFloat() const {
    KQASSERT(false);
    return static_cast<float>(kFill32);
}

double KQObject::GetDouble() const {
    KQASSERT(false);
    return static_cast<double>(kFill64);
}

std::uint32_t KQObject::GetReservedA() const {
    KQASSERT(false);
    return kFill32;
}

std::uint32_t KQObject::GetReservedB() const {
    KQASSERT(false);
    return kFill32;
}

const char* KQObject::GetStr() const {
    KQASSERT(false);
    return kNoText;
}

const char16_t* KQObject::GetUIStr() const {
    KQASSERT(false);
    return kNoWideText;
}

const KQVector2* KQObject::GetFloat2() const {
    KQASSERT(false);
    return &kNoVector2;
}

const KQVector3* KQObject::GetFloat3() const {
    KQASSERT(false);
    return &kNoVector3;
}

const KQVector4* KQObject::GetFloat4() const {
    KQASSERT(false);
    return &kNoVector4;
}

void KQObject::Destroy() { delete this; }

void KQObject::RefuseReference() {
    KQASSERT(mRefCount < kMaxRefCount);
    mRefCount |= kPinned;
}

void KQObject::ReleaseOther() {
    // One of several references first: the case that comes here most.
    if (static_cast<std::uint16_t>(mRefCount - 2) <= kMaxRefCount - 2) {
        --mRefCount;
        return;
    }
    if (IsPinned()) return;
    KQASSERT(mRefCount > 0);
}
