/*
 * Reads, writes, looks up and formats the interface's texts. KQStringTable::Read takes its record
 * through a KQStringFileReader, whose failure flag stays set, so one bad length ends the whole
 * read. GetString answers an entry's text or a visible miss text, and GetFormatted passes that
 * result through KQFormatString. The write functions put out the same fields in the same order, so
 * reading and writing must change together.
 */
#include "ui/strings/KQStringTable.h"

#include <cstring>
#include <string>

#include "core/streams/KQStreamIO.h"
#include "ui/component/KQUIArrays.h"
#include "ui/strings/KQStringTokenizer.h"

namespace {
constexpr std::uint32_t kMaxTextLength = 65534;
}  // namespace

bool KQStringFileReader::Take(void* to, std::size_t bytes) {
    // The bytes are copied as they stand, so numbers come out in the machine's own byte order. A
    // failed read moves nothing and leaves the offset where it was.
    if (mFailed || bytes > Left()) {
        mFailed = true;
        return false;
    }
    std::memcpy(to, mData + mOffset, bytes);
    mOffset += bytes;
    return true;
}

bool KQStringFileReader::ReadU8(std::uint8_t& value) { return Take(&value, 1); }
bool KQStringFileReader::ReadU16(std::uint16_t& value) { return Take(&value, 2); }
bool KQStringFileReader::ReadU32(std::uint32_t& value) { return Take(&value, 4); }

bool KQStringFileReader::ReadWide(KQUnicodeString& text) {
    std::uint32_t count = 0;
    if (!ReadU32(count)) return false;
    // The limit also keeps the count within the 16-bit length that Set takes below.
    if (count > kMaxTextLength || !CanHold(count, 2)) {
        mFailed = true;
        return false;
    }
    if (count == 0) {
        text.Clear();
        return true;
    }
    // The units go through the scratch buffer because the offset can be odd, for example after a
    // table's flag byte, and 16-bit units need an aligned address. The buffer is kept from one
    // text to the next.
    mScratch.resize(count);
    Take(mScratch.data(), count * std::size_t{2});
    text.Set(mScratch.data(), static_cast<unsigned short>(count));
    return true;
}

bool KQStringFileReader::ReadNarrow(KQString& text) {
    std::uint32_t count = 0;
    if (!ReadU32(count)) return false;
    if (count > kMaxTextLength || !CanHold(count, 1)) {
        mFailed = true;
        return false;
    }
    // Single bytes need no alignment, so the text is set straight from the data. This goes around
    // Take, so the offset is moved by hand; CanHold has already checked the range.
    text.Set(reinterpret_cast<const char*>(mData + mOffset), static_cast<unsigned short>(count));
    mOffset += count;
    return true;
}

void KQWriteWideString(std::ostream& out, const KQUnicodeString& text) {
    const std::uint32_t count = text.Length();
    KQWriteUInt32(out, &count);
    KQWriteData(out, text.CStr(), count * std::size_t{2});
}

void KQWriteNarrowString(std::ostream& out, const KQString& text) {
    const std::uint32_t count = text.Length();
    KQWriteUInt32(out, &count);
    KQWriteData(out, text.CStr(), count);
}

KQUnicodeString KQStringTable::MissText(const KQUnicodeString& name, std::uint32_t index) {
    KQUnicodeString text(u"NULL table=");
    text += name;
    text += u", idx=";
    text += KQUnicodeString::FromInt(static_cast<std::int32_t>(index));
    return text;
}

KQUnicodeString KQStringTable::GetString(std::uint32_t index) const {
    // The id 0x300005 gives entry 5. The narrowing cast comes after the size test, since the
    // masked value can still be larger than 16 bits.
    const std::uint32_t entry = index & 0xFFFFFu;
    if (entry < mEntries.Size()) return mEntries[static_cast<std::uint16_t>(entry)].mText;
    return MissText(mName, entry);
}

KQUnicodeString KQStringTable::GetFormatted(std::uint32_t id, const char16_t* const arguments[10]) const {
    // A miss text is formatted too, so a % in the table's name is treated like one in an entry.
    return KQFormatString(GetString(id), arguments);
}

std::int32_t KQStringTable::AddString(const KQUnicodeString& text, std::uint16_t value) {
    return KQAppend(mEntries, KQStringEntry{text, value});
}

std::uint32_t KQStringTable::CountWords() const {
    std::uint32_t words = 0;
    for (const KQStringEntry& entry : mEntries) words += KQStringTokenizer(entry.mText).CountTokens();
    return words;
}

bool KQStringTable::Read(KQStringFileReader& in) {
    std::uint16_t count = 0;
    if (!in.ReadWide(mName) || !in.ReadU8(mFlag) || !in.ReadU16(count)) return false;
    // Each entry holds at least its length and its value.
    if (!in.CanHold(count, 6)) return false;
    if (count == 0) return true;
    if (!mEntries.SetCapacity(count) || !mEntries.SetSize(count)) return false;
    // The entries already exist at full count here, so after a false return some may still be
    // empty.
    for (KQStringEntry& entry : mEntries)
        if (!in.ReadWide(entry.mText) || !in.ReadU16(entry.mValue)) return false;
    return true;
}

void KQStringTable::Write(std::ostream& out) const {
    KQWriteWideString(out, mName);
    KQWriteByte(out, &mFlag);
    const std::uint16_t count = mEntries.Size();
    KQWriteUInt16(out, &count);
    for (const KQStringEntry& entry : mEntries) {
        KQWriteWideString(out, entry.mText);
        KQWriteUInt16(out, &entry.mValue);
    }
}

KQUnicodeString KQFormatString(const KQUnicodeString& text, const char16_t* const arguments[10]) {
    // Formatted into a buffer on the stack while it fits, so the result is the one allocation.
    constexpr std::size_t kInline = 512;
    char16_t inlineBuffer[kInline];
    std::u16string spill;
    std::size_t length = 0;
    // Once the spill holds characters, every later piece goes there, which keeps the order. With
    // 500 units in the buffer, a piece of 20 moves the 500 over and appends the 20.
    const auto put = [&](const char16_t* from, std::size_t count) {
        if (spill.empty() && length + count <= kInline) {
            std::memcpy(inlineBuffer + length, from, count * sizeof(char16_t));
        } else {
            if (spill.empty()) spill.assign(inlineBuffer, length);
            spill.append(from, count);
        }
        length += count;
    };
    const char16_t* chars = text.CStr();
    const std::uint16_t size = text.Length();
    std::uint16_t run = 0;  // start of the characters copied as they are
    // Plain characters are copied in runs between the % signs. "Hit %0!" with the argument "5"
    // puts "Hit ", then "5", moves run to 6 and leaves "!" for the put after the loop.
    for (std::uint16_t i = 0; i < size; ++i) {
        if (chars[i] != u'%') continue;
        put(chars + run, i - run);
        if (i + 1 >= size) {
            run = size;  // a % at the end is dropped
            break;
        }
        const char16_t next = chars[i + 1];
        if (next == u'%') {
            put(chars + i, 1);
        } else if (next >= u'0' && next <= u'9') {
            // The argument's own characters are not scanned, so a %1 inside it stays as it is.
            if (const char16_t* argument = arguments ? arguments[next - u'0'] : nullptr)
                put(argument, std::char_traits<char16_t>::length(argument));
        } else {
            put(chars + i, 2);
        }
        // Steps over the character after the %, so "%%0" comes out as "%0" and not as an argument.
        ++i;
        run = static_cast<std::uint16_t>(i + 1);
    }
    if (run < size) put(chars + run, size - run);
    // The cut must come before the cast to a 16-bit length, which would otherwise wrap.
    if (length > kMaxTextLength) length = kMaxTextLength;
    if (length == 0) return KQUnicodeString();
    return KQUnicodeString(spill.empty() ? inlineBuffer : spill.data(), static_cast<unsigned short>(length));
}
