// KQUITextureTable: the one table of the interface's textures, read from the UI resource
// file: names (lower-cased) with their sizes in texels, which components name by index.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"

struct KQUITexture {
    KQString mName;
    std::uint16_t mWidth = 0;
    std::uint16_t mHeight = 0;
};

class KQUITextureTable {
public:
    static KQUITextureTable& Get();

    // The first entry of exactly that name, or -1.
    std::int32_t Find(const KQString& name) const;
    // Find, appending the entry when it is missing; -1 when the table is full.
    std::int32_t FindOrAdd(const KQString& name, std::uint16_t width, std::uint16_t height);
    // The entry (null outside the table).
    const KQUITexture* GetEntry(std::int32_t index) const {
        return index >= 0 && index < mEntries.Size() ? &mEntries[static_cast<std::uint16_t>(index)] : nullptr;
    }
    std::uint16_t GetCount() const { return mEntries.Size(); }
    void Clear() { mEntries.SetCapacity(0); }

    // A u16 count, then each entry: name (u32 length and 8-bit characters, lower-cased when
    // read), u16 width, u16 height. Entries the stream cannot hold are a file error; false.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

private:
    KQArray16<KQUITexture> mEntries;
};
