/*
 * Reads, builds and writes KQB pictures: a header, an optional palette, the pixels, an optional
 * extension table, attributes and the smaller mip levels, in that order. Loading collects the file
 * in memory and parses it through KQBReader, whose failure is sticky, so a run of reads can be
 * checked once at its end. The header must come first, since SetFormat and GetPixelDataSize derive
 * from it how many bytes the later blocks have. Read accepts older versions by skipping the fields
 * they lack, while Write puts out version 9 or 10 only. A change to the field order on one side
 * needs the same change on the other.
 */
#include "render/bitmap/KQB.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

namespace {

// 64 MiB, the point at which reading from a stream stops.
constexpr std::size_t kMaxStreamBytes = 64u << 20;

// These helpers write a value's bytes as they lie in memory, and KQBReader::Value copies them back
// the same way, so the file is little-endian on a little-endian machine.
void WriteU32(std::ostream& out, std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); }
void WriteI32(std::ostream& out, std::int32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); }
void WriteF32(std::ostream& out, float value) { out.write(reinterpret_cast<const char*>(&value), 4); }
void WriteU8(std::ostream& out, std::uint8_t value) { out.put(static_cast<char>(value)); }
void WriteBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// A 32-bit length followed by the characters without a terminator, the form KQBReader::String
// expects.
void WriteString(std::ostream& out, const std::string& text) {
    WriteU32(out, static_cast<std::uint32_t>(text.size()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// Bounded little-endian reads over the bytes of a file: every read checks the bytes left
// and a short read marks the reader failed for good.
class KQBReader {
public:
    // The reader keeps only the pointer, so the bytes must outlive it.
    KQBReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool Ok() const { return mOk; }
    std::size_t Left() const { return mSize - mPos; }
    bool AtEnd() const { return mPos >= mSize; }
    void Fail() { mOk = false; }

    bool Bytes(void* out, std::size_t count) {
        // Compared with the bytes left rather than by adding to mPos, so a huge count cannot wrap
        // round and pass. mPos never goes beyond mSize, which keeps Left from underflowing.
        if (!mOk || count > Left()) {
            mOk = false;
            return false;
        }
        // A count of zero may come with a null pointer, which memcpy does not allow even for no
        // bytes.
        if (count) std::memcpy(out, mData + mPos, count);
        mPos += count;
        return true;
    }
    template <typename T>
    bool Value(T& out) {
        // Read into a local first, so a failed read leaves the caller's variable as it was.
        // ReadAttributes relies on this for fields it does not check one by one.
        T value{};
        if (!Bytes(&value, sizeof(T))) return false;
        out = value;
        return true;
    }
    bool Block(std::vector<std::uint8_t>& out, std::size_t count) {
        if (!mOk || count > Left()) {
            mOk = false;
            return false;
        }
        // The size has been checked against the bytes left, so a damaged length cannot cause an
        // allocation larger than the file itself.
        out.assign(mData + mPos, mData + mPos + count);
        mPos += count;
        return true;
    }
    bool String(std::string& out) {
        std::uint32_t length = 0;
        if (!Value(length)) return false;
        if (length > Left()) {
            mOk = false;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(mData + mPos), length);
        mPos += length;
        return true;
    }
    // A count of items at least minBytes each: never more than the bytes left allow.
    bool Count(std::uint32_t& out, std::uint32_t maximum, std::size_t minBytes) {
        if (!Value(out)) return false;
        // The product is formed in 64 bits so that it cannot wrap. With 100 bytes left and 16
        // bytes an item, a count of 6 (96 bytes) passes and 7 (112 bytes) fails. This runs before
        // callers size their lists by the count.
        if (out > maximum || static_cast<std::uint64_t>(out) * minBytes > Left()) {
            mOk = false;
            return false;
        }
        return true;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    bool mOk = true;
};

// Removes the first match only and returns the index it had, or -1 when there is none. Later
// strings move down by one, so indices kept elsewhere have to be adjusted.
std::int32_t KQBAttributes::RemoveString(const std::string& text) {
    auto found = std::find(mStrings.begin(), mStrings.end(), text);
    if (found == mStrings.end()) return -1;
    const auto index = static_cast<std::int32_t>(found - mStrings.begin());
    mStrings.erase(found);
    return index;
}

void KQBAttributes::Write(std::ostream& out) const {
    WriteU32(out, static_cast<std::uint32_t>(mSurfaceTypes.size()));
    // The shared data block and its size are written only when there is at least one type;
    // ReadAttributes looks for them under the same condition.
    if (!mSurfaceTypes.empty()) {
        WriteU32(out, static_cast<std::uint32_t>(mSurfaceData.size()));
        WriteBytes(out, mSurfaceData);
        for (const SurfaceType& type : mSurfaceTypes) {
            WriteString(out, type.name);
            // Records are 16 bytes each and the count is in whole records: 40 bytes are written as
            // 2 records, and the last 8 bytes are left out.
            WriteU32(out, static_cast<std::uint32_t>(type.records.size() / 16));
            out.write(reinterpret_cast<const char*>(type.records.data()),
                      static_cast<std::streamsize>(type.records.size() / 16 * 16));
        }
    }
    // The first eight options come before the words and the ninth after them, the order in which
    // ReadAttributes takes them.
    for (int i = 0; i < 8; ++i) WriteU8(out, mOptions[i]);
    for (std::uint32_t word : mWords) WriteU32(out, word);
    WriteU8(out, mOptions[8]);
    WriteI32(out, mInteger1);
    WriteF32(out, mPair[0]);
    WriteF32(out, mPair[1]);
    WriteI32(out, mInteger0);
    WriteF32(out, mReal0);
    WriteU32(out, static_cast<std::uint32_t>(mStrings.size()));
    for (const std::string& text : mStrings) WriteString(out, text);
    WriteU32(out, mMipMapCount);
    WriteI32(out, mInteger2);
    // The flag tells the reader whether a label follows, so the label is written only when it is
    // set.
    WriteU8(out, mHasLabel);
    if (mHasLabel) WriteString(out, mLabel);
    WriteI32(out, mIndex);
}

KQB::KQB() : mExtensionTable(kDefaultExtensionCount, 0) {}

// Derives pixel format and sizes from the channel bits, but mHasPalette and mCompression are
// looked at first and have to be set before the call. With a palette the bits describe its
// entries; with compression they are stored but do not choose the format.
void KQB::SetFormat(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha) {
    mRedBits = red;
    mGreenBits = green;
    mBlueBits = blue;
    mAlphaBits = alpha;
    auto bits = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
        return red == r && green == g && blue == b && alpha == a;
    };
    if (mHasPalette) {
        // One byte even for 4-bit indices; GetPixelDataSize does the halving for depth 4.
        mBytesPerPixel = 1;
        // Depth 8 gives 256 entries and depth 4 gives 16. Shifting a 32-bit value by 32 or more is
        // undefined, hence the guard.
        mPaletteCount = mPaletteDepth < 32 ? 1u << mPaletteDepth : 0;
        if (bits(5, 5, 5, 1)) {
            mPixelFormat = mPaletteDepth == 8 ? kFormatP8A1R5G5B5 : kFormatP4A1R5G5B5;
            mPaletteEntrySize = 2;
        } else if (bits(8, 8, 8, 8)) {
            mPixelFormat = mPaletteDepth == 8 ? kFormatP8A8R8G8B8 : kFormatP4A8R8G8B8;
            mPaletteEntrySize = 4;
        } else {
            KQASSERT(false);
        }
        return;
    }
    // -1 means uncompressed; 0 to 4 are added to kFormatDXT1, so those five format values must
    // stay consecutive.
    if (mCompression != -1) {
        if (mCompression >= 0 && mCompression <= 4) {
            mBytesPerPixel = 2;
            mPixelFormat = kFormatDXT1 + static_cast<std::uint32_t>(mCompression);
        } else {
            KQASSERT(false);
        }
    } else if (bits(5, 6, 5, 0)) {
        mPixelFormat = kFormatR5G6B5;
        mBytesPerPixel = 2;
    } else if (bits(5, 5, 5, 1)) {
        mPixelFormat = kFormatA1R5G5B5;
        mBytesPerPixel = 2;
    } else if (bits(4, 4, 4, 4)) {
        mPixelFormat = kFormatA4R4G4B4;
        mBytesPerPixel = 2;
    } else if (bits(8, 8, 8, 0)) {
        mPixelFormat = kFormatR8G8B8;
        mBytesPerPixel = 3;
    } else if (bits(8, 8, 8, 8)) {
        mPixelFormat = kFormatA8R8G8B8;
        mBytesPerPixel = 4;
    } else {
        KQASSERT(false);
    }
    // Without a palette the entry size simply follows the pixel size.
    mPaletteEntrySize = mBytesPerPixel;
}

bool KQB::Create(std::uint32_t width, std::uint32_t height, std::uint32_t red, std::uint32_t green,
                 std::uint32_t blue, std::uint32_t alpha) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    FreePixels();
    mWidth = width;
    mHeight = height;
    // Palette and compression left from an earlier picture would steer SetFormat away from the
    // channel bits, so both are reset first.
    mHasPalette = 0;
    mCompression = -1;
    // SetFormat leaves the format alone when it does not know the bits, so kFormatNone still
    // standing afterwards means failure. The old pixels are already gone by then.
    mPixelFormat = kFormatNone;
    SetFormat(red, green, blue, alpha);
    if (mPixelFormat == kFormatNone) return false;
    mPixels.assign(GetPixelDataSize(width, height), 0);
    return true;
}

std::uint32_t KQB::GetPixelDataSize(std::uint32_t width, std::uint32_t height) const {
    // Sides are at most kMaxSide and bytes per pixel at most 4, so the product fits 32 bits;
    // it is formed in 64 bits and clamped all the same.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    std::uint64_t size;
    // For 256 x 256 pixels: 32768 bytes with 4-bit indices or compression 0, 65536 with 8-bit
    // indices or compression 1 to 4, and 262144 uncompressed at 4 bytes a pixel.
    if (mCompression == -1) {
        if (mHasPalette) {
            const std::uint32_t perByte = (mPaletteDepth == 4) ? 2 : 1;
            size = pixels / perByte;
        } else {
            size = pixels * mBytesPerPixel;
        }
    } else if (mCompression == 0) {
        size = pixels / 2;
    } else {
        size = pixels;
    }
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

bool KQB::IsExtensionTableEmpty() const {
    return std::all_of(mExtensionTable.begin(), mExtensionTable.end(), [](std::uint32_t word) { return word == 0; });
}

// Counts the levels below the full image, halving while both sides are above 8. 256 x 128 goes
// through 128 x 64, 64 x 32 and 32 x 16 to 16 x 8, which gives 4. A side that is no power of two,
// or a side of 8 or less, gives 0 and switches mip maps off.
void KQB::ComputeMipMapCount() {
    std::uint32_t count = 0;
    if (KQIsPowerOfTwo(mWidth) && KQIsPowerOfTwo(mHeight)) {
        std::uint32_t width = mWidth;
        std::uint32_t height = mHeight;
        while (width > 8 && height > 8) {
            width >>= 1;
            height >>= 1;
            ++count;
        }
    }
    mAttributes.SetMipMapsEnabled(count != 0);
    mAttributes.mMipMapCount = count;
}

bool KQB::HasMipMaps() {
    // Enabled with a count of 0 means the count is still to be worked out. That may switch the
    // flag off, so it is read again for the result.
    if (mAttributes.GetMipMapsEnabled() && mAttributes.mMipMapCount == 0) ComputeMipMapCount();
    return mAttributes.GetMipMapsEnabled();
}

std::uint32_t KQB::AllocateMipMaps() {
    KQASSERT(mMipMapPixels.empty());
    mMipMapPixels.clear();
    if (!HasMipMaps()) return 0;
    std::uint32_t size = GetPixelDataSize(mWidth, mHeight);
    mMipMapPixels.resize(mAttributes.mMipMapCount);
    for (auto& level : mMipMapPixels) {
        // Each level has half the width and height, so a quarter of the bytes. 64 x 64 at 4 bytes
        // a pixel has 16384 bytes, and its three levels get 4096, 1024 and 256.
        size /= 4;
        level.assign(size, 0);
    }
    return mAttributes.mMipMapCount;
}

// Drops the palette, the pixels and all mip levels; size, format and attributes stay.
void KQB::FreePixels() {
    mPalette.clear();
    mPixels.clear();
    mMipMapPixels.clear();
}

bool KQB::ReadHeader(KQBReader& reader) {
    if (reader.AtEnd()) return false;
    std::uint32_t version = 0;
    // Files newer than this code knows are refused, as their layout cannot be told.
    if (!reader.Value(version) || version > GetCurrentVersion()) return false;
    mVersion = version;
    if (!reader.Value(mWidth) || !reader.Value(mHeight)) return false;
    // A picture has at least one pixel: nothing downstream has a use for a 0 x 0 one.
    if (mWidth == 0 || mHeight == 0 || mWidth > kMaxSide || mHeight > kMaxSide) return false;
    if (version == 0) {
        std::uint32_t hasPalette = 0;
        if (!reader.Value(hasPalette)) return false;
        KQASSERT(!hasPalette);
    } else if (version >= 7) {
        if (!reader.Value(mHasPalette) || !reader.Value(mPaletteDepth) || !reader.Value(mHasColorKey) ||
            !reader.Value(mColorKey)) {
            return false;
        }
        // Only 4- and 8-bit indices exist; any other depth would make every size wrong.
        if (mHasPalette && mPaletteDepth != 4 && mPaletteDepth != 8) return false;
    }
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    if (!reader.Value(red) || !reader.Value(green) || !reader.Value(blue) || !reader.Value(alpha)) return false;
    // Before version 9 the file has neither field, so both members keep the values they had.
    if (version >= 9) {
        if (!reader.Value(mAuxCode) || !reader.Value(mCompression)) return false;
        if (mCompression < -1 || mCompression > 4) return false;
    }
    // Comes last because it depends on the palette fields and the compression read above.
    SetFormat(red, green, blue, alpha);
    return true;
}

bool KQB::ReadAttributes(KQBReader& reader, std::uint32_t version) {
    KQBAttributes& a = mAttributes;
    if (version >= 6) {
        std::uint32_t typeCount = 0;
        // A type takes at least 8 bytes: the length of its name and its record count, 4 bytes
        // each.
        if (!reader.Count(typeCount, kMaxListCount, 8)) return false;
        a.mSurfaceTypes.clear();
        a.mSurfaceData.clear();
        if (typeCount != 0) {
            std::uint32_t dataSize = 0;
            if (!reader.Count(dataSize, 0xFFFFFFFFu, 1) || !reader.Block(a.mSurfaceData, dataSize)) return false;
            a.mSurfaceTypes.resize(typeCount);
            for (auto& type : a.mSurfaceTypes) {
                std::uint32_t records = 0;
                if (!reader.String(type.name) || !reader.Count(records, 0xFFFFFFFFu, 16) ||
                    !reader.Block(type.records, static_cast<std::size_t>(records) * 16)) {
                    return false;
                }
            }
        }
    }
    if (!reader.Value(a.mOptions[0])) return false;
    // Results are not checked from here on: after one failed read all later ones fail too, and the
    // Ok call at the end reports it. Counts and strings that drive a loop are still checked at
    // once.
    for (int i = 1; i <= 4; ++i) reader.Value(a.mOptions[i]);
    if (version >= 4) {
        reader.Value(a.mOptions[5]);
        reader.Value(a.mOptions[6]);
    }
    if (version >= 8) reader.Value(a.mOptions[7]);
    reader.Value(a.mWords[0]);
    if (version >= 5) {
        reader.Value(a.mWords[1]);
        reader.Value(a.mWords[2]);
    }
    reader.Value(a.mWords[3]);
    reader.Value(a.mOptions[8]);
    reader.Value(a.mInteger1);
    reader.Value(a.mPair[0]);
    reader.Value(a.mPair[1]);
    reader.Value(a.mInteger0);
    reader.Value(a.mReal0);
    std::uint32_t stringCount = 0;
    // Even an empty string takes the 4 bytes of its length.
    if (!reader.Count(stringCount, kMaxListCount, 4)) return false;
    a.mStrings.assign(stringCount, std::string());
    for (auto& text : a.mStrings) {
        if (!reader.String(text)) return false;
    }
    reader.Value(a.mMipMapCount);
    reader.Value(a.mInteger2);
    if (version >= 3) {
        reader.Value(a.mHasLabel);
        if (a.mHasLabel) reader.String(a.mLabel);
        reader.Value(a.mIndex);
    }
    return reader.Ok();
}

// Parses a whole file held in memory. The fields are filled as they are read, so after a false
// return the object may hold part of the new picture and should not be used as one.
bool KQB::Read(const std::uint8_t* data, std::size_t size) {
    KQBReader reader(data, size);
    if (!ReadHeader(reader)) {
        KQWriteChannel0("Error reading kqb header.\n");
        return false;
    }
    // The header read only sets sizes and format, so the old blocks can go once it has succeeded.
    FreePixels();
    if (mHasPalette && !reader.Block(mPalette, GetPaletteSize())) return false;
    if (!reader.Block(mPixels, GetPixelDataSize(mWidth, mHeight))) return false;
    if (mVersion >= 10) {
        std::uint32_t count = 0;
        if (!reader.Count(count, kMaxExtensionCount, 4)) return false;
        // The table grows but never shrinks. It is cleared before the read, so entries beyond a
        // shorter table in the file are 0.
        if (count > mExtensionTable.size()) mExtensionTable.resize(count);
        std::fill(mExtensionTable.begin(), mExtensionTable.end(), 0u);
        if (!reader.Bytes(mExtensionTable.data(), static_cast<std::size_t>(count) * 4)) return false;
    }
    if (mVersion >= 2 && !ReadAttributes(reader, mVersion)) return false;
    if (HasMipMaps()) {
        // A level count the image's size cannot hold is a broken file, not a request.
        const std::uint32_t smaller = std::min(mWidth, mHeight);
        // The number of times the smaller side can be halved before it reaches 1: for 256 x 64,
        // bit_width(64) is 7, so up to 6 levels pass.
        const std::uint32_t maxLevels = smaller ? static_cast<std::uint32_t>(std::bit_width(smaller)) - 1 : 0;
        if (mAttributes.mMipMapCount > maxLevels) return false;
    }
    std::uint32_t levelSize = GetPixelDataSize(mWidth, mHeight);
    if (HasMipMaps()) {
        mMipMapPixels.resize(mAttributes.mMipMapCount);
        for (auto& level : mMipMapPixels) {
            // The same quartering as in AllocateMipMaps, so levels allocated there and written out
            // are read back at the same sizes.
            levelSize /= 4;
            if (!reader.Block(level, levelSize)) return false;
        }
    }
    return reader.Ok();
}

bool KQB::Read(std::istream& in) {
    std::vector<std::uint8_t> bytes;
    char buffer[16384];
    while (in && bytes.size() < kMaxStreamBytes) {
        in.read(buffer, sizeof buffer);
        // gcount is used because the last read is usually short; that read also sets the fail
        // state that ends the loop.
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    // Reaching the end sets only the eof and fail bits; bad means a real read error.
    if (in.bad()) return false;
    return Read(bytes.data(), bytes.size());
}

bool KQB::Write(std::ostream& out) {
    if (!out.good()) {
        KQASSERT(false);
        return false;
    }
    const bool withTable = !IsExtensionTableEmpty();
    // An all-zero table carries nothing, so it is left out and the file marked version 9, for
    // which Read expects no table.
    WriteU32(out, withTable ? 10u : 9u);
    WriteU32(out, mWidth);
    WriteU32(out, mHeight);
    WriteU8(out, mHasPalette);
    WriteU32(out, mPaletteDepth);
    WriteU8(out, mHasColorKey);
    WriteU8(out, mColorKey);
    WriteU32(out, mRedBits);
    WriteU32(out, mGreenBits);
    WriteU32(out, mBlueBits);
    WriteU32(out, mAlphaBits);
    WriteI32(out, mAuxCode);
    WriteI32(out, mCompression);
    if (mHasPalette) WriteBytes(out, mPalette);
    WriteBytes(out, mPixels);
    if (withTable) {
        WriteU32(out, static_cast<std::uint32_t>(mExtensionTable.size()));
        out.write(reinterpret_cast<const char*>(mExtensionTable.data()),
                  static_cast<std::streamsize>(mExtensionTable.size() * 4));
    }
    mAttributes.Write(out);
    // The levels carry no count of their own: Read takes as many as mMipMapCount in the attributes
    // says, so the two must agree when this is called.
    for (const auto& level : mMipMapPixels) WriteBytes(out, level);
    return !out.bad();
}

bool KQB::Load(const std::string& hostPath) {
    // The name is kept even if loading fails, and Save writes to it later.
    mName = hostPath;
    std::ifstream file(hostPath, std::ios::binary);
    if (!file || !Read(file)) {
        KQWriteChannel0(("Cannot read " + hostPath + "\n").c_str());
        return false;
    }
    return true;
}

bool KQB::Save() {
    KQWriteChannel0(("\t\t\tWriting KQB [" + mName + "]\n").c_str());
    std::ofstream file(mName, std::ios::binary | std::ios::trunc);
    if (!file) {
        KQWriteChannel0(("Unable to write [" + mName + "] - Is it write protected?\n").c_str());
        return false;
    }
    // Flushed here so that an error in writing out the buffered bytes is still reported, instead
    // of being lost when the file closes.
    if (!Write(file) || !file.flush()) {
        KQWriteChannel0(("Cannot write [" + mName + "]\n").c_str());
        return false;
    }
    return true;
}

// Cuts off the directory and the last extension: "maps/wall.v2.kqb" gives "wall.v2". Only a
// forward slash counts as a separator.
void KQB::GetBaseName(std::string& out) const {
    const std::size_t slash = mName.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = mName.rfind('.');
    // A dot before the last slash belongs to a directory: "a.b/wall" gives "wall".
    if (dot == std::string::npos || dot < start) {
        out = mName.substr(start);
    } else {
        out = mName.substr(start, dot - start);
    }
}
