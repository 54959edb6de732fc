// KQStringTable: one numbered table of the interface's texts, its entries addressed by the
// low 20 bits of a string id, with the record it keeps in the string resource file; and the
// formatting of texts with the arguments %0 to %9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"

struct KQStringEntry {
    KQUnicodeString mText;
    std::uint16_t mValue = 0;  // kept with the text in the file; no lookup reads it
};

// The bytes of a string resource, read with every count and length checked against what is
// left: a read that does not fit fails (and every later one), nothing is allocated for it.
class KQStringFileReader {
public:
    KQStringFileReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool ReadU8(std::uint8_t& value);
    bool ReadU16(std::uint16_t& value);
    bool ReadU32(std::uint32_t& value);
    // A u32 count of 16-bit code units, then the units (at most 65534).
    bool ReadWide(KQUnicodeString& text);
    // A u32 count of bytes, then the bytes (at most 65534).
    bool ReadNarrow(KQString& text);
    // Whether count records of at least `each` bytes can still follow.
    bool CanHold(std::uint64_t count, std::uint64_t each) const { return !mFailed && count * each <= Left(); }

    bool Failed() const { return mFailed; }
    std::size_t Left() const { return mSize - mOffset; }
    std::size_t GetOffset() const { return mOffset; }

private:
    bool Take(void* to, std::size_t bytes);

    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
    bool mFailed = false;
    std::vector<char16_t> mScratch;
};

// The writers of the same forms.
void KQWriteWideString(std::ostream& out, const KQUnicodeString& text);
void KQWriteNarrowString(std::ostream& out, const KQString& text);

class KQStringTable {
public:
    KQStringTable() : mName(u"String") {}
    explicit KQStringTable(const KQUnicodeString& name) : mName(name) {}

    // The entry's text, or the miss text "NULL table=<name>, idx=<n>". Only the low 20 bits
    // of the index are used, so a whole string id may be passed.
    KQUnicodeString GetString(std::uint32_t index) const;
    // The text of the id with %0..%9 replaced by the arguments (ten, null for none).
    KQUnicodeString GetFormatted(std::uint32_t id, const char16_t* const arguments[10]) const;
    const KQStringEntry* FindEntry(std::uint32_t index) const {
        return index < mEntries.Size() ? &mEntries[static_cast<std::uint16_t>(index)] : nullptr;
    }
    bool HasEntry(std::uint32_t id) const { return (id & 0xFFFFFu) < mEntries.Size(); }
    // Appends an entry; answers its index, -1 when the table is full.
    std::int32_t AddString(const KQUnicodeString& text, std::uint16_t value = 0);
    const KQUnicodeString& GetName() const { return mName; }
    std::uint16_t GetCount() const { return mEntries.Size(); }
    std::uint8_t GetFlag() const { return mFlag; }
    void SetFlag(std::uint8_t flag) { mFlag = flag; }
    // The tokens of every entry, cut at the tokenizer's default delimiters.
    std::uint32_t CountWords() const;

    // The table record: name, flag byte, u16 entry count, each entry's text and u16 value.
    bool Read(KQStringFileReader& in);
    void Write(std::ostream& out) const;

    // The miss text of an entry that the table named `name` does not hold.
    static KQUnicodeString MissText(const KQUnicodeString& name, std::uint32_t index);

private:
    KQArray16<KQStringEntry> mEntries;
    KQUnicodeString mName;
    std::uint8_t mFlag = 0;
};

// text with %0..%9 replaced by the arguments (a null one adds nothing), %% made one %, a %
// before any other character kept with it, and a % at the very end dropped.
KQUnicodeString KQFormatString(const KQUnicodeString& text, const char16_t* const arguments[10]);
