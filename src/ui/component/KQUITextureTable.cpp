/*
 * Keeps the interface's texture names and sizes in one list, where an entry's position is the
 * index that components hold. Read appends the entries in stored order, so indices from a file
 * match only when the table was empty before. Write puts out the same form.
 */
#include "ui/component/KQUITextureTable.h"

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "ui/component/KQUIArrays.h"

KQUITextureTable& KQUITextureTable::Get() {
    static KQUITextureTable table;
    return table;
}

std::int32_t KQUITextureTable::Find(const KQString& name) const {
    for (std::uint16_t i = 0; i < mEntries.Size(); ++i)
        if (mEntries[i].mName == name) return i;
    return -1;
}

std::int32_t KQUITextureTable::FindOrAdd(const KQString& name, std::uint16_t width, std::uint16_t height) {
    const std::int32_t found = Find(name);
    if (found >= 0) return found;
    return KQAppend(mEntries, KQUITexture{name, width, height});
}

bool KQUITextureTable::Read(std::istream& in) {
    std::uint16_t count = 0;
    KQReadUInt16(in, &count);
    // An entry takes at least 4 + 2 + 2 bytes, so a count of 3 needs 24. Where the bytes left are
    // not known, the loop's own stream test ends a short read.
    std::uint64_t left = 0;
    // Each entry holds at least its name's length and its size.
    if (!in || (KQStreamBytesLeft(in, left) && count * std::uint64_t{8} > left)) {
        KQChannelLine(0, "KQUITextureTable::Read - ", count, " textures do not fit the bytes left");
        return false;
    }
    for (std::uint16_t i = 0; i < count && in; ++i) {
        KQUITexture entry;
        KQString::ReadBinary(in, entry.mName);
        entry.mName.ToLower();
        KQReadUInt16(in, &entry.mWidth);
        KQReadUInt16(in, &entry.mHeight);
        // A half-read entry is not added.
        if (in) KQAppend(mEntries, entry);
    }
    return static_cast<bool>(in);
}

void KQUITextureTable::Write(std::ostream& out) const {
    const std::uint16_t count = mEntries.Size();
    KQWriteUInt16(out, &count);
    for (const KQUITexture& entry : mEntries) {
        KQString::WriteBinary(out, entry.mName);
        KQWriteUInt16(out, &entry.mWidth);
        KQWriteUInt16(out, &entry.mHeight);
    }
}
