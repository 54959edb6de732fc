// KQB: the engine's own bitmap file (".kqb") and the image read from or written to it:
// header, optional palette, top-level pixels, extension table, attributes and mip levels.
// Reading checks every count and size against the bytes present; a broken file fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "render/KQColor.h"
#include "render/image/KQPixelFormats.h"
#include "render/image/KQPixelImport.h"

namespace kqimage {
struct KQPixelImage;
}

// Texture attributes stored in a .kqb after the extension table. The engine uses option
// byte 2 (mip levels present), option byte 5 (filters wrap) and the mip level count; every
// other field belongs to the content tools and is carried through read, copy and write.
struct KQBAttributes {
    struct SurfaceType {
        std::string name;
        std::vector<std::uint8_t> records;  // 16 bytes a record
    };

    std::uint8_t mOptions[9] = {0, 0, 1, 0, 0, 1, 0, 0, 0};
    std::uint32_t mWords[4] = {0, 2, 3, 0};
    std::vector<std::string> mStrings;
    std::int32_t mInteger0 = 0;
    float mReal0 = 0.0f;
    std::int32_t mInteger1 = 0;
    float mPair[2] = {0.0f, 0.0f};
    std::int32_t mInteger2 = 0;
    std::uint32_t mMipMapCount = 0;
    std::uint8_t mHasLabel = 0;
    std::string mLabel;
    std::int32_t mIndex = -1;
    std::vector<SurfaceType> mSurfaceTypes;
    std::vector<std::uint8_t> mSurfaceData;

    bool GetMipMapsEnabled() const { return mOptions[2] != 0; }
    void SetMipMapsEnabled(bool enabled) { mOptions[2] = enabled ? 1 : 0; }
    bool GetWrap() const { return mOptions[5] != 0; }
    // Removes the first string equal to text; its former index, or -1 when there is none.
    std::int32_t RemoveString(const std::string& text);

    void Write(std::ostream& out) const;
};

class KQB {
public:
    enum PixelFormat : std::uint32_t {
        kFormatR5G6B5 = 0,
        kFormatA1R5G5B5 = 1,
        kFormatA4R4G4B4 = 2,
        kFormatR8G8B8 = 3,
        kFormatA8R8G8B8 = 4,
        kFormatP4A1R5G5B5 = 5,
        kFormatP8A1R5G5B5 = 6,
        kFormatP4A8R8G8B8 = 7,
        kFormatP8A8R8G8B8 = 8,
        kFormatDXT1 = 9,
        kFormatDXT2 = 10,
        kFormatDXT3 = 11,
        kFormatDXT4 = 12,
        kFormatDXT5 = 13,
        kFormatNone = 14,
    };

    // Largest side a file may give; larger images are refused.
    static constexpr std::uint32_t kMaxSide = 4096;
    // Largest extension table, string list and surface-type count a file may give.
    static constexpr std::uint32_t kMaxExtensionCount = 1024;
    static constexpr std::uint32_t kMaxListCount = 65536;
    static constexpr std::uint32_t kDefaultExtensionCount = 13;

    KQB();

    static std::uint32_t GetCurrentVersion() { return 10; }

    // Reads a whole image from the bytes of a .kqb. False, with "Error reading kqb
    // header.\n" on channel 0 for a bad header, when any block ends early or a count,
    // size or level count is out of bounds.
    bool Read(const std::uint8_t* data, std::size_t size);
    // Reads the rest of the stream (at most 64 MB) and parses it as above.
    bool Read(std::istream& in);
    // Writes version 9 (empty extension table) or 10; false when the stream is bad.
    bool Write(std::ostream& out);
    // Reads or writes the file named by a host path (mName), reporting on channel 0.
    bool Load(const std::string& hostPath);
    bool Save();

    // Derives the pixel format from the channel bits, the palette and the compression.
    void SetFormat(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha);
    // An uncompressed image without palette of the given size and bits, pixels zeroed.
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t red, std::uint32_t green,
                std::uint32_t blue, std::uint32_t alpha);

    std::uint32_t GetPixelDataSize(std::uint32_t width, std::uint32_t height) const;
    std::uint32_t GetPaletteSize() const { return mHasPalette ? mPaletteCount * mPaletteEntrySize : 0; }
    bool IsExtensionTableEmpty() const;
    // The mip-map flag, after computing the level count when the flag is set and the count is 0.
    bool HasMipMaps();
    void ComputeMipMapCount();
    std::uint32_t AllocateMipMaps();
    void FreePixels();

    std::uint32_t GetVersion() const { return mVersion; }
    std::uint32_t GetWidth() const { return mWidth; }
    std::uint32_t GetHeight() const { return mHeight; }
    std::uint32_t GetPixelFormat() const { return mPixelFormat; }
    bool HasPalette() const { return mHasPalette != 0; }
    bool HasColorKey() const { return mHasColorKey != 0; }
    std::uint32_t GetAlphaBits() const { return mAlphaBits; }
    std::int32_t GetCompression() const { return mCompression; }
    std::int32_t GetAuxCode() const { return mAuxCode; }
    void SetAuxCode(std::int32_t code) { mAuxCode = code; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    KQBAttributes& GetAttributes() { return mAttributes; }
    const KQBAttributes& GetAttributes() const { return mAttributes; }
    std::uint8_t* GetPixels() { return mPixels.data(); }
    const std::uint8_t* GetPixels() const { return mPixels.data(); }
    const std::uint8_t* GetPalette() const { return mPalette.data(); }
    std::uint32_t GetMipMapCount() const { return mAttributes.mMipMapCount; }
    std::uint32_t GetStoredMipLevels() const { return static_cast<std::uint32_t>(mMipMapPixels.size()); }
    std::uint32_t GetMipMapWidth(std::uint32_t level) const { return mWidth >> (level + 1); }
    std::uint32_t GetMipMapHeight(std::uint32_t level) const { return mHeight >> (level + 1); }
    std::uint8_t* GetMipMapPixels(std::uint32_t level) { return mMipMapPixels[level].data(); }
    const std::uint8_t* GetMipMapPixels(std::uint32_t level) const { return mMipMapPixels[level].data(); }
    std::vector<std::uint32_t>& GetExtensionTable() { return mExtensionTable; }

    // The name after its last '/' and before its last '.' (a '.' in the directory part is ignored).
    void GetBaseName(std::string& out) const;

    // Pixel work of the content tools (the game's loading path uses none of it); the
    // conversions themselves live in render/image. Compressed images are refused.

    // Palette entries (an index outside the palette reads transparent black, writes nothing).
    kqimage::RGBA8 GetPaletteColor(std::uint32_t index) const;
    void SetPaletteColor(std::uint32_t index, kqimage::RGBA8 color);
    std::uint32_t FindNearestPaletteIndex(kqimage::RGBA8 color) const;
    // Marks the image palettised with the colour-key flag and value and the depth (4 or 8).
    void SetPaletteInfo(bool colorKey, std::uint8_t colorKeyValue, std::uint32_t depth);
    // Single pixels in the image's format; false for formats they cannot code.
    bool ColorToPixel(kqimage::RGBA8 color, std::uint8_t* pixel) const;
    bool PixelToColor(const std::uint8_t* pixel, kqimage::RGBA8& color, bool highNibble) const;
    bool GetPixel(std::uint32_t x, std::uint32_t y, kqimage::RGBA8& color) const;

    // Each Create replaces the pixels by the converted source (width x height pixels; stride 3
    // or 4 bytes a source pixel), clears the colour key and rebuilds the mip levels filtered.
    // False, the image unchanged, for a side of 0 or above kMaxSide or an unknown stride.
    // Palettes: count RGB entries; the entries from count to 256 are opaque white.
    bool CreateP8A1R5G5B5(const std::uint8_t* indices, const std::uint8_t* palette, std::uint32_t stride,
                          std::uint32_t count, std::uint32_t width, std::uint32_t height);
    bool CreateP8A8R8G8B8(const std::uint8_t* indices, const std::uint8_t* palette, std::uint32_t stride,
                          std::uint32_t count, std::uint32_t width, std::uint32_t height);
    bool CreateR5G6B5FromBGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                             std::uint32_t height);
    bool CreateR5G6B5(const std::uint16_t* pixels, std::uint32_t width, std::uint32_t height);
    bool CreateA1R5G5B5FromABGR(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
    bool CreateA4R4G4B4FromABGR(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
    bool CreateR8G8B8FromXBGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                              std::uint32_t height);
    bool CreateR8G8B8FromBGRX(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                              std::uint32_t height);
    bool CreateA8R8G8B8FromABGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                                std::uint32_t height);
    // One colour per pixel, or one colour for all, in a direct format (0-4). The pixel buffer
    // is kept when the size fits; the levels are kept when size and format stay, else rebuilt.
    bool CreateFromColors(const KQColor* colors, std::uint32_t width, std::uint32_t height, std::uint32_t format);
    bool Fill(const KQColor& color, std::uint32_t width, std::uint32_t height, std::uint32_t format);
    // From a tool's image reader: format 0-4 from BGR/XBGR/ABGR pixels, or format 0 or 3 from
    // a decoded picture. False when the buffers are shorter than their sizes say.
    bool CreateFromPixelBuffer(const kqimage::KQPixelBuffer& buffer, std::uint32_t format);
    bool CreateFromPalettedImage(const kqimage::KQPalettedImage& image, std::uint32_t format);

    // To A8R8G8B8 (with alpha) or R8G8B8; the palette goes.
    bool ConvertToTrueColor();
    // Adds round(amount x 255) to red, green and blue of level 0 (top) or stored level - 1.
    void Brighten(float amount, std::uint32_t level);
    void DumpPixels() const;

    // Mip levels and resampling (see render/image/KQPixelImage.h). The destinations take
    // this image's header, the new size and pixels, the palette and rebuilt levels.
    void GenerateMipMaps(bool filter);
    bool Reduce(std::uint32_t count, bool filter);
    bool SuperSample(KQB& dest, std::uint32_t width, std::uint32_t height) const;
    // A colour-key request is not supported (it asserts and is ignored).
    bool SubSample(KQB& dest, std::uint32_t width, std::uint32_t height, bool colorKey) const;
    bool MakeSquarePowerOfTwo(KQB& dest) const;
    bool ResizeToPowerOfTwo(KQB& dest, bool square, bool powerOfTwo) const;
    void FadeMipMapsToGrey();

private:
    // Moves (Take) or copies (Copy, without levels) the buffers into the plain form the
    // conversions work on, and back (Put: format, size, buffers and level count).
    kqimage::KQPixelImage HeaderImage() const;
    kqimage::KQPixelImage TakePixelImage();
    kqimage::KQPixelImage CopyPixelImage() const;
    void PutPixelImage(kqimage::KQPixelImage&& image);
    void CopyHeader(const KQB& source);
    // Palettised flag and format bits for a format code.
    void SetFormatCode(std::uint32_t format);
    bool Recreate(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::vector<std::uint8_t> pixels,
                  std::vector<std::uint8_t> palette);
    bool Colorize(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::vector<std::uint8_t> pixels);

    bool ReadHeader(class KQBReader& reader);
    bool ReadAttributes(class KQBReader& reader, std::uint32_t version);

    std::uint32_t mVersion = 1;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint8_t mHasPalette = 0;
    std::uint8_t mHasColorKey = 0;
    std::uint8_t mColorKey = 0;
    std::uint32_t mPaletteDepth = 0;
    std::uint32_t mPaletteCount = 0;
    std::uint32_t mRedBits = 0;
    std::uint32_t mGreenBits = 0;
    std::uint32_t mBlueBits = 0;
    std::uint32_t mAlphaBits = 0;
    std::uint32_t mBytesPerPixel = 2;
    std::uint32_t mPaletteEntrySize = 2;
    std::uint32_t mPixelFormat = kFormatNone;
    std::int32_t mAuxCode = -1;
    std::int32_t mCompression = -1;
    std::vector<std::uint32_t> mExtensionTable;
    KQBAttributes mAttributes;
    std::vector<std::uint8_t> mPalette;
    std::vector<std::uint8_t> mPixels;
    std::vector<std::vector<std::uint8_t>> mMipMapPixels;
    std::string mName;
};

// True for a non-zero n with a single bit set.
constexpr bool KQIsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }
