/*
 * Turns a picture into a small compressed file and back. On the way out the picture is scaled into
 * a stack buffer, compressed straight behind the space left for the header, and written under a
 * temporary name that replaces the real one at the end. On the way in the header is checked field
 * by field against the real byte count before any pixel memory is taken. Writer and reader share
 * the header offsets and the little-endian helpers, so a change to one side needs the same change
 * on the other.
 */
#include "core/savegame/KQThumbnail.h"

#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQMMFile.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelTexture.h"

namespace {

constexpr std::uint32_t kPixels = kThumbnailSide * kThumbnailSide;
constexpr char kMagic[4] = {'K', 'Q', 'P', 'R'};

// Goes byte by byte, so the file does not depend on the machine's byte order: 2080 (0x820) is
// stored as 20 08 00 00.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint32_t Get32(const std::uint8_t* at) {
    // The top byte is made unsigned before the shift, because a value of 0x80 or more would not
    // fit a signed int once moved up by 24 bits.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// Each target pixel is the average of the source pixels it covers (at least one), so
// a large picture is filtered down and a small one is enlarged without gaps.
void Scale(const KQImage& source, std::uint8_t* target) {
    const std::uint32_t sw = source.GetWidth();
    const std::uint32_t sh = source.GetHeight();
    const std::uint8_t* pixels = source.GetPixels();
    for (std::uint32_t y = 0; y < kThumbnailSide; ++y) {
        std::uint32_t y0 = y * sh / kThumbnailSide;
        std::uint32_t y1 = (y + 1) * sh / kThumbnailSide;
        // Keeps at least one source row when enlarging. With 16 rows, y = 1 gives 16 / 64 = 0 and
        // 32 / 64 = 0, so y1 becomes 1; without this the count below would be 0 and the division
        // would fail. The last row, y = 63, starts at 15, still inside the source.
        if (y1 <= y0) y1 = y0 + 1;
        for (std::uint32_t x = 0; x < kThumbnailSide; ++x) {
            std::uint32_t x0 = x * sw / kThumbnailSide;
            std::uint32_t x1 = (x + 1) * sw / kThumbnailSide;
            if (x1 <= x0) x1 = x0 + 1;
            std::uint32_t sum[4] = {};
            for (std::uint32_t sy = y0; sy < y1; ++sy)
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += pixels[(static_cast<std::size_t>(sy) * sw + sx) * 4 + c];
            std::uint32_t count = (y1 - y0) * (x1 - x0);
            // Half the count is added to round to the nearest value: four samples summing to 10
            // give (10 + 2) / 4 = 3, where plain division gives 2.
            for (int c = 0; c < 4; ++c)
                target[(y * kThumbnailSide + x) * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

void ReportImageFailure(const char* file, int line, const char* text, std::uint32_t code) {
    KQChannelLine(0, file, "(", line, ") : FAIL_ASSERT:", text, " (hr=", code, ")");
}

}  // namespace

bool KQWriteThumbnail(const KQImage& source, const char* gamePath) {
    if (!gamePath || !source.GetPixels()) return false;
    static_assert(kThumbnailSide % 4 == 0, "whole DXT1 blocks");
    constexpr std::uint32_t kDataSize = kPixels / 2;  // 8 bytes per 16 pixels
    std::uint8_t scaled[kPixels * 4];
    // 4096 pixels make 2048 bytes of blocks, so the whole file is 2080 bytes, and one write can
    // carry header and image together.
    std::uint8_t file[kThumbnailHeaderSize + kDataSize];
    Scale(source, scaled);
    if (!plat::CompressDxt1(scaled, kThumbnailSide, kThumbnailSide, file + kThumbnailHeaderSize)) {
        ReportImageFailure(__FILE__, __LINE__, "the thumbnail could not be compressed", plat::kErrorGenFailure);
        KQASSERT(!"CompressDxt1");
        return false;
    }
    std::memcpy(file, kMagic, 4);
    Put32(file + 4, sizeof file);
    Put32(file + 8, kThumbnailHeaderSize);
    Put32(file + 12, kThumbnailFormatDxt1);
    Put16(file + 16, kThumbnailSide);
    Put16(file + 18, kThumbnailSide);
    Put32(file + 20, 1);
    Put32(file + 24, kThumbnailHeaderSize);
    Put32(file + 28, kDataSize);

    // Written beside the old file and put in its place only when complete.
    char temp[512];
    int n = std::snprintf(temp, sizeof temp, "%s.new", gamePath);
    // A cut-off name would point at some other file, so a path too long for the buffer is refused
    // before anything is opened.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof temp) return false;
    plat::FileHandle out = plat::FileOpen(temp, plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    if (!out.IsValid()) return false;
    bool ok = plat::FileWrite(out, file, sizeof file, nullptr) && plat::FileFlush(out);
    // FileClose stands first so that the file is closed even after a failed write, and a failed
    // close also stops the replacement.
    ok = plat::FileClose(out) && ok;
    if (ok && plat::FileReplace(temp, gamePath)) return true;
    plat::FileDelete(temp);
    return false;
}

KQImage KQDecodeThumbnail(const void* bytes, std::size_t size) {
    const std::uint8_t* at = static_cast<const std::uint8_t*>(bytes);
    if (!at || size < kThumbnailHeaderSize || std::memcmp(at, kMagic, 4) != 0) return {};
    std::uint32_t fileSize = Get32(at + 4);
    std::uint32_t headerSize = Get32(at + 8);
    std::uint32_t format = Get32(at + 12);
    std::uint16_t width = Get16(at + 16);
    std::uint16_t height = Get16(at + 18);
    std::uint32_t levels = Get32(at + 20);
    std::uint32_t offset = Get32(at + 24);
    std::uint32_t dataSize = Get32(at + 28);
    // The stored size must match exactly, so a file that was cut short or has extra bytes at its
    // end is refused.
    if (fileSize != size || headerSize != kThumbnailHeaderSize || format != kThumbnailFormatDxt1 || levels != 1)
        return {};
    if (width == 0 || height == 0 || width > KQImage::kMaxSide || height > KQImage::kMaxSide) return {};
    if (dataSize != plat::Dxt1Size(width, height)) return {};
    // The offset is checked against the size first, so that size - offset cannot wrap below zero.
    if (offset < headerSize || offset > size || dataSize > size - offset) return {};
    KQImage image;
    if (!image.Create(width, height)) return {};
    if (!plat::DecompressDxt1(at + offset, width, height, image.GetPixels())) return {};
    return image;
}

KQImage KQReadThumbnail(const char* gamePath) {
    KQWholeFile file;
    KQWholeFileClear(file);
    const void* bytes = KQWholeFileOpen(file, gamePath);
    KQImage image = bytes ? KQDecodeThumbnail(bytes, file.mSize) : KQImage();
    // The decoded picture has its own pixels, so the file's bytes can be given up before it is
    // returned.
    KQWholeFileRelease(file);
    return image;
}
