/*
 * Turns the bytes of a font resource into a KQFontFile and writes one back in the same field
 * order. Both public readers put a Reader over the bytes and fill a local object, which is moved
 * to the caller's out only after the last field was read. ReadDefinition serves the resource file
 * and the override file alike, so a definition has one layout in both. The fields carry no tags or
 * padding, so a change to the order or type of a read needs the same change in
 * KQWriteFontDefinition or KQWriteFontFile.
 */
#include "render/font/KQFontFile.h"

#include <cstring>

namespace {

// A cursor over the file's bytes: every read checks what is left first.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size, std::string* error) : mData(data), mSize(size), mError(error) {}

    // Copies the bytes as they lie, so T must be a plain number type and the machine little-endian
    // like the file. memcpy is needed because a string of odd length leaves the next number
    // unaligned.
    template <typename T>
    bool Value(T& out, const char* what) {
        // mPos never passes mSize, so this subtraction cannot wrap. With 3 bytes left a 32-bit
        // value is refused and the position stays where it was.
        if (mSize - mPos < sizeof(T)) return Fail(what);
        std::memcpy(&out, mData + mPos, sizeof(T));
        mPos += sizeof(T);
        return true;
    }
    bool Narrow(std::string& out, const char* what) {
        std::uint32_t length = 0;
        if (!Value(length, what)) return false;
        // A length of 1024 is still accepted, 1025 is not. The test comes before assign, so a
        // false length neither allocates nor reads past the end.
        if (length > kFontMaxStringLength || mSize - mPos < length) return Fail(what);
        out.assign(reinterpret_cast<const char*>(mData + mPos), length);
        mPos += length;
        return true;
    }
    bool Wide(std::u16string& out, const char* what) {
        std::uint32_t length = 0;
        if (!Value(length, what)) return false;
        // Compares in characters by halving what is left: 7 bytes left hold 3 characters, so a
        // length of 4 is refused.
        if (length > kFontMaxStringLength || (mSize - mPos) / 2 < length) return Fail(what);
        out.resize(length);
        if (length) std::memcpy(out.data(), mData + mPos, static_cast<std::size_t>(length) * 2);
        mPos += static_cast<std::size_t>(length) * 2;
        return true;
    }
    std::size_t Left() const { return mSize - mPos; }
    // Returns false so that a caller can record the reason and leave in one statement. The
    // position is not put back, so reading must stop after a failure.
    bool Fail(const char* what) {
        if (mError) *mError = what;
        return false;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    std::string* mError;
};

bool ReadDefinition(Reader& in, KQFontDefinition& d) {
    if (!in.Narrow(d.name, "definition name") || !in.Narrow(d.textureName, "definition texture name")) return false;
    if (!in.Value(d.advance, "definition metrics") || !in.Value(d.lineHeight, "definition metrics") ||
        !in.Value(d.unused0[0], "definition metrics") || !in.Value(d.unused0[1], "definition metrics") ||
        !in.Value(d.columns, "definition metrics") || !in.Value(d.rows, "definition metrics") ||
        !in.Value(d.unusedReal[0], "definition metrics") || !in.Value(d.unusedReal[1], "definition metrics") ||
        !in.Value(d.textureWidth, "definition metrics") || !in.Value(d.textureHeight, "definition metrics"))
        return false;
    for (std::uint16_t& word : d.words) {
        if (!in.Value(word, "definition metrics")) return false;
    }
    if (!in.Value(d.lastWord, "definition metrics")) return false;
    // The texture size divides every glyph rectangle: zero, negative or not a number is refused.
    if (!(d.textureWidth > 0.0f) || !(d.textureHeight > 0.0f)) return in.Fail("definition texture size");
    // Widened to 32 bits before multiplying: the largest product, 65535 x 65535 = 4294836225,
    // still fits.
    const std::uint32_t count = static_cast<std::uint32_t>(d.columns) * d.rows;
    // A glyph takes 10 bytes. A 16 x 14 table has 224 glyphs and needs 2240 bytes; with 2239 left
    // the division gives 223 and the table is refused before anything is allocated for it.
    if (count > kFontMaxGlyphs || in.Left() / 10 < count) return in.Fail("definition glyph table");
    d.glyphs.resize(count);
    for (KQFontGlyph& g : d.glyphs) {
        // The results of these six reads can be ignored: the test above made sure that all 10
        // bytes of every glyph are there.
        in.Value(g.unused, "glyph");
        in.Value(g.advance, "glyph");
        in.Value(g.x0, "glyph");
        in.Value(g.y0, "glyph");
        in.Value(g.x1, "glyph");
        in.Value(g.y1, "glyph");
    }
    return true;
}

// The counterpart of Reader::Value: appends the bytes of value as they lie in memory, so the type
// passed decides how many bytes the file gets.
template <typename T>
void Put(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutNarrow(std::vector<std::uint8_t>& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

bool KQReadFontFile(const std::uint8_t* data, std::size_t size, KQFontFile& out, std::string* error) {
    Reader in(data, size, error);
    KQFontFile file;
    std::uint16_t definitions = 0;
    if (!in.Narrow(file.versionText, "version text") || !in.Value(file.version, "version number") ||
        !in.Wide(file.mainTexture, "main texture name") || !in.Value(definitions, "definition count"))
        return false;
    // The count is only a claim of the file, so at most 64 places are reserved for it; the vector
    // grows further only as definitions are really read.
    file.definitions.reserve(definitions < 64 ? definitions : 64);
    for (std::uint16_t i = 0; i < definitions; ++i) {
        file.definitions.emplace_back();
        if (!ReadDefinition(in, file.definitions.back())) return false;
    }
    std::uint16_t fonts = 0;
    if (!in.Value(fonts, "font count")) return false;
    file.fonts.reserve(fonts < 64 ? fonts : 64);
    for (std::uint16_t i = 0; i < fonts; ++i) {
        KQFont& font = file.fonts.emplace_back();
        // Read as a byte because a bool may not hold an arbitrary bit pattern; any value but 0
        // means fixed pitch.
        std::uint8_t fixed = 0;
        if (!in.Narrow(font.name, "font name") || !in.Value(font.cellWidth, "font metrics") ||
            !in.Value(font.cellHeight, "font metrics") || !in.Value(font.spaceWidth, "font metrics") ||
            !in.Value(font.spacing, "font metrics") || !in.Value(fixed, "font metrics") ||
            !in.Value(font.scaleX, "font metrics") || !in.Value(font.scaleY, "font metrics"))
            return false;
        font.fixedPitch = fixed != 0;
    }
    out = std::move(file);
    return true;
}

bool KQReadFontDefinitionFile(const std::uint8_t* data, std::size_t size, KQFontDefinition& out, std::string* error) {
    Reader in(data, size, error);
    KQFontDefinition definition;
    if (!ReadDefinition(in, definition)) return false;
    out = std::move(definition);
    return true;
}

void KQWriteFontDefinition(const KQFontDefinition& d, std::vector<std::uint8_t>& out) {
    PutNarrow(out, d.name);
    PutNarrow(out, d.textureName);
    Put(out, d.advance);
    Put(out, d.lineHeight);
    Put(out, d.unused0[0]);
    Put(out, d.unused0[1]);
    Put(out, d.columns);
    Put(out, d.rows);
    Put(out, d.unusedReal[0]);
    Put(out, d.unusedReal[1]);
    Put(out, d.textureWidth);
    Put(out, d.textureHeight);
    for (std::uint16_t word : d.words) Put(out, word);
    Put(out, d.lastWord);
    // The table holds columns x rows glyphs; missing ones are written as defaults.
    const std::size_t count = static_cast<std::size_t>(d.columns) * d.rows;
    // Writes exactly the number of glyphs that the reader will work out from columns and rows. A 2
    // x 2 table holding 3 glyphs gets one default glyph added; with 5 glyphs the fifth is left
    // out.
    for (std::size_t i = 0; i < count; ++i) {
        const KQFontGlyph g = i < d.glyphs.size() ? d.glyphs[i] : KQFontGlyph();
        Put(out, g.unused);
        Put(out, g.advance);
        Put(out, g.x0);
        Put(out, g.y0);
        Put(out, g.x1);
        Put(out, g.y1);
    }
}

std::vector<std::uint8_t> KQWriteFontFile(const KQFontFile& file) {
    std::vector<std::uint8_t> out;
    PutNarrow(out, file.versionText);
    Put(out, file.version);
    // The length counts 16-bit characters, not bytes: a name of 3 characters is written as 3,
    // followed by 6 bytes.
    Put(out, static_cast<std::uint32_t>(file.mainTexture.size()));
    for (char16_t c : file.mainTexture) Put(out, c);
    Put(out, static_cast<std::uint16_t>(file.definitions.size()));
    for (const KQFontDefinition& d : file.definitions) KQWriteFontDefinition(d, out);
    Put(out, static_cast<std::uint16_t>(file.fonts.size()));
    for (const KQFont& f : file.fonts) {
        PutNarrow(out, f.name);
        Put(out, f.cellWidth);
        Put(out, f.cellHeight);
        Put(out, f.spaceWidth);
        Put(out, f.spacing);
        Put(out, static_cast<std::uint8_t>(f.fixedPitch ? 1 : 0));
        Put(out, f.scaleX);
        Put(out, f.scaleY);
    }
    return out;
}
