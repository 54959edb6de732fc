// fontmake: rasterises a TrueType font into one texture page of the engine's font format
// and writes the page (.kqb) and the font resource (.res) with its glyph table.
//   fontmake <font.ttf> <pixel height> <font name> <out page.kqb> <out font.res>
// or copies a TrueType font the game draws itself (the Live pages' data/ui/chrswfte.ttf):
//   fontmake --copy <font.ttf> <out.ttf>
// The page holds 16 x 7 cells of 16 x 16 texels, characters 32 to 143; character 129 (the
// glyph drawn for characters outside the table) is a hollow box. Glyphs are white, their
// coverage in alpha.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "KqbConvert.h"
#include "render/font/KQFontFile.h"

namespace {

// The grid is 16 columns by 7 rows, which is 112 cells for characters 32 to 143. It covers 256 x
// 112 texels of the page, so the lowest 16 rows of the 128 stay empty.
constexpr int kColumns = 16, kRows = 7, kCell = 16, kFirstChar = 32;
constexpr int kWidth = kColumns * kCell, kHeight = 128;

// Wrong arguments exit with 2, while a failure during the work exits with 1, so a calling script
// can tell them apart.
int Usage() {
    std::fprintf(stderr, "usage: fontmake <font.ttf> <pixel height> <font name> <out page.kqb> <out font.res>\n"
                         "       fontmake --copy <font.ttf> <out.ttf>\n");
    return 2;
}

// Keeps the larger alpha where strokes overlap, as at the corners of the box. The bounds test
// covers the page and not the cell, so a caller has to clip to its own cell.
void Plot(std::vector<std::uint8_t>& rgba, int x, int y, int alpha) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = static_cast<std::uint8_t>(std::max<int>(p[3], alpha));
}

}  // namespace

int main(int argc, char** argv) {
    const bool copy = argc == 4 && std::string(argv[1]) == "--copy";
    if (argc != 6 && !copy) return Usage();
    const char* source = copy ? argv[2] : argv[1];
    std::ifstream in(source, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the size test below turns into the
    // error message. stb_truetype keeps a pointer into these bytes, so the vector must stay alive
    // and unchanged while info is in use.
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // stb_truetype reads the tables unchecked: only a file with a TrueType signature goes to it.
    const bool signed_ = ttf.size() >= 12 && ((ttf[0] == 0 && ttf[1] == 1 && ttf[2] == 0 && ttf[3] == 0) ||
                                              std::string(ttf.begin(), ttf.begin() + 4) == "true");
    // The signature test has to stay first, since the short circuit keeps other data away from the
    // library. Collections ("ttcf") and CFF fonts ("OTTO") are refused here too.
    if (!signed_ || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "fontmake: %s is not a TrueType font\n", source);
        return 1;
    }
    if (copy) {
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(ttf.data()), static_cast<std::streamsize>(ttf.size()));
        if (!out) {
            std::fprintf(stderr, "fontmake: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    // Text that does not start with a number, such as "abc", becomes 0 and fails the range test.
    const float pixels = static_cast<float>(std::atof(argv[2]));
    if (pixels < 6.0f || pixels > 15.0f) {
        std::fprintf(stderr, "fontmake: the pixel height must be 6 to 15 (the cells are 16 texels)\n");
        return 1;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Row of the baseline within a cell, with one spare row on top. With ascent 1800, descent -600
    // and 12 pixels, scale is 12 / 2400 = 0.005 and the baseline is 9 + 1 = 10.
    const int baseline = static_cast<int>(std::lround(static_cast<float>(ascent) * scale)) + 1;

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    KQFontDefinition definition;
    definition.name = argv[3];
    definition.advance = kCell / 2;
    definition.lineHeight = kCell;
    definition.columns = kColumns;
    definition.rows = kRows;
    definition.textureWidth = kWidth;
    definition.textureHeight = kHeight;
    definition.words[2] = kFirstChar;
    std::uint8_t spaceAdvance = 4;
    // Each pass adds one glyph, even for a cell left blank, so table index i stays equal to
    // character minus 32. 'A' (65) is i = 33: column 1, row 2, with its cell at (16, 32).
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int ch = kFirstChar + i;
        const int cellX = (i % kColumns) * kCell, cellY = (i / kColumns) * kCell;
        KQFontGlyph glyph;
        glyph.unused = 0;
        // Characters from 127 up, other than the box, keep this half-cell advance and an empty
        // cell.
        int advance = kCell / 2;
        if (ch == kFirstChar + kFontFallbackGlyph) {
            // The box for characters the font has no glyph for.
            advance = 8;
            for (int t = 2; t < 7; ++t) {
                Plot(rgba, cellX + t, cellY + 3, 255);
                Plot(rgba, cellX + t, cellY + baseline - 1, 255);
            }
            for (int t = 3; t < baseline; ++t) {
                Plot(rgba, cellX + 2, cellY + t, 255);
                Plot(rgba, cellX + 6, cellY + t, 255);
            }
        } else if (ch < 127) {
            int advanceWidth = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, ch, &advanceWidth, &bearing);
            // At least 1 and at most the cell width, so the glyph rectangle built from it is never
            // empty and never reaches into the next cell.
            advance = std::clamp(static_cast<int>(std::lround(static_cast<float>(advanceWidth) * scale)), 1, kCell);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&info, ch, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            // The space has an empty box: nothing is drawn, but its advance still counts.
            if (w > 0 && h > 0) {
                std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
                stbtt_MakeCodepointBitmap(&info, bitmap.data(), w, h, w, scale, scale, ch);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        // y0 is measured downwards from the baseline, so it is negative for the
                        // part above it: with baseline 10, y0 = -9 starts at row 1.
                        const int px = x0 + x, py = baseline + y0 + y;
                        // Without this clip a glyph would spill into its neighbour: 'A' with x0 =
                        // -1 would mark column 15, which belongs to '@'.
                        if (px < 0 || px >= kCell || py < 0 || py >= kCell) continue;
                        Plot(rgba, cellX + px, cellY + py, bitmap[static_cast<std::size_t>(y) * w + x]);
                    }
                }
            }
            if (ch == ' ') spaceAdvance = static_cast<std::uint8_t>(advance);
        }
        glyph.advance = static_cast<std::uint8_t>(advance);
        glyph.x0 = static_cast<std::uint16_t>(cellX);
        glyph.y0 = static_cast<std::uint16_t>(cellY);
        // The right edge is exclusive and follows the advance, not the drawn width. In the last
        // column it can reach 240 + 16 = 256, which no longer fits in 8 bits.
        glyph.x1 = static_cast<std::uint16_t>(cellX + advance);
        glyph.y1 = static_cast<std::uint16_t>(cellY + kCell);
        definition.glyphs.push_back(glyph);
    }

    KQB image;
    if (!kqbconvert::Convert(rgba, kWidth, kHeight, kqbconvert::Format::A8R8G8B8, false, image)) return 1;
    // Save takes no path, so the name set here is the file it writes. The page comes before the
    // font resource: if it fails, no .res is written.
    image.SetName(argv[4]);
    if (!image.Save()) {
        std::fprintf(stderr, "fontmake: cannot write %s\n", argv[4]);
        return 1;
    }

    KQFontFile file;
    file.versionText = "Tavrin font 1";
    file.version = 1;
    // The resource stores the page's bare file name, without the output directory:
    // "out/ui/small.kqb" becomes "small.kqb".
    std::string page = argv[4];
    const std::size_t slash = page.find_last_of("/\\");
    if (slash != std::string::npos) page = page.substr(slash + 1);
    file.mainTexture.assign(page.begin(), page.end());
    // Stores a copy, so the glyph table must be complete by now.
    file.definitions.push_back(definition);
    KQFont& font = file.fonts.emplace_back();
    font.name = argv[3];
    font.cellWidth = kCell / 2;
    font.cellHeight = kCell;
    font.spaceWidth = spaceAdvance;
    font.spacing = 0;
    const std::vector<std::uint8_t> bytes = KQWriteFontFile(file);
    std::ofstream out(argv[5], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fontmake: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
