// The bitmap's pixel work: thin wrappers that hand the image's buffers to the conversions
// of render/image and take the results back.
#include <bit>
#include <utility>

#include "core/debug/KQAssert.h"
#include "render/bitmap/KQB.h"
#include "render/image/KQPixelImage.h"
#include "render/image/KQTrueColor.h"

using kqimage::RGBA8;

namespace {

// Zero and oversized sides are refused before anything is allocated. With both sides at most 4096,
// width x height x 4 is at most 67,108,864, so later size products cannot overflow once this test
// has passed.
bool SideFits(std::uint32_t width, std::uint32_t height) {
    return width != 0 && height != 0 && width <= KQB::kMaxSide && height <= KQB::kMaxSide;
}

bool StrideFits(std::uint32_t stride) { return stride == 3 || stride == 4; }

// Splits the packed colour by shifts, not by memory layout, so byte order does not matter:
// 0x80FF4020 gives FF, 40, 20 and, last, the top byte 80.
RGBA8 Bytes(const KQColor& color) {
    const std::uint32_t argb = color.ToARGB();
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
}

}  // namespace

// Fills in the description only; pixels, palette and levels stay empty for TakePixelImage or
// CopyPixelImage to add. A cleared mip-map flag is passed on as a count of 0, even when
// mMipMapCount still holds a number.
kqimage::KQPixelImage KQB::HeaderImage() const {
    kqimage::KQPixelImage image;
    image.name = mName;
    image.format = mPixelFormat;
    image.width = mWidth;
    image.height = mHeight;
    image.alphaBits = mAlphaBits;
    image.colorKey = mHasColorKey != 0;
    image.wrap = mAttributes.GetWrap();
    image.mipCount = mAttributes.GetMipMapsEnabled() ? mAttributes.mMipMapCount : 0;
    return image;
}

// Empties this image: until PutPixelImage runs, the header still gives a size but the buffers hold
// nothing. Callers therefore put the image back on every path, including when the conversion
// reports failure.
kqimage::KQPixelImage KQB::TakePixelImage() {
    // Must come before HeaderImage, which copies the count as it stands.
    HasMipMaps();  // computes a missing level count
    kqimage::KQPixelImage image = HeaderImage();
    // std::exchange leaves a defined empty vector behind and moves the bytes without copying them.
    image.pixels = std::exchange(mPixels, {});
    if (mHasPalette) image.palette = std::exchange(mPalette, {});
    image.mips = std::exchange(mMipMapPixels, {});
    return image;
}

// Being const, this cannot call HasMipMaps, so a count not yet computed goes out as 0. SuperSample
// and SubSample allow for that by generating levels when the result brings none.
kqimage::KQPixelImage KQB::CopyPixelImage() const {
    kqimage::KQPixelImage image = HeaderImage();
    image.pixels = mPixels;
    if (mHasPalette) image.palette = mPalette;
    return image;
}

// Takes over the buffers and brings the header into line with them. Fields the plain form lacks,
// such as mColorKey and the attributes other than the level count, keep their values.
void KQB::PutPixelImage(kqimage::KQPixelImage&& image) {
    // An unchanged format must skip SetFormatCode: that accepts only codes 0 to 8 and resets
    // mCompression, so a compressed image coming back untouched would hit its assert.
    if (image.format != mPixelFormat) SetFormatCode(image.format);
    mWidth = image.width;
    mHeight = image.height;
    mHasColorKey = image.colorKey ? 1 : 0;
    mPixels = std::move(image.pixels);
    // An image without a palette brings an empty vector, so this also drops the old palette after
    // a conversion to direct colour.
    mPalette = std::move(image.palette);
    mMipMapPixels = std::move(image.mips);
    // The count follows the levels that exist, so a written file always holds what it counts.
    if (mAttributes.GetMipMapsEnabled()) mAttributes.mMipMapCount = std::uint32_t(mMipMapPixels.size());
}

// Copies the description but none of the pixel, palette or level buffers. PutPixelImage has to
// follow, since until then the size and format describe the source and not the bytes held here. A
// field added to the header needs a line here too, or resampled images lose it.
void KQB::CopyHeader(const KQB& source) {
    mVersion = source.mVersion;
    mAttributes = source.mAttributes;
    mWidth = source.mWidth;
    mHeight = source.mHeight;
    mHasPalette = source.mHasPalette;
    mHasColorKey = source.mHasColorKey;
    mColorKey = source.mColorKey;
    mPaletteDepth = source.mPaletteDepth;
    mPaletteCount = source.mPaletteCount;
    mRedBits = source.mRedBits;
    mGreenBits = source.mGreenBits;
    mBlueBits = source.mBlueBits;
    mAlphaBits = source.mAlphaBits;
    mPixelFormat = source.mPixelFormat;
    mAuxCode = source.mAuxCode;
    mCompression = source.mCompression;
    mBytesPerPixel = source.mBytesPerPixel;
    mPaletteEntrySize = source.mPaletteEntrySize;
    mName = source.mName;
}

void KQB::SetFormatCode(std::uint32_t format) {
    // Red, green, blue and alpha bits, indexed by format code 0 to 8. For the palettised codes 5
    // to 8 they describe a palette entry, not a pixel, so codes 5 and 6 repeat the row of code 1.
    static const std::uint32_t kBits[][4] = {
        {5, 6, 5, 0}, {5, 5, 5, 1}, {4, 4, 4, 4}, {8, 8, 8, 0}, {8, 8, 8, 8},
        {5, 5, 5, 1}, {5, 5, 5, 1}, {8, 8, 8, 8}, {8, 8, 8, 8},
    };
    // Compressed codes and kFormatNone have no row in the table; returning here leaves the header
    // as it was.
    if (format > kFormatP8A8R8G8B8) {
        KQASSERT(false);
        return;
    }
    // SetFormat works from the compression and the palette flag as well as the bits, so both are
    // set before it is called. With the same bits 5, 5, 5, 1, only the palette flag and depth tell
    // code 6 from code 1.
    mCompression = -1;
    mHasPalette = kqimage::IsPaletteFormat(format) ? 1 : 0;
    if (mHasPalette) mPaletteDepth = kqimage::PaletteDepth(format);
    const std::uint32_t* bits = kBits[format];
    SetFormat(bits[0], bits[1], bits[2], bits[3]);
}

// Shared end of the Create methods for converted sources. The vectors are built before the call,
// so the old buffers are freed only after the source has been read, and a source pointer into this
// very image still works.
bool KQB::Recreate(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::vector<std::uint8_t> pixels,
                   std::vector<std::uint8_t> palette) {
    FreePixels();
    mHasColorKey = 0;
    mColorKey = 0;
    // A default for direct formats; SetFormatCode replaces it when the format has a palette.
    mPaletteDepth = 8;
    SetFormatCode(format);
    mWidth = width;
    mHeight = height;
    mPixels = std::move(pixels);
    mPalette = std::move(palette);
    // Comes last because it works from the size, format, pixels and palette stored above. It does
    // nothing when the mip-map flag is off.
    GenerateMipMaps(true);
    return true;
}

// Palette entries and single pixels.

RGBA8 KQB::GetPaletteColor(std::uint32_t index) const {
    KQASSERT(HasPalette());
    // The entry count comes from the bytes really held, not from mPaletteCount, so the index is
    // checked against the buffer: 512 bytes of 2-byte entries make 256.
    return kqimage::GetPaletteColor({mPalette.data(), mPaletteEntrySize, std::uint32_t(mPalette.size() / mPaletteEntrySize)},
                                    index);
}

// Changes the entry in place. Pixels keep their indices, so each one that uses this entry changes
// colour with it.
void KQB::SetPaletteColor(std::uint32_t index, RGBA8 color) {
    if (!mHasPalette) return;
    kqimage::SetPaletteColor(mPalette.data(), mPaletteEntrySize, std::uint32_t(mPalette.size() / mPaletteEntrySize),
                             index, color);
}

std::uint32_t KQB::FindNearestPaletteIndex(RGBA8 color) const {
    KQASSERT(HasPalette());
    return kqimage::FindNearestPaletteIndex(
        {mPalette.data(), mPaletteEntrySize, std::uint32_t(mPalette.size() / mPaletteEntrySize)}, mPaletteDepth, color);
}

// Sets header fields only: no palette is allocated, and mPixelFormat keeps its old value until
// SetFormat derives it again from the new palette flag.
void KQB::SetPaletteInfo(bool colorKey, std::uint8_t colorKeyValue, std::uint32_t depth) {
    mHasPalette = 1;
    mHasColorKey = colorKey ? 1 : 0;
    mColorKey = colorKeyValue;
    mPaletteDepth = depth;
}

// For direct formats only. The caller's buffer must have room for one whole pixel, up to 4 bytes
// for A8R8G8B8.
bool KQB::ColorToPixel(RGBA8 color, std::uint8_t* pixel) const {
    KQASSERT(!HasPalette());
    const bool coded = kqimage::ColorToPixel(mPixelFormat, color, pixel);
    KQASSERT(coded);
    return coded;
}

// highNibble picks the half of the byte to read when two pixels share it. For direct formats the
// palette is passed with 0 entries, so leftover palette bytes are never looked up.
bool KQB::PixelToColor(const std::uint8_t* pixel, RGBA8& color, bool highNibble) const {
    KQASSERT(pixel);
    if (!pixel) return false;
    return kqimage::PixelToColor(mPixelFormat, pixel,
                                 {mPalette.data(), mPaletteEntrySize,
                                  mHasPalette ? std::uint32_t(mPalette.size() / mPaletteEntrySize) : 0},
                                 highNibble, color);
}

bool KQB::GetPixel(std::uint32_t x, std::uint32_t y, RGBA8& color) const {
    if (x >= mWidth || y >= mHeight || mCompression != -1) return false;
    // Rows follow each other without padding, so one running index covers the whole image.
    const std::size_t i = std::size_t(y) * mWidth + x;
    if (mHasPalette) {
        // At depth 4 a byte holds two pixels, the odd index in the high nibble. In an image 5
        // wide, x 0 and y 1 give index 5: byte 2, high nibble, so a row may start in the middle of
        // a byte.
        const std::size_t at = mPaletteDepth == 4 ? i / 2 : i;
        return at < mPixels.size() && PixelToColor(&mPixels[at], color, mPaletteDepth == 4 && (i & 1));
    }
    const std::size_t at = i * mBytesPerPixel;
    // The whole pixel must lie inside the buffer, which may be empty while the header still gives
    // a size. At 2 bytes a pixel, index 19 starts at byte 38 and needs 40 bytes.
    return at + mBytesPerPixel <= mPixels.size() && PixelToColor(&mPixels[at], color, false);
}

// Whole images.

bool KQB::CreateP8A1R5G5B5(const std::uint8_t* indices, const std::uint8_t* palette, std::uint32_t stride,
                           std::uint32_t count, std::uint32_t width, std::uint32_t height) {
    // Checked before Recreate, which frees the old pixels, so a refusal leaves the image
    // unchanged. The indices are then copied as they are, one byte a pixel, and only the palette
    // is converted.
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatP8A1R5G5B5,
                    std::vector<std::uint8_t>(indices, indices + std::size_t(width) * height),
                    kqimage::PaletteA1R5G5B5FromRGB(palette, stride, count));
}

bool KQB::CreateP8A8R8G8B8(const std::uint8_t* indices, const std::uint8_t* palette, std::uint32_t stride,
                           std::uint32_t count, std::uint32_t width, std::uint32_t height) {
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatP8A8R8G8B8,
                    std::vector<std::uint8_t>(indices, indices + std::size_t(width) * height),
                    kqimage::PaletteA8R8G8B8FromRGB(palette, stride, count));
}

bool KQB::CreateR5G6B5FromBGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                              std::uint32_t height) {
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatR5G6B5, kqimage::R5G6B5FromBGR(pixels, stride, width, height), {});
}

bool KQB::CreateR5G6B5(const std::uint16_t* pixels, std::uint32_t width, std::uint32_t height) {
    if (!SideFits(width, height)) return false;
    // The words are already in the target format, so their bytes are copied in memory order with
    // no conversion: 64 x 32 pixels make 4096 bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    return Recreate(width, height, kFormatR5G6B5, std::vector<std::uint8_t>(bytes, bytes + std::size_t(width) * height * 2),
                    {});
}

bool KQB::CreateA1R5G5B5FromABGR(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    if (!SideFits(width, height)) return false;
    return Recreate(width, height, kFormatA1R5G5B5, kqimage::A1R5G5B5FromABGR(pixels, width, height), {});
}

bool KQB::CreateA4R4G4B4FromABGR(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    if (!SideFits(width, height)) return false;
    return Recreate(width, height, kFormatA4R4G4B4, kqimage::A4R4G4B4FromABGR(pixels, width, height), {});
}

bool KQB::CreateR8G8B8FromXBGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                               std::uint32_t height) {
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatR8G8B8, kqimage::R8G8B8FromXBGR(pixels, stride, width, height), {});
}

bool KQB::CreateR8G8B8FromBGRX(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                               std::uint32_t height) {
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatR8G8B8, kqimage::R8G8B8FromBGRX(pixels, stride, width, height), {});
}

bool KQB::CreateA8R8G8B8FromABGR(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t width,
                                 std::uint32_t height) {
    if (!SideFits(width, height) || !StrideFits(stride)) return false;
    return Recreate(width, height, kFormatA8R8G8B8, kqimage::A8R8G8B8FromABGR(pixels, stride, width, height), {});
}

// Shared end of CreateFromColors and Fill. Unlike Recreate it leaves the existing mip levels in
// place when size and format stay the same, so these then still show the earlier picture.
bool KQB::Colorize(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::vector<std::uint8_t> pixels) {
    // The new pixels are direct: a palette left behind would no longer describe them.
    const bool sameShape = width == mWidth && height == mHeight && format == mPixelFormat;
    if (mHasPalette) {
        mHasPalette = 0;
        mPalette.clear();
    }
    // The comparison for sameShape has to be made before this point, as the format and size it
    // reads are overwritten from here on.
    SetFormatCode(format);
    mWidth = width;
    mHeight = height;
    mPixels = std::move(pixels);
    // Levels of another size or format would be written as garbage: they are rebuilt.
    if (!sameShape) {
        // Needed even though levels are generated next: with the mip-map flag off GenerateMipMaps
        // returns at once, and the old levels would stay.
        mMipMapPixels.clear();
        GenerateMipMaps(true);
    }
    return true;
}

bool KQB::CreateFromColors(const KQColor* colors, std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    KQASSERT(!kqimage::IsPaletteFormat(format));
    KQASSERT(format <= kFormatP8A8R8G8B8);
    // Refuses before converting, so the image is unchanged on false. colors must hold width x
    // height entries.
    if (!colors || !kqimage::IsDirectFormat(format) || !SideFits(width, height)) return false;
    return Colorize(width, height, format, kqimage::PixelsFromColors(colors, width, height, format));
}

bool KQB::Fill(const KQColor& color, std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    KQASSERT(!kqimage::IsPaletteFormat(format));
    KQASSERT(format <= kFormatP8A8R8G8B8);
    if (!kqimage::IsDirectFormat(format) || !SideFits(width, height)) return false;
    // A scratch image: only its pixels are used, and the header is updated by Colorize.
    kqimage::KQPixelImage image;
    kqimage::Fill(image, Bytes(color), width, height, format);
    return Colorize(width, height, format, std::move(image.pixels));
}

bool KQB::CreateFromPixelBuffer(const kqimage::KQPixelBuffer& buffer, std::uint32_t format) {
    const std::uint32_t stride = buffer.bytesPerPixel;
    // The side and stride tests come first so that the product is bounded before it is compared
    // with the buffer size.
    if (!SideFits(buffer.width, buffer.height) || !StrideFits(stride) ||
        buffer.pixels.size() < std::size_t(buffer.width) * buffer.height * stride)
        return false;
    const std::uint8_t* p = buffer.pixels.data();
    switch (format) {
    case kFormatR5G6B5: return CreateR5G6B5FromBGR(p, stride, buffer.width, buffer.height);
    // This conversion and the next take no stride and read 4 bytes a pixel, so a 3-byte buffer is
    // turned away here.
    case kFormatA1R5G5B5: return stride == 4 && CreateA1R5G5B5FromABGR(p, buffer.width, buffer.height);
    case kFormatA4R4G4B4: return stride == 4 && CreateA4R4G4B4FromABGR(p, buffer.width, buffer.height);
    case kFormatR8G8B8: return CreateR8G8B8FromXBGR(p, stride, buffer.width, buffer.height);
    case kFormatA8R8G8B8: return CreateA8R8G8B8FromABGR(p, stride, buffer.width, buffer.height);
    default: KQASSERT(false); return false;
    }
}

bool KQB::CreateFromPalettedImage(const kqimage::KQPalettedImage& image, std::uint32_t format) {
    KQASSERT(!kqimage::IsPaletteFormat(format));
    if (format != kFormatR5G6B5 && format != kFormatR8G8B8) {
        KQASSERT(false);
        return false;
    }
    // Sides are not limited yet; the Create method called below refuses 0 and anything above 4096.
    const std::size_t count = std::size_t(image.width) * image.height;
    if (image.bitsPerPixel == 8) {
        // An 8-bit index reaches at most 256 entries, so larger counts are cut. The palette has 4
        // bytes an entry: 16 entries need 64 bytes, 256 need 1024.
        const std::uint32_t entries = std::min<std::uint32_t>(image.entryCount, 256);
        if (image.pixels.size() < count || image.palette.size() < std::size_t(entries) * 4) return false;
        // An 8-bit picture stays palettised, and format only chooses the precision of its entries:
        // 0 gives 16-bit A1R5G5B5 entries, 3 gives 32-bit A8R8G8B8 ones. The resulting pixel
        // format is thus not the one asked for.
        return format == kFormatR5G6B5
                   ? CreateP8A1R5G5B5(image.pixels.data(), image.palette.data(), 4, entries, image.width, image.height)
                   : CreateP8A8R8G8B8(image.pixels.data(), image.palette.data(), 4, entries, image.width, image.height);
    }
    if (image.bitsPerPixel != 24 || image.pixels.size() < count * 3) return false;
    return format == kFormatR5G6B5 ? CreateR5G6B5FromBGR(image.pixels.data(), 3, image.width, image.height)
                                   : CreateR8G8B8FromXBGR(image.pixels.data(), 3, image.width, image.height);
}

bool KQB::ConvertToTrueColor() {
    kqimage::KQPixelImage image = TakePixelImage();
    const bool converted = kqimage::ConvertToTrueColor(image);
    // Put back whether or not the conversion worked, since the buffers were moved out. A changed
    // format also makes this call clear the palette flag.
    PutPixelImage(std::move(image));
    if (converted) {
        // The plain form carries only the colour-key flag, so the key value and palette depth are
        // reset here, and only after a real conversion.
        mColorKey = 0;
        mPaletteDepth = 8;
    }
    return converted;
}

void KQB::Brighten(float amount, std::uint32_t level) {
    KQASSERT(kqimage::IsDirectFormat(mPixelFormat));
    // Takes the stored levels along, so level can address them. None are rebuilt afterwards:
    // brightening the top leaves it to the caller to brighten or regenerate the rest.
    kqimage::KQPixelImage image = TakePixelImage();
    kqimage::Brighten(image, amount, level);
    PutPixelImage(std::move(image));
}

void KQB::DumpPixels() const { kqimage::DumpPixels(CopyPixelImage()); }

// Mip levels and resampling.

void KQB::GenerateMipMaps(bool filter) {
    // With the flag off, levels already stored are left alone. With it on, this call also fills in
    // a count of 0 from the image size.
    if (!HasMipMaps()) return;
    kqimage::KQPixelImage image = TakePixelImage();
    kqimage::GenerateMipMaps(image, filter);
    PutPixelImage(std::move(image));
}

bool KQB::Reduce(std::uint32_t count, bool filter) {
    kqimage::KQPixelImage image = TakePixelImage();
    const bool reduced = kqimage::Reduce(image, count, filter);
    PutPixelImage(std::move(image));
    return reduced;
}

// Only for enlarging or keeping the size, in both directions. The result is complete before dest
// is touched, so dest may be this image, and a failure leaves it unchanged.
bool KQB::SuperSample(KQB& dest, std::uint32_t width, std::uint32_t height) const {
    KQASSERT(mWidth <= width && mHeight <= height);
    kqimage::KQPixelImage result;
    if (!kqimage::SuperSample(CopyPixelImage(), result, width, height)) return false;
    dest.CopyHeader(*this);
    // Must follow CopyHeader, which would otherwise put the source's size back over the new one.
    // With mip maps on and no levels in the result it sets the count to 0, which makes
    // GenerateMipMaps compute it for the new size.
    dest.PutPixelImage(std::move(result));
    // A source without a level count leaves it to the destination's size.
    if (dest.mMipMapPixels.empty()) dest.GenerateMipMaps(true);
    return true;
}

// Works like SuperSample, without a check that the target is smaller. dest may again be this
// image.
bool KQB::SubSample(KQB& dest, std::uint32_t width, std::uint32_t height, bool colorKey) const {
    KQASSERT(!colorKey);
    kqimage::KQPixelImage result;
    if (!kqimage::SubSample(CopyPixelImage(), result, width, height)) return false;
    dest.CopyHeader(*this);
    dest.PutPixelImage(std::move(result));
    // A source without a level count leaves it to the destination's size.
    if (dest.mMipMapPixels.empty()) dest.GenerateMipMaps(true);
    return true;
}

// Resamples even when the size already fits, where ResizeToPowerOfTwo makes a plain copy.
bool KQB::MakeSquarePowerOfTwo(KQB& dest) const {
    std::uint32_t width = mWidth, height = mHeight;
    // ResizeTarget changes width and height in place, so it is given copies and the image's own
    // size stays intact.
    kqimage::ResizeTarget(width, height, true, true);
    return SubSample(dest, width, height, false);
}

bool KQB::ResizeToPowerOfTwo(KQB& dest, bool square, bool powerOfTwo) const {
    std::uint32_t width = mWidth, height = mHeight;
    kqimage::ResizeTarget(width, height, square, powerOfTwo);
    // Nothing to resample: the whole image is copied, stored levels and extension table included,
    // in whatever format it has. When dest is this image there is nothing to do.
    if (width == mWidth && height == mHeight) {
        if (&dest != this) dest = *this;
        return true;
    }
    return SubSample(dest, width, height, false);
}

// Works on the levels already stored and generates none first, so GenerateMipMaps has to run
// before it for a fade to show.
void KQB::FadeMipMapsToGrey() {
    kqimage::KQPixelImage image = TakePixelImage();
    kqimage::FadeMipMapsToGrey(image);
    PutPixelImage(std::move(image));
}
