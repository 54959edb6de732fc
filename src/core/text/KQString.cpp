#include "core/text/KQString.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string_view>

#include "core/streams/KQStreamIO.h"

// Reports a failed condition under the given text, once per site like KQVERIFY, for
// checks whose reported text names an expression this code does not re-evaluate.
#define KQ_STRING_VERIFY(ok, text)                                                                     \
    KQVerifyAt(static_cast<bool>(ok),                                                                  \
               []() -> std::atomic<bool>& { static std::atomic<bool> fired{false}; return fired; }(), \
               __FILE__, __LINE__, text)

namespace {

template <typename Char>
std::size_t TextLength(const Char* text) {
    return std::char_traits<Char>::length(text);
}

// The platform's string comparison: character codes compared as unsigned values.
template <typename Char>
int CompareText(const Char* a, const Char* b) {
    using Unsigned = std::make_unsigned_t<Char>;
    for (;; ++a, ++b) {
        Unsigned ca = static_cast<Unsigned>(*a);
        Unsigned cb = static_cast<Unsigned>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}
template <>
int CompareText<char>(const char* a, const char* b) {
    return std::strcmp(a, b);
}

// The same ordering for two texts of known length: the shorter one's terminator takes
// part, so a prefix orders before the longer text. char_traits compares unsigned codes.
template <typename Char>
int CompareStored(const StringValue<Char>* a, const StringValue<Char>* b) {
    std::size_t shorter = a->mLength < b->mLength ? a->mLength : b->mLength;
    return std::char_traits<Char>::compare(a->mData, b->mData, shorter + 1);
}

// A string of the text snprintf printed (at most 63 characters), each byte widened to Char.
template <typename Char>
KQStringTemplate<Char> FromPrinted(const char* text) {
    Char converted[64];
    std::size_t i = 0;
    for (; text[i] && i < 63; ++i) converted[i] = static_cast<Char>(text[i]);
    converted[i] = 0;
    return KQStringTemplate<Char>(converted);
}

// The first occurrence of c, the terminator included (so a zero finds the end).
template <typename Char>
const Char* FindChar(const Char* text, Char c) {
    for (;; ++text) {
        if (*text == c) return text;
        if (*text == 0) return nullptr;
    }
}

template <>
const char* FindChar<char>(const char* text, char c) {
    return std::strchr(text, c);
}

template <typename Char>
bool IsLowerChar(Char c);
template <typename Char>
bool IsUpperChar(Char c);
template <>
bool IsLowerChar<char>(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
template <>
bool IsUpperChar<char>(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
template <>
bool IsLowerChar<char16_t>(char16_t c) {
    return std::iswlower(static_cast<std::wint_t>(c)) != 0;
}
template <>
bool IsUpperChar<char16_t>(char16_t c) {
    return std::iswupper(static_cast<std::wint_t>(c)) != 0;
}

// Width conversion: narrow bytes widen to the same code (Latin-1); wide code units
// above 0xFF have no narrow form and become '?'.
char ToNarrow(char16_t c) {
    return c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
}
char16_t ToWide(char c) {
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}
template <typename To, typename From>
To ConvertChar(From c) {
    if constexpr (std::is_same_v<To, From>) {
        return c;
    } else if constexpr (std::is_same_v<To, char>) {
        return ToNarrow(c);
    } else {
        return ToWide(c);
    }
}

// Code added to the hash per character: signed bytes for narrow, code units for wide.
std::uint32_t HashCode(char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
std::uint32_t HashCode(char16_t c) {
    return c;
}

template <typename Char>
Char gTimeBuffer[9] = {'0', '0', ':', '0', '0', ':', '0', '0', 0};

}  // namespace

template <typename Char>
KQStringTemplate<Char>::KQStringTemplate(unsigned short size) : KQStringTemplate(static_cast<int>(size)) {}

template <typename Char>
KQStringTemplate<Char>::KQStringTemplate(int size) : mString(nullptr) {
    // The buffer holds size + 1 characters and can be at most kUInt16Max long.
    if (!KQVERIFY(size<(kUInt16Max-1))) size = size < 0 ? 0 : kMaxStringLength;
    if (size < 0) size = 0;
    mString = Storage::NewValue(static_cast<std::uint16_t>(size + 1));
}

template <typename Char>
void KQStringTemplate<Char>::MakePrivate() {
    if (mString->mRefCount <= 1) return;
    Value* shared = mString;
    --shared->mRefCount;
    // The copy's buffer is sized for the text, not for the buffer it came from.
    mString = Storage::NewValue(shared->mData, shared->mLength);
}

template <typename Char>
void KQStringTemplate<Char>::Set(const Char* chars) {
    if (chars == mString->mData) return;
    std::size_t length = chars ? TextLength(chars) : 0;
    std::size_t numChars = length + 1;
    if (!KQVERIFY(numChars<=USHRT_MAX)) return;  // too long: refused, text unchanged

    if (mString->mRefCount > 1) {
        --mString->mRefCount;
        mString = Storage::NewValue(chars, static_cast<std::uint16_t>(length));
        return;
    }
    if (length == 0) {
        if (mString->mAllocatedLength >= 2) mString->mData[0] = 0;
        mString->mLength = 0;
        return;
    }
    if (length < mString->mAllocatedLength) {
        // The text may lie inside this very buffer.
        std::char_traits<Char>::move(mString->mData, chars, length);
        mString->mData[length] = 0;
        mString->mLength = static_cast<std::uint16_t>(length);
        return;
    }
    Storage::DeleteValue(mString);
    mString = Storage::NewValue(chars, static_cast<std::uint16_t>(length));
}

template <typename Char>
void KQStringTemplate<Char>::Set(const Char* chars, unsigned short length) {
    if (chars == mString->mData) return;
    // A length of kUInt16Max would need a buffer one character longer than any.
    if (!KQVERIFY(length < USHRT_MAX)) return;
    KQVERIFY((length == 0) || (chars && chars[0]));
    if (length > 0 && !chars) return;

    // The copied characters may hold a zero: the text then ends there. They are counted
    // where they come from, not read back from the stores that just wrote them.
    const std::uint16_t textLength = length > 0 ? CountTo(chars, length) : 0;
    if (mString->mRefCount == 1 && mString->mAllocatedLength > length + 1) {
        std::char_traits<Char>::move(mString->mData, chars, length);
        mString->mData[length] = 0;
        mString->mLength = textLength;
        return;
    }
    Value* fresh = Storage::NewValue(static_cast<std::uint16_t>(length + 1));
    if (length > 0) {
        std::char_traits<Char>::copy(fresh->mData, chars, length);
        fresh->mData[length] = 0;
        fresh->mLength = textLength;
    }
    TakeValue(fresh);
}

template <typename Char>
void KQStringTemplate<Char>::Set(const OtherChar* chars) {
    if (!chars || !chars[0]) {
        Clear();
        return;
    }
    std::size_t length = TextLength(chars);
    std::size_t numChars = length + 1;
    if (!KQVERIFY(numChars<=USHRT_MAX)) return;
    Value* fresh = Storage::NewValue(static_cast<std::uint16_t>(numChars));
    for (std::size_t i = 0; i < length; ++i) fresh->mData[i] = ConvertChar<Char>(chars[i]);
    fresh->mData[length] = 0;
    fresh->mLength = static_cast<std::uint16_t>(length);
    TakeValue(fresh);
}

template <typename Char>
void KQStringTemplate<Char>::Set(const OtherChar* chars, unsigned short length) {
    if (!KQVERIFY(length < USHRT_MAX)) return;
    KQVERIFY((length == 0) || (chars && chars[0]));
    if (length > 0 && !chars) return;
    if (length == 0) {
        Clear();
        return;
    }
    Value* fresh = Storage::NewValue(static_cast<std::uint16_t>(length + 1));
    for (std::size_t i = 0; i < length; ++i) fresh->mData[i] = ConvertChar<Char>(chars[i]);
    fresh->mData[length] = 0;
    fresh->mLength = CountTo(fresh->mData, length);  // a converted zero ends the text
    TakeValue(fresh);
}

template <typename Char>
void KQStringTemplate<Char>::Clear() {
    if (mString->mRefCount == 1) {
        if (mString->mAllocatedLength >= 2) mString->mData[0] = 0;
        mString->mLength = 0;
        return;
    }
    --mString->mRefCount;
    mString = Storage::NewEmptyValue();
}

template <typename Char>
void KQStringTemplate<Char>::Reallocate(std::uint16_t size) {
    Release();
    mString = Storage::NewValue(size);
}

template <typename Char>
void KQStringTemplate<Char>::Reserve(std::uint16_t size) {
    if (mString->mAllocatedLength >= size) return;
    Value* fresh = Storage::NewValue(size);
    std::uint16_t length = Length();
    std::char_traits<Char>::copy(fresh->mData, mString->mData, length + 1u);
    fresh->mLength = length;
    TakeValue(fresh);
}

// A string that outgrows the pooled buffers by appending takes half as much again as it
// needs, so that a text built piece by piece is copied a logarithmic number of times
// rather than once per piece. Shorter texts take the pooled class that fits them.
template <typename Char>
std::uint16_t KQStringTemplate<Char>::AppendBufferSize(std::size_t needed) {
    if (needed <= Storage::MaxPooledSize()) return static_cast<std::uint16_t>(needed);
    const std::size_t grown = needed + needed / 2;
    return static_cast<std::uint16_t>(grown < kUInt16Max ? grown : kUInt16Max);
}

template <typename Char>
void KQStringTemplate<Char>::Append(Char c) {
    std::uint32_t oldLength = Length();
    KQVERIFY(oldLength<kUInt16Max);
    std::uint32_t newLength = oldLength + 1;
    if (!KQVERIFY(newLength<kUInt16Max)) return;  // would pass 65534 characters: refused

    // Appending the zero character leaves the text as it was.
    std::uint16_t keptLength = static_cast<std::uint16_t>(c != 0 ? newLength : oldLength);
    if (mString->mRefCount == 1 && newLength < mString->mAllocatedLength) {
        mString->mData[oldLength] = c;
        mString->mData[newLength] = 0;
        mString->mLength = keptLength;
        return;
    }
    Value* fresh = Storage::NewValue(AppendBufferSize(oldLength + 2));
    std::char_traits<Char>::copy(fresh->mData, mString->mData, oldLength);
    fresh->mData[oldLength] = c;
    fresh->mData[newLength] = 0;
    fresh->mLength = keptLength;
    TakeValue(fresh);
}

template <typename Char>
void KQStringTemplate<Char>::AppendToFresh(const Char* chars, std::size_t addLength) {
    if (addLength == 0) return;
    if (!KQ_STRING_VERIFY(addLength < kUInt16Max, "KQ_STRING_STRLEN(chars)<kUInt16Max")) return;
    std::size_t oldLength = Length();
    std::size_t newLength = oldLength + addLength;
    if (!KQVERIFY(newLength<kUInt16Max)) return;  // would pass 65534 characters: refused

    Value* fresh = Storage::NewValue(AppendBufferSize(newLength + 1));
    std::char_traits<Char>::copy(fresh->mData, mString->mData, oldLength);
    std::char_traits<Char>::copy(fresh->mData + oldLength, chars, addLength);
    fresh->mData[newLength] = 0;
    fresh->mLength = static_cast<std::uint16_t>(newLength);
    TakeValue(fresh);  // only now: chars may point into the old record
}

template <typename Char>
KQStringTemplate<Char> operator+(const KQStringTemplate<Char>& string, const Char* chars) {
    using String = KQStringTemplate<Char>;
    if (!chars || !chars[0]) return string;
    if (string.IsEmpty()) return String(chars);
    std::size_t firstLength = string.Length();
    std::size_t addLength = std::char_traits<Char>::length(chars);
    // The joined text must stay within 65534 characters; otherwise the left operand alone.
    if (!KQ_STRING_VERIFY(addLength < kUInt16Max - firstLength,
                          "KQ_STRING_STRLEN(chars)<(UInt16)(kUInt16Max-firstLength)")) {
        return string;
    }
    std::size_t length = firstLength + addLength;
    typename String::Value* value = String::Storage::NewValue(static_cast<std::uint16_t>(length + 1));
    std::char_traits<Char>::copy(value->mData, string.CStr(), firstLength);
    std::char_traits<Char>::copy(value->mData + firstLength, chars, addLength);
    value->mData[length] = 0;
    value->mLength = static_cast<std::uint16_t>(length);
    return String(value);
}

template <typename Char>
KQStringTemplate<Char> operator+(const Char* chars, const KQStringTemplate<Char>& string) {
    using String = KQStringTemplate<Char>;
    if (!chars || !chars[0]) return string;
    if (string.IsEmpty()) return String(chars);
    std::size_t firstLength = std::char_traits<Char>::length(chars);
    std::size_t addLength = string.Length();
    if (!KQ_STRING_VERIFY(firstLength < kUInt16Max - addLength,
                          "KQ_STRING_STRLEN(chars)<(UInt16)(kUInt16Max-string.Length())")) {
        return String(firstLength <= kMaxStringLength ? chars : nullptr);
    }
    std::size_t length = firstLength + addLength;
    typename String::Value* value = String::Storage::NewValue(static_cast<std::uint16_t>(length + 1));
    std::char_traits<Char>::copy(value->mData, chars, firstLength);
    std::char_traits<Char>::copy(value->mData + firstLength, string.CStr(), addLength);
    value->mData[length] = 0;
    value->mLength = static_cast<std::uint16_t>(length);
    return String(value);
}

template <typename Char>
Char KQStringTemplate<Char>::operator[](std::uint16_t index) const {
    if (!KQVERIFY(index < mString->mAllocatedLength)) return 0;
    return mString->mData[index];
}

template <typename Char>
void KQStringTemplate<Char>::SetAt(std::uint16_t index, Char c) {
    if (!KQVERIFY(index < mString->mAllocatedLength)) return;
    MakePrivate();
    // A private copy's buffer is sized for its text, so the index is checked again
    // against the buffer actually written; its last character stays the terminator.
    std::uint32_t allocated = mString->mAllocatedLength;
    bool fits = (c == 0) ? index < allocated : index + 1u < allocated;
    if (!KQ_STRING_VERIFY(fits, "index < mString->mAllocatedLength")) return;
    if (allocated < 2) return;  // the shared empty buffer is never written
    mString->mData[index] = c;
    // A zero inside the text ends it there; a character written over the terminator
    // joins the text to whatever the buffer holds up to its next zero (at the latest
    // its last character). Anywhere else the text keeps its length.
    std::uint16_t length = mString->mLength;
    if (c == 0) {
        if (index < length) mString->mLength = index;
    } else if (index == length) {
        mString->mLength = static_cast<std::uint16_t>(index + TextLength(mString->mData + index));
    }
}

template <typename Char>
bool KQStringTemplate<Char>::operator==(const KQStringTemplate& other) const {
    if (mString == other.mString) return true;
    // Texts of different lengths differ without a look at their characters.
    std::uint16_t length = mString->mLength;
    return length == other.mString->mLength && std::char_traits<Char>::compare(mString->mData, other.mString->mData, length) == 0;
}

template <typename Char>
bool KQStringTemplate<Char>::EqualsText(const Char* chars) const {
    return CompareText(mString->mData, chars) == 0;
}

template <typename Char>
bool KQStringTemplate<Char>::operator<(const KQStringTemplate& other) const {
    return CompareStored(mString, other.mString) < 0;
}

template <typename Char>
int KQStringTemplate<Char>::Compare(const KQStringTemplate& other) const {
    if (mString == other.mString) return 0;
    return CompareStored(mString, other.mString);
}

template <typename Char>
bool KQStringTemplate<Char>::StartsWith(const Char* prefix) const {
    if (!prefix || !prefix[0] || IsEmpty()) return false;
    const Char* text = mString->mData;
    for (; *prefix; ++prefix, ++text) {
        if (*text != *prefix) return false;  // also stops at the text's terminator
    }
    return true;
}

template <typename Char>
bool KQStringTemplate<Char>::EndsWith(const KQStringTemplate& suffix) const {
    std::size_t length = Length();
    std::size_t suffixLength = suffix.Length();
    if (suffixLength > length) return false;
    return std::char_traits<Char>::compare(mString->mData + (length - suffixLength), suffix.CStr(), suffixLength) == 0;
}

template <typename Char>
bool KQStringTemplate<Char>::IsUpperCase() const {
    for (const Char* text = mString->mData; *text; ++text) {
        if (IsLowerChar(*text)) return false;
    }
    return true;
}

template <typename Char>
bool KQStringTemplate<Char>::IsLowerCase() const {
    for (const Char* text = mString->mData; *text; ++text) {
        if (IsUpperChar(*text)) return false;
    }
    return true;
}

// The searches go through the library's, over the stored length, as std::string's do.
template <typename Char>
std::uint16_t KQStringTemplate<Char>::Find(Char c) const {
    return Find(c, 0);
}

template <typename Char>
std::uint16_t KQStringTemplate<Char>::Find(Char c, std::uint16_t startIndex) const {
    // A start past the end would search outside the text.
    if (startIndex != 0 && !KQVERIFY(startIndex<=Length())) return kNotFound;
    if (c == 0) return Length();  // the terminator
    const std::size_t at = std::basic_string_view<Char>(mString->mData, Length()).find(c, startIndex);
    return at == std::basic_string_view<Char>::npos ? kNotFound : static_cast<std::uint16_t>(at);
}

template <typename Char>
std::uint16_t KQStringTemplate<Char>::Find(const KQStringTemplate& other, std::uint16_t startIndex) const {
    if (startIndex != 0 && !KQVERIFY(startIndex<=Length())) return kNotFound;
    const std::size_t length = Length();
    const std::size_t count = other.Length();
    if (count == 0) return startIndex;  // the empty text is found where the search starts
    if (count > length - startIndex) return kNotFound;
    // Each place that holds the first character (found by the C library's character
    // search) is tried on the last character before the whole text is compared, so
    // that a common first letter costs one read, not a comparison call.
    const Char* const text = mString->mData;
    const Char* const word = other.mString->mData;
    const Char first = word[0];
    const Char last = word[count - 1];
    const Char* at = text + startIndex;
    const Char* const lastStart = text + (length - count);
    while (at <= lastStart) {
        at = std::char_traits<Char>::find(at, static_cast<std::size_t>(lastStart - at) + 1, first);
        if (at == nullptr) return kNotFound;
        if (at[count - 1] == last && std::char_traits<Char>::compare(at + 1, word + 1, count - 1) == 0) {
            return static_cast<std::uint16_t>(at - text);
        }
        ++at;
    }
    return kNotFound;
}

template <typename Char>
std::uint16_t KQStringTemplate<Char>::ReverseFind(Char c) const {
    const Char* found = nullptr;
    const Char* text = mString->mData;
    for (;; ++text) {
        if (*text == c) found = text;
        if (*text == 0) break;
    }
    return found ? static_cast<std::uint16_t>(found - mString->mData) : kNotFound;
}

template <typename Char>
bool KQStringTemplate<Char>::Find(std::uint16_t startIndex, Char c, std::uint16_t& foundIndex) const {
    foundIndex = Find(c, startIndex);
    return foundIndex != kNotFound;
}

template <typename Char>
KQStringTemplate<Char> KQStringTemplate<Char>::SubString(std::uint16_t beginIndex, std::uint16_t endIndex) const {
    std::uint16_t myLength = Length();
    bool ordered = KQVERIFY(endIndex >= beginIndex);
    bool inside = KQVERIFY(beginIndex <= myLength);
    KQStringTemplate result;
    if (!ordered || !inside) return result;  // nothing to take outside the text
    if (endIndex > myLength) endIndex = myLength;
    result.Set(mString->mData + beginIndex, static_cast<unsigned short>(endIndex - beginIndex));
    return result;
}

template <typename Char>
KQStringTemplate<Char> KQStringTemplate<Char>::Mid(std::uint16_t start, std::uint16_t count) const {
    // The end is worked out in 32 bits so that a large count cannot wrap below start.
    std::uint32_t end = static_cast<std::uint32_t>(start) + count;
    return SubString(start, static_cast<std::uint16_t>(end > kUInt16Max ? kUInt16Max : end));
}

template <typename Char>
KQStringTemplate<Char> KQStringTemplate<Char>::Right(std::uint16_t count) const {
    std::uint16_t len = Length();
    if (!KQVERIFY(count<=len)) count = len;  // more than there is: the whole text
    return SubString(static_cast<std::uint16_t>(len - count), len);
}

template <typename Char>
void KQStringTemplate<Char>::Truncate(std::uint16_t length) {
    if (length >= Length()) return;
    MakePrivate();
    mString->mData[length] = 0;
    mString->mLength = length;
}

template <typename Char>
void KQStringTemplate<Char>::Crop(std::uint16_t beginIndex, std::uint16_t endIndex) {
    std::uint16_t length = Length();
    if (beginIndex >= endIndex || beginIndex >= length) return;
    if (endIndex > length) endIndex = length;
    MakePrivate();
    std::uint16_t kept = static_cast<std::uint16_t>(endIndex - beginIndex);
    std::char_traits<Char>::move(mString->mData, mString->mData + beginIndex, kept);
    mString->mData[kept] = 0;
    mString->mLength = kept;
}

template <typename Char>
const Char* KQStringTemplate<Char>::ToUpper() {
    MakePrivate();
    for (Char* text = mString->mData; *text; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<Char>(*text - ('a' - 'A'));
    }
    return mString->mData;
}

template <typename Char>
const Char* KQStringTemplate<Char>::ToLower() {
    MakePrivate();
    for (Char* text = mString->mData; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<Char>(*text + ('a' - 'A'));
    }
    return mString->mData;
}

template <typename Char>
void KQStringTemplate<Char>::Reverse() {
    if (IsEmpty()) return;
    MakePrivate();
    Char* first = mString->mData;
    Char* last = first + Length() - 1;
    for (; first < last; ++first, --last) {
        Char c = *first;
        *first = *last;
        *last = c;
    }
}

template <typename Char>
void KQStringTemplate<Char>::Replace(Char from, Char to) {
    if (from == 0 || !FindChar(mString->mData, from)) return;
    MakePrivate();
    std::uint16_t length = Length();
    Char* text = mString->mData;
    for (std::uint16_t i = 0; i < length; ++i) {
        if (text[i] == from) text[i] = to;
    }
    if (to == 0) mString->mLength = CountTo(text, length);  // the first replaced one ends the text
}

template <typename Char>
KQStringTemplate<Char> KQStringTemplate<Char>::FromInt(std::int32_t value, std::int32_t width) {
    // Printed within the buffer whatever the width asks for.
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return FromPrinted<Char>(text);
}

template <typename Char>
KQStringTemplate<Char> KQStringTemplate<Char>::FromFloat(float value, std::int32_t width, std::int32_t precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, precision, static_cast<double>(value));
    return FromPrinted<Char>(text);
}

template <typename Char>
const Char* KQStringTemplate<Char>::FormatTime(std::uint32_t seconds) {
    Char* buffer = gTimeBuffer<Char>;
    std::uint32_t fields[3] = {(seconds / 3600) % 100, (seconds / 60) % 60, seconds % 60};
    for (int i = 0; i < 3; ++i) {
        buffer[i * 3] = static_cast<Char>('0' + fields[i] / 10);
        buffer[i * 3 + 1] = static_cast<Char>('0' + fields[i] % 10);
    }
    return buffer;
}

template <typename Char>
std::uint32_t KQStringTemplate<Char>::Hash(std::uint32_t tableSize) const {
    if (!KQVERIFY(tableSize > 0)) return 0;
    std::uint32_t sum = 0;
    std::uint32_t length = 0;
    for (const Char* text = mString->mData; *text; ++text, ++length) sum += HashCode(*text);
    return (sum * length) % tableSize;
}

template <typename Char>
std::istream& KQStringTemplate<Char>::ReadBinary(std::istream& in, KQStringTemplate& string) {
    std::uint32_t count = 0;
    KQReadUInt32(in, &count);
    string.TakeValue(Storage::NewEmptyValue());
    if (count == 0) return in;
    // A count beyond the longest string is corrupt data, reported as a file error.
    if (count > kMaxStringLength) {
        in.setstate(std::ios::failbit);
        KQFatalError(kFatalError_File);
        return in;
    }
    Value* value = Storage::NewValue(static_cast<std::uint16_t>(count + 1));
    KQReadData(in, value->mData, count * sizeof(Char));  // a short read raises the file error
    if (in.fail()) {
        Storage::DeleteValue(value);  // the partial text is not kept
        return in;
    }
    value->mData[count] = 0;
    // The stream's characters may hold a zero: the text then ends there.
    value->mLength = CountTo(value->mData, static_cast<std::uint16_t>(count));
    string.TakeValue(value);
    return in;
}

template <typename Char>
std::ostream& KQStringTemplate<Char>::WriteBinary(std::ostream& out, const KQStringTemplate& string) {
    std::uint32_t count = string.Length();
    KQWriteUInt32(out, &count);
    return KQWriteData(out, string.CStr(), count * sizeof(Char));
}

template <typename Char>
std::istream& KQStringTemplate<Char>::ReadWord(std::istream& in) {
    using StreamTraits = std::istream::traits_type;
    std::istream::sentry sentry(in);  // skips leading white space
    Clear();
    if (!sentry) return in;
    std::streambuf* buffer = in.rdbuf();
    // Start with what the stream holds in its buffer and grow by doubling.
    std::streamsize available = buffer->in_avail();
    std::uint32_t capacity = available > 15 ? static_cast<std::uint32_t>(available) : 15;
    if (capacity > kMaxStringLength) capacity = kMaxStringLength;
    Reallocate(static_cast<std::uint16_t>(capacity + 1));

    const std::ctype<char>& ctype = std::use_facet<std::ctype<char>>(in.getloc());
    std::uint32_t length = 0;
    std::ios::iostate state = std::ios::goodbit;
    for (;;) {
        StreamTraits::int_type next = buffer->sgetc();
        if (StreamTraits::eq_int_type(next, StreamTraits::eof())) {
            state |= std::ios::eofbit;
            break;
        }
        char c = StreamTraits::to_char_type(next);
        if (ctype.is(std::ctype_base::space, c)) break;
        if (length == kMaxStringLength) break;  // the rest of the word stays in the stream
        if (length + 1 >= mString->mAllocatedLength) {
            std::uint32_t grown = static_cast<std::uint32_t>(mString->mAllocatedLength) * 2;
            Reserve(static_cast<std::uint16_t>(grown > kUInt16Max ? kUInt16Max : grown));
        }
        Char converted = ConvertChar<Char>(c);
        mString->mData[length] = converted;
        mString->mData[length + 1] = 0;
        // A zero read from the stream ends the text; what follows it is not counted.
        if (converted != 0 && mString->mLength == length) mString->mLength = static_cast<std::uint16_t>(length + 1);
        ++length;
        buffer->sbumpc();
    }
    if (length == 0) state |= std::ios::failbit;
    in.setstate(state);
    return in;
}

template <typename Char>
std::ostream& operator<<(std::ostream& out, const KQStringTemplate<Char>& string) {
    if constexpr (std::is_same_v<Char, char>) {
        return out << string.CStr();
    } else {
        char chunk[128];
        std::size_t used = 0;
        for (const Char* text = string.CStr(); *text; ++text) {
            chunk[used++] = ToNarrow(*text);
            if (used == sizeof chunk) {
                out.write(chunk, static_cast<std::streamsize>(used));
                used = 0;
            }
        }
        return out.write(chunk, static_cast<std::streamsize>(used));
    }
}

template class KQStringTemplate<char>;
template class KQStringTemplate<char16_t>;
template KQString operator+(const KQString&, const char*);
template KQString operator+(const char*, const KQString&);
template KQUnicodeString operator+(const KQUnicodeString&, const char16_t*);
template KQUnicodeString operator+(const char16_t*, const KQUnicodeString&);
template std::ostream& operator<<(std::ostream&, const KQString&);
template std::ostream& operator<<(std::ostream&, const KQUnicodeString&);
