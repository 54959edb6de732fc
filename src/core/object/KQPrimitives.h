// The typed value wrappers: pooled KQObjects holding one value each, read by the getter
// of their type. Create() hands out the pool object's old value: set it before use.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQMemoryPool.h"
#include "core/math/KQVector.h"
#include "core/object/KQObject.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQString.h"

// Class ids of the wrappers (ids 2, 3 and 20 to 24 belong to other classes).
inline constexpr std::uint16_t kClassID_KQBool = 1;
inline constexpr std::uint16_t kClassID_KQChar = 4;
inline constexpr std::uint16_t kClassID_KQUChar = 5;
inline constexpr std::uint16_t kClassID_KQShort = 6;
inline constexpr std::uint16_t kClassID_KQUShort = 7;
inline constexpr std::uint16_t kClassID_KQInt = 8;
inline constexpr std::uint16_t kClassID_KQUInt = 9;
inline constexpr std::uint16_t kClassID_KQLong = 10;
inline constexpr std::uint16_t kClassID_KQULong = 11;
inline constexpr std::uint16_t kClassID_KQFloat = 12;
inline constexpr std::uint16_t kClassID_KQFloat2 = 13;
inline constexpr std::uint16_t kClassID_KQFloat3 = 14;
inline constexpr std::uint16_t kClassID_KQFloat4 = 15;
inline constexpr std::uint16_t kClassID_KQDouble = 16;
inline constexpr std::uint16_t kClassID_KQStr = 17;
inline constexpr std::uint16_t kClassID_KQInt64 = 18;
inline constexpr std::uint16_t kClassID_KQVoidPtr = 19;
inline constexpr std::uint16_t kClassID_KQUIStr = 25;

// Every wrapper lives in its pool: construct none directly. Create (any form) gives one
// reference; the last Release hands the object back to its pool with its value
// untouched. A never-used pool object holds zero; after that Create() hands out the
// previous user's value.

// Makes the wrappers' pools usable, together (KQPrimitives.cpp).
struct KQPrimitivePools;

// What every wrapper shares, written once: the three forms of Create over the wrapper's
// pool (Derived::GetPool), the class id, the value with its SetValue, and the binary form
// of a plain value (its raw little-endian bytes), which a wrapper of another form replaces.
// Param is what SetValue and Create(value) take; a wrapper without a value form of Create
// or a stream form says so with ValueForm or StreamForm.
template <typename Derived, typename Value, std::uint16_t ClassID, typename Param = Value, bool ValueForm = true,
          bool StreamForm = true>
class KQTypedValue : public KQObject {
public:
    static Derived* Create() {
        Derived* object = sPool.TakeFree();
        if (!object) [[unlikely]]
            object = AllocateWhenDry();
        if (object) {
            object->InitRefCount();
            object->mPooledValueClassID = ClassID;
        }
        return object;
    }
    static Derived* Create(Param value)
        requires ValueForm
    {
        Derived* object = Create();
        if (object) object->SetValue(value);
        return object;
    }
    static Derived* Create(std::istream& in)
        requires StreamForm
    {
        Derived* object = Create();
        if (object) object->Read(in);
        return object;
    }

    std::uint16_t GetClassID() const override { return ClassID; }
    void Read(std::istream& in) override { KQReadData(in, &mValue, sizeof mValue); }
    void Write(std::ostream& out) const override { KQWriteData(out, &mValue, sizeof mValue); }
    void SetValue(Param value) { mValue = value; }

protected:
    void Destroy() override { sPool.Free(static_cast<Derived*>(this)); }

    Value mValue{};

private:
    friend struct KQPrimitivePools;

    // Derived::GetPool makes every wrapper's pool usable on its first call; until then the
    // pools are empty and Create comes here.
    [[gnu::noinline]] static Derived* AllocateWhenDry() { return Derived::GetPool().Allocate(); }
    // Made at compile time, so that it exists before any constructor runs: a static object
    // may make wrappers during its own construction. Wrappers are made and released many
    // times a frame, each time straight from here.
    static constinit inline KQMemoryPool<Derived> sPool{typename KQMemoryPool<Derived>::Unset{}};
};

class KQBool : public KQTypedValue<KQBool, bool, kClassID_KQBool> {
public:
    static KQMemoryPool<KQBool>& GetPool();

    // One byte; any byte other than 0 reads as true.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    bool GetBool() const override { return mValue; }
};

class KQChar : public KQTypedValue<KQChar, std::int8_t, kClassID_KQChar> {
public:
    static KQMemoryPool<KQChar>& GetPool();

    std::int8_t GetChar() const override { return mValue; }
};

class KQUChar : public KQTypedValue<KQUChar, std::uint8_t, kClassID_KQUChar> {
public:
    static KQMemoryPool<KQUChar>& GetPool();

    std::uint8_t GetUChar() const override { return mValue; }
};

class KQShort : public KQTypedValue<KQShort, std::int16_t, kClassID_KQShort> {
public:
    static KQMemoryPool<KQShort>& GetPool();

    std::int16_t GetShort() const override { return mValue; }
};

class KQUShort : public KQTypedValue<KQUShort, std::uint16_t, kClassID_KQUShort> {
public:
    static KQMemoryPool<KQUShort>& GetPool();

    std::uint16_t GetUShort() const override { return mValue; }
};

class KQInt : public KQTypedValue<KQInt, std::int32_t, kClassID_KQInt> {
public:
    static KQMemoryPool<KQInt>& GetPool();

    std::int32_t GetInt() const override { return mValue; }
};

class KQUInt : public KQTypedValue<KQUInt, std::uint32_t, kClassID_KQUInt> {
public:
    static KQMemoryPool<KQUInt>& GetPool();

    std::uint32_t GetUInt() const override { return mValue; }
};

// Signed 32 bits like KQInt, under a class id of its own.
class KQLong : public KQTypedValue<KQLong, std::int32_t, kClassID_KQLong> {
public:
    static KQMemoryPool<KQLong>& GetPool();

    std::int32_t GetLong() const override { return mValue; }
};

class KQULong : public KQTypedValue<KQULong, std::uint32_t, kClassID_KQULong> {
public:
    static KQMemoryPool<KQULong>& GetPool();

    std::uint32_t GetULong() const override { return mValue; }
};

class KQFloat : public KQTypedValue<KQFloat, float, kClassID_KQFloat> {
public:
    static KQMemoryPool<KQFloat>& GetPool();

    float GetFloat() const override { return mValue; }
};

// The vector wrappers hold a KQVector2/3/4 and take and answer pointers to one:
// SetValue and Create with a null pointer leave the floats as they were.
class KQFloat2 : public KQTypedValue<KQFloat2, KQVector2, kClassID_KQFloat2, const KQVector2*> {
public:
    static KQMemoryPool<KQFloat2>& GetPool();

    const KQVector2* GetFloat2() const override { return &mValue; }
    void SetValue(const KQVector2* value) {
        if (value) mValue = *value;
    }
};

class KQFloat3 : public KQTypedValue<KQFloat3, KQVector3, kClassID_KQFloat3, const KQVector3*> {
public:
    static KQMemoryPool<KQFloat3>& GetPool();

    const KQVector3* GetFloat3() const override { return &mValue; }
    void SetValue(const KQVector3* value) {
        if (value) mValue = *value;
    }
};

class KQFloat4 : public KQTypedValue<KQFloat4, KQVector4, kClassID_KQFloat4, const KQVector4*> {
public:
    static KQMemoryPool<KQFloat4>& GetPool();

    const KQVector4* GetFloat4() const override { return &mValue; }
    void SetValue(const KQVector4* value) {
        if (value) mValue = *value;
    }
};

// No value form of Create: take Create() and SetValue.
class KQDouble : public KQTypedValue<KQDouble, double, kClassID_KQDouble, double, false> {
public:
    static KQMemoryPool<KQDouble>& GetPool();

    double GetDouble() const override { return mValue; }
};

// Binary form: the string's own (32-bit count, then the characters). A released
// KQStr keeps its string reference until it is created and set again.
class KQStr : public KQTypedValue<KQStr, KQString, kClassID_KQStr, const char*> {
public:
    static KQMemoryPool<KQStr>& GetPool();

    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const char* GetStr() const override { return mValue.CStr(); }
    const KQString& GetString() const { return mValue; }
};

// Binary form: the high 32-bit word first, then the low word, each little-endian.
class KQInt64 : public KQTypedValue<KQInt64, std::int64_t, kClassID_KQInt64, std::int64_t, true, false> {
public:
    static KQMemoryPool<KQInt64>& GetPool();

    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int64_t GetInt64() const override { return mValue; }
};

// A pointer that means something in this process only, so it has no binary form:
// Write asserts and writes nothing; Read asserts, reads nothing and leaves the
// pointer null, so a wrapper rebuilt from a stream never hands out a stale pointer.
class KQVoidPtr : public KQTypedValue<KQVoidPtr, void*, kClassID_KQVoidPtr, void*, true, false> {
public:
    static KQMemoryPool<KQVoidPtr>& GetPool();

    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    void* GetVoidPtr() const override { return mValue; }
};

// Binary form: the wide string's own (32-bit count, then 16-bit code units).
class KQUIStr : public KQTypedValue<KQUIStr, KQUnicodeString, kClassID_KQUIStr, const char16_t*, true, false> {
public:
    static KQMemoryPool<KQUIStr>& GetPool();

    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const char16_t* GetUIStr() const override { return mValue.CStr(); }
    const KQUnicodeString& GetString() const { return mValue; }
};
