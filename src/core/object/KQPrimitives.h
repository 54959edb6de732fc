// The typed value wrappers: pooled KQObjects holding one value each, read by the getter
// of their type. Create() hands out the pool object's old value: set it before use.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQMemoryPool.h"
#include "core/math/KQVector.h"
#include "core/object/KQObject.h"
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

class KQBool : public KQObject {
public:
    static KQBool* Create();
    static KQBool* Create(bool value);
    static KQBool* Create(std::istream& in);
    static KQMemoryPool<KQBool>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQBool; }
    // One byte; any byte other than 0 reads as true.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    bool GetBool() const override { return mValue; }
    void SetValue(bool value) { mValue = value; }

protected:
    void Destroy() override;

private:
    bool mValue = false;
};

class KQChar : public KQObject {
public:
    static KQChar* Create();
    static KQChar* Create(std::int8_t value);
    static KQChar* Create(std::istream& in);
    static KQMemoryPool<KQChar>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQChar; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int8_t GetChar() const override { return mValue; }
    void SetValue(std::int8_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::int8_t mValue = 0;
};

class KQUChar : public KQObject {
public:
    static KQUChar* Create();
    static KQUChar* Create(std::uint8_t value);
    static KQUChar* Create(std::istream& in);
    static KQMemoryPool<KQUChar>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQUChar; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint8_t GetUChar() const override { return mValue; }
    void SetValue(std::uint8_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::uint8_t mValue = 0;
};

class KQShort : public KQObject {
public:
    static KQShort* Create();
    static KQShort* Create(std::int16_t value);
    static KQShort* Create(std::istream& in);
    static KQMemoryPool<KQShort>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQShort; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int16_t GetShort() const override { return mValue; }
    void SetValue(std::int16_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::int16_t mValue = 0;
};

class KQUShort : public KQObject {
public:
    static KQUShort* Create();
    static KQUShort* Create(std::uint16_t value);
    static KQUShort* Create(std::istream& in);
    static KQMemoryPool<KQUShort>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQUShort; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint16_t GetUShort() const override { return mValue; }
    void SetValue(std::uint16_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::uint16_t mValue = 0;
};

class KQInt : public KQObject {
public:
    static KQInt* Create();
    static KQInt* Create(std::int32_t value);
    static KQInt* Create(std::istream& in);
    static KQMemoryPool<KQInt>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQInt; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int32_t GetInt() const override { return mValue; }
    void SetValue(std::int32_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::int32_t mValue = 0;
};

class KQUInt : public KQObject {
public:
    static KQUInt* Create();
    static KQUInt* Create(std::uint32_t value);
    static KQUInt* Create(std::istream& in);
    static KQMemoryPool<KQUInt>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQUInt; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetUInt() const override { return mValue; }
    void SetValue(std::uint32_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::uint32_t mValue = 0;
};

// Signed 32 bits like KQInt, under a class id of its own.
class KQLong : public KQObject {
public:
    static KQLong* Create();
    static KQLong* Create(std::int32_t value);
    static KQLong* Create(std::istream& in);
    static KQMemoryPool<KQLong>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQLong; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int32_t GetLong() const override { return mValue; }
    void SetValue(std::int32_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::int32_t mValue = 0;
};

class KQULong : public KQObject {
public:
    static KQULong* Create();
    static KQULong* Create(std::uint32_t value);
    static KQULong* Create(std::istream& in);
    static KQMemoryPool<KQULong>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQULong; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetULong() const override { return mValue; }
    void SetValue(std::uint32_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::uint32_t mValue = 0;
};

class KQFloat : public KQObject {
public:
    static KQFloat* Create();
    static KQFloat* Create(float value);
    static KQFloat* Create(std::istream& in);
    static KQMemoryPool<KQFloat>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQFloat; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    float GetFloat() const override { return mValue; }
    void SetValue(float value) { mValue = value; }

protected:
    void Destroy() override;

private:
    float mValue = 0.0f;
};

// The vector wrappers hold a KQVector2/3/4 and take and answer pointers to one.
// Create with a null pointer leaves the floats as the pool left them.
class KQFloat2 : public KQObject {
public:
    static KQFloat2* Create();
    static KQFloat2* Create(const KQVector2* value);
    static KQFloat2* Create(std::istream& in);
    static KQMemoryPool<KQFloat2>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQFloat2; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const KQVector2* GetFloat2() const override { return &mValue; }
    void SetValue(const KQVector2* value);  // null changes nothing

protected:
    void Destroy() override;

private:
    KQVector2 mValue{};
};

class KQFloat3 : public KQObject {
public:
    static KQFloat3* Create();
    static KQFloat3* Create(const KQVector3* value);
    static KQFloat3* Create(std::istream& in);
    static KQMemoryPool<KQFloat3>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQFloat3; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const KQVector3* GetFloat3() const override { return &mValue; }
    void SetValue(const KQVector3* value);  // null changes nothing

protected:
    void Destroy() override;

private:
    KQVector3 mValue{};
};

class KQFloat4 : public KQObject {
public:
    static KQFloat4* Create();
    static KQFloat4* Create(const KQVector4* value);
    static KQFloat4* Create(std::istream& in);
    static KQMemoryPool<KQFloat4>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQFloat4; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const KQVector4* GetFloat4() const override { return &mValue; }
    void SetValue(const KQVector4* value);  // null changes nothing

protected:
    void Destroy() override;

private:
    KQVector4 mValue{};
};

// No value form of Create: take Create() and SetValue.
class KQDouble : public KQObject {
public:
    static KQDouble* Create();
    static KQDouble* Create(std::istream& in);
    static KQMemoryPool<KQDouble>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQDouble; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    double GetDouble() const override { return mValue; }
    void SetValue(double value) { mValue = value; }

protected:
    void Destroy() override;

private:
    double mValue = 0.0;
};

// Binary form: the string's own (32-bit count, then the characters). A released
// KQStr keeps its string reference until it is created and set again.
class KQStr : public KQObject {
public:
    static KQStr* Create();
    static KQStr* Create(const char* value);
    static KQStr* Create(std::istream& in);
    static KQMemoryPool<KQStr>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQStr; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const char* GetStr() const override { return mValue.CStr(); }
    void SetValue(const char* value) { mValue = value; }
    const KQString& GetString() const { return mValue; }

protected:
    void Destroy() override;

private:
    KQString mValue;
};

// Binary form: the high 32-bit word first, then the low word, each little-endian.
class KQInt64 : public KQObject {
public:
    static KQInt64* Create();
    static KQInt64* Create(std::int64_t value);
    static KQMemoryPool<KQInt64>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQInt64; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::int64_t GetInt64() const override { return mValue; }
    void SetValue(std::int64_t value) { mValue = value; }

protected:
    void Destroy() override;

private:
    std::int64_t mValue = 0;
};

// A pointer that means something in this process only, so it has no binary form:
// Write asserts and writes nothing; Read asserts, reads nothing and leaves the
// pointer null, so a wrapper rebuilt from a stream never hands out a stale pointer.
class KQVoidPtr : public KQObject {
public:
    static KQVoidPtr* Create();
    static KQVoidPtr* Create(void* value);
    static KQMemoryPool<KQVoidPtr>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQVoidPtr; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    void* GetVoidPtr() const override { return mValue; }
    void SetValue(void* value) { mValue = value; }

protected:
    void Destroy() override;

private:
    void* mValue = nullptr;
};

// Binary form: the wide string's own (32-bit count, then 16-bit code units).
class KQUIStr : public KQObject {
public:
    static KQUIStr* Create();
    static KQUIStr* Create(const char16_t* value);
    static KQMemoryPool<KQUIStr>& GetPool();

    std::uint16_t GetClassID() const override { return kClassID_KQUIStr; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    const char16_t* GetUIStr() const override { return mValue.CStr(); }
    void SetValue(const char16_t* value) { mValue = value; }
    const KQUnicodeString& GetString() const { return mValue; }

protected:
    void Destroy() override;

private:
    KQUnicodeString mValue;
};
