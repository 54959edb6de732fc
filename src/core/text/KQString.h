// Reference-counted strings: KQString (8-bit characters) and KQUnicodeString (16-bit
// code units). Copies share one StringValue record, which keeps the text's length; a
// change first takes a private copy. Texts hold at most 65534 characters; searches
// answer kNotFound (0xFFFF).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

#include "core/debug/KQAssert.h"
#include "core/text/KQStringStorage.h"

template <typename Char>
class KQStringTemplate {
public:
    using Storage = KQStringStorage<Char>;
    using Value = StringValue<Char>;
    // The other width, for the converting Set: wide text for KQString, narrow for KQUnicodeString.
    using OtherChar = std::conditional_t<std::is_same_v<Char, char>, char16_t, char>;

    static constexpr std::uint16_t kNotFound = 0xFFFF;

    KQStringTemplate() : mString(Storage::NewEmptyValue()) {}
    KQStringTemplate(const Char* chars) : mString(Storage::NewValue(chars)) {}
    // The first `length` characters of chars (which need no terminator); they must
    // hold no zero character.
    KQStringTemplate(const Char* chars, unsigned short length);
    // An empty string whose buffer holds `size` characters and the terminator.
    explicit KQStringTemplate(unsigned short size);
    explicit KQStringTemplate(int size);
    KQStringTemplate(const KQStringTemplate& other);
    ~KQStringTemplate() {
        if (!Storage::IsShutDown()) Release();
    }

    // Assignment shares the other record; assigning text copies it.
    void Set(const KQStringTemplate& other);
    KQStringTemplate& operator=(const KQStringTemplate& other) {
        Set(other);
        return *this;
    }
    void Assign(const KQStringTemplate& other) { Set(other); }
    void Set(const Char* chars);
    KQStringTemplate& operator=(const Char* chars) {
        Set(chars);
        return *this;
    }
    // Exactly `length` characters (zero characters included), then a terminator.
    void Set(const Char* chars, unsigned short length);
    // From the other width: wide to narrow keeps code units up to 0xFF and writes '?'
    // for the rest; narrow to wide widens each byte.
    void Set(const OtherChar* chars);
    void Set(const OtherChar* chars, unsigned short length);

    void Clear();
    void Reallocate(std::uint16_t size);  // a fresh empty buffer of `size` characters
    void Reserve(std::uint16_t size);     // at least `size` characters, text kept

    // Appends past 65534 characters are refused: reported, string unchanged.
    void Append(Char c);
    void Append(const Char* chars) {
        if (!chars || !chars[0]) return;
        AppendText(chars, std::char_traits<Char>::length(chars));
    }
    KQStringTemplate& operator+=(Char c) {
        Append(c);
        return *this;
    }
    KQStringTemplate& operator+=(const Char* chars) {
        Append(chars);
        return *this;
    }
    KQStringTemplate& operator+=(const KQStringTemplate& other) {
        AppendText(other.CStr(), other.Length());
        return *this;
    }

    // The characters before the first zero: kept in the record by every change.
    std::uint16_t Length() const { return mString->mLength; }
    bool LengthGreaterThanZero() const { return mString->mData[0] != 0; }
    bool IsEmpty() const { return mString->mData[0] == 0; }
    const Char* CStr() const { return mString->mData; }
    const Char* GetBuffer() const { return mString->mData; }
    // The character at index (at most Length()); 0 for an index outside the buffer.
    Char operator[](std::uint16_t index) const;
    void SetAt(std::uint16_t index, Char c);

    bool operator==(const KQStringTemplate& other) const;
    bool operator!=(const KQStringTemplate& other) const { return !(*this == other); }
    // Null equals the empty string; != with null is always true. Inline up to the first
    // character, which tells most names apart without a call.
    bool operator==(const Char* chars) const {
        if (!chars) return IsEmpty();
        return chars[0] == mString->mData[0] && EqualsText(chars);
    }
    bool operator!=(const Char* chars) const {
        if (!chars) return true;
        return chars[0] != mString->mData[0] || !EqualsText(chars);
    }
    friend bool operator==(const Char* chars, const KQStringTemplate& string) { return string == chars; }
    bool operator<(const KQStringTemplate& other) const;  // the platform's ordering, for sorted keys
    // The same ordering in one pass: below 0, 0 or above 0.
    int Compare(const KQStringTemplate& other) const;

    bool StartsWith(const Char* prefix) const;
    bool StartsWith(const KQStringTemplate& prefix) const { return StartsWith(prefix.CStr()); }
    bool EndsWith(const KQStringTemplate& suffix) const;
    bool Contains(const KQStringTemplate& other) const { return Find(other, 0) != kNotFound; }
    bool IsUpperCase() const;
    bool IsLowerCase() const;

    std::uint16_t Find(Char c) const;
    std::uint16_t Find(Char c, std::uint16_t startIndex) const;
    std::uint16_t Find(const KQStringTemplate& other, std::uint16_t startIndex = 0) const;
    std::uint16_t ReverseFind(Char c) const;
    bool Find(std::uint16_t startIndex, Char c, std::uint16_t& foundIndex) const;

    KQStringTemplate SubString(std::uint16_t beginIndex, std::uint16_t endIndex) const;
    KQStringTemplate Left(std::uint16_t count) const { return SubString(0, count); }
    KQStringTemplate Mid(std::uint16_t start, std::uint16_t count) const;
    KQStringTemplate Right(std::uint16_t count) const;
    void Truncate(std::uint16_t length);
    void Crop(std::uint16_t beginIndex, std::uint16_t endIndex);

    const Char* ToUpper();  // ASCII letters only
    const Char* ToLower();
    void Reverse();
    void Replace(Char from, Char to);

    static KQStringTemplate FromInt(std::int32_t value, std::int32_t width = 0);
    static KQStringTemplate FromFloat(float value, std::int32_t width, std::int32_t precision);
    // "hh:mm:ss" in a static buffer that every call overwrites; hours wrap at 100.
    static const Char* FormatTime(std::uint32_t seconds);
    std::uint32_t Hash(std::uint32_t tableSize) const;

    // Binary form: 32-bit character count, then the characters without terminator.
    // A count above 65534 or a short read is a file error (KQFatalError(2)); the
    // string is then empty.
    static std::istream& ReadBinary(std::istream& in, KQStringTemplate& string);
    static std::ostream& WriteBinary(std::ostream& out, const KQStringTemplate& string);
    // One white-space-delimited word (at most 65534 characters) from a text stream.
    std::istream& ReadWord(std::istream& in);

    static void ShutdownPools() { Storage::ShutdownPools(); }
    static bool IsShutDown() { return Storage::IsShutDown(); }
    static void DumpStatistics() { Storage::DumpStatistics(); }

    // The shared record, for statistics and tests.
    const Value* GetStringValue() const { return mString; }

    template <typename C>
    friend KQStringTemplate<C> operator+(const KQStringTemplate<C>& string, const C* chars);
    template <typename C>
    friend KQStringTemplate<C> operator+(const C* chars, const KQStringTemplate<C>& string);

private:
    explicit KQStringTemplate(Value* value) : mString(value) {}

    void Release() {
        if (--mString->mRefCount == 0) Storage::DeleteValue(mString);
    }
    void Share(Value* value);
    void MakePrivate();
    // Whether the text equals chars (not null).
    bool EqualsText(const Char* chars) const;
    // The buffer size an append that cannot stay in place asks for: at least `needed`.
    static std::uint16_t AppendBufferSize(std::size_t needed);
    // Appends the `addLength` characters of chars, which hold no zero character. Inline
    // for the common append that fits the unshared buffer, so a literal's length and
    // copy are worked out where it is appended; the rest goes to AppendToFresh.
    void AppendText(const Char* chars, std::size_t addLength) {
        Value* value = mString;
        const std::size_t newLength = value->mLength + addLength;
        if (addLength != 0 && value->mRefCount == 1 && newLength < value->mAllocatedLength) {
            // The appended text may be this string's own.
            std::char_traits<Char>::move(value->mData + value->mLength, chars, addLength);
            value->mData[newLength] = 0;
            value->mLength = static_cast<std::uint16_t>(newLength);
            return;
        }
        AppendToFresh(chars, addLength);
    }
    // The limits, then a fresh record that holds both texts.
    void AppendToFresh(const Char* chars, std::size_t addLength);
    // The index of the first zero among the first `count` characters, else count.
    static std::uint16_t CountTo(const Char* chars, std::uint16_t count) {
        const Char* zero = std::char_traits<Char>::find(chars, count, Char(0));
        return zero ? static_cast<std::uint16_t>(zero - chars) : count;
    }
    void TakeValue(Value* value) {
        Release();
        mString = value;
    }

    Value* mString;
};

using KQString = KQStringTemplate<char>;
using KQUnicodeString = KQStringTemplate<char16_t>;

// Sorted containers order string keys with one comparison per step.
template <typename Char>
int KQKeyCompare(const KQStringTemplate<Char>& a, const KQStringTemplate<Char>& b) {
    return a.Compare(b);
}

template <typename Char>
KQStringTemplate<Char> operator+(const KQStringTemplate<Char>& string, const Char* chars);
template <typename Char>
KQStringTemplate<Char> operator+(const Char* chars, const KQStringTemplate<Char>& string);
template <typename Char>
KQStringTemplate<Char> operator+(const KQStringTemplate<Char>& first, const KQStringTemplate<Char>& second) {
    return first + second.CStr();
}

// Text streams: the text (wide strings converted to narrow as Set converts), and
// one white-space-delimited word.
template <typename Char>
std::ostream& operator<<(std::ostream& out, const KQStringTemplate<Char>& string);
template <typename Char>
std::istream& operator>>(std::istream& in, KQStringTemplate<Char>& string) {
    return string.ReadWord(in);
}

template <typename Char>
KQStringTemplate<Char>::KQStringTemplate(const KQStringTemplate& other) : mString(other.mString) {
    if (mString->mRefCount < kUInt16Max) {
        ++mString->mRefCount;
        return;
    }
    // The shared count is saturated: take a copy of the text instead of wrapping it.
    KQASSERT(mString->mRefCount<kUInt16Max);
    mString = Storage::NewValue(other.mString->mData, other.mString->mLength);
}

template <typename Char>
KQStringTemplate<Char>::KQStringTemplate(const Char* chars, unsigned short length)
    : mString(Storage::NewValue(static_cast<std::uint16_t>(length < kUInt16Max ? length + 1 : kUInt16Max))) {
    if (length == 0 || mString->mAllocatedLength < 2) return;
    const std::uint16_t count = length < mString->mAllocatedLength ? length : static_cast<std::uint16_t>(mString->mAllocatedLength - 1);
    std::char_traits<Char>::copy(mString->mData, chars, count);
    mString->mData[count] = 0;
    mString->mLength = CountTo(mString->mData, count);
}

template <typename Char>
inline void KQStringTemplate<Char>::Share(Value* value) {
    if (value->mRefCount < kUInt16Max) {
        ++value->mRefCount;
        mString = value;
    } else {
        mString = Storage::NewValue(value->mData, value->mLength);
    }
}

template <typename Char>
inline void KQStringTemplate<Char>::Set(const KQStringTemplate& other) {
    if (other.mString == mString) return;
    Value* value = other.mString;
    Release();
    Share(value);
}

// Every source file that uses strings keeps the storage of both widths alive until
// its own static objects are gone.
static KQStringLifetimeGuard<char> sKQStringLifetimeGuard;
static KQStringLifetimeGuard<char16_t> sKQUnicodeStringLifetimeGuard;

extern template class KQStringTemplate<char>;
extern template class KQStringTemplate<char16_t>;
