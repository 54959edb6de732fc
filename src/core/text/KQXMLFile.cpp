#include "core/text/KQXMLFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQNumberText.h"
#include "core/text/KQXMLParser.h"

namespace {
// The innermost live document: tags made without a named owner join it.
KQXMLFile* sCurrentFile = nullptr;
// The parser of the last document that went, for the next one to parse with.
KQXMLParser* sSpareParser = nullptr;

// Attribute storage chunks: the first one, and the largest a chunk grows to.
constexpr std::size_t kFirstChunkSize = 2048;
constexpr std::size_t kLargestChunkSize = 64 * 1024;  // below the C library's mapping threshold

// What a freed tag's name and content are set to: a shared empty text, so that letting
// go of a text never takes a new record. A record shares at most 65535 times, so the
// next one takes over as one fills up.
const KQString& ReleasedText() {
    static KQString sTexts[16];
    static std::uint32_t sIndex = 0;
    if (sTexts[sIndex].GetStringValue()->mRefCount >= 0xFF00) sIndex = (sIndex + 1) % 16;
    return sTexts[sIndex];
}

// The released text in hand again, or the next one once it fills up: a run of releases
// asks for the text once and then only tests its count.
const KQString& StillReleased(const KQString& text) {
    return text.GetStringValue()->mRefCount >= 0xFF00 ? ReleasedText() : text;
}

void WriteTabs(std::ostream& out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) out.put('\t');
}

// Attribute values and contents: the four markup characters become entities.
void WriteEscaped(std::ostream& out, const KQString& text) {
    const char* run = text.CStr();
    const char* p = run;
    for (; *p != '\0'; ++p) {
        const char* entity = nullptr;
        switch (*p) {
            case '"': entity = "&quot;"; break;
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            default: continue;
        }
        out.write(run, p - run);
        out << entity;
        run = p + 1;
    }
    out.write(run, p - run);
}

void LogLine(const char* first, const char* second, const char* third) { KQChannelLine(0, first, second, third); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The value of the hexadecimal digit pairs from text[first] to text[last].
std::uint32_t HexField(const char* text, int first, int last) {
    std::uint32_t value = 0;
    for (int i = first; i <= last; ++i) value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
    return value;
}
}  // namespace

// ---- KQXMLComment and KQXMLTag ----

// A large document's tree is mostly tags: keeping them small keeps it in the caches.
static_assert(sizeof(KQXMLTag) <= 72);

void KQXMLComment::SetText(const char* text) {
    mText = "<!--";
    mText += text ? text : "";
    mText += "-->";
}

KQXMLTag* KQXMLTag::Create(const char* name) { return Create(name, KQXMLFile::Current()); }

// Inline in the teardown's walk, which resets every tag of a document.
[[gnu::always_inline]] inline void KQXMLTag::Reset(const KQString& released) {
    if (mNumAttributes != 0) DestroyAttributes();
    if (mContentSet) {
        if (!mContent.IsEmpty()) mContent.SetText(released);
        mContentSet = false;
    }
    mNext = nullptr;
    mFirstChild = nullptr;
    mLastChild = nullptr;
}

void KQXMLTag::Reset() { Reset(ReleasedText()); }

void KQXMLTag::DestroyAttributes() {
    // The records lie anywhere in the pool: fetch those of a few attributes ahead.
    constexpr std::uint32_t kAhead = 4;
    for (std::uint32_t i = 0; i < mNumAttributes && i < kAhead; ++i) PrefetchAttribute(i);
    for (std::uint32_t i = 0; i < mNumAttributes; ++i) {
        if (i + kAhead < mNumAttributes) PrefetchAttribute(i + kAhead);
        mAttributes[i].~KQXMLAttribute();
    }
    mNumAttributes = 0;
}

void KQXMLTag::ReserveAttributes(std::uint32_t count) {
    if (count <= mAttributeCapacity) return;
    std::uint32_t capacity = mAttributeCapacity == 0 ? count : mAttributeCapacity * 2;
    if (capacity < count) capacity = count;
    void* memory = KQXMLFile::StorageFor(mOwner).Allocate(sizeof(KQXMLAttribute) * capacity);
    if (!KQVERIFY(memory != NULL)) return;
    KQXMLAttribute* moved = static_cast<KQXMLAttribute*>(memory);
    for (std::uint32_t i = 0; i < mNumAttributes; ++i) {
        new (&moved[i]) KQXMLAttribute(std::move(mAttributes[i]));
        mAttributes[i].~KQXMLAttribute();
    }
    // The old storage stays with the document until it goes.
    mAttributes = moved;
    mAttributeCapacity = capacity;
}

void KQXMLTag::AppendAttribute(const KQString& name, const KQString& value) {
    if (mNumAttributes >= mAttributeCapacity) return;
    new (&mAttributes[mNumAttributes]) KQXMLAttribute(name, value);
    ++mNumAttributes;
}

bool KQXMLTag::GetContentBool() const {
    KQASSERT_TEXT(!mContent.IsEmpty(), "mContent.Value()");
    return mContent.GetText() == "TRUE";
}

KQGuid KQXMLTag::GetContentGuid() const {
    KQGuid guid;
    const KQString& text = mContent.GetText();
    if (text.IsEmpty()) {
        LogLine("KQXMLTag: GUID value not found", "", "");
        return guid;
    }
    if (text.Length() != 38) {
        LogLine("KQXMLTag: GUID value of ", text.CStr(), " is not the right length");
        return guid;
    }
    const char* s = text.CStr();
    guid.mData1 = HexField(s, 1, 8);
    guid.mData2 = static_cast<std::uint16_t>(HexField(s, 10, 13));
    guid.mData3 = static_cast<std::uint16_t>(HexField(s, 15, 18));
    guid.mData4[0] = static_cast<std::uint8_t>(HexField(s, 20, 21));
    guid.mData4[1] = static_cast<std::uint8_t>(HexField(s, 22, 23));
    for (int i = 0; i < 6; ++i) guid.mData4[2 + i] = static_cast<std::uint8_t>(HexField(s, 25 + 2 * i, 26 + 2 * i));
    return guid;
}

std::uint32_t KQXMLTag::GetNumChildren() const {
    std::uint32_t count = 0;
    for (const KQXMLTag* child = mFirstChild; child; child = child->mNext) ++count;
    return count;
}

const KQXMLAttribute& KQXMLTag::GetAttribute(std::uint32_t index) const {
    static const KQXMLAttribute sEmpty;
    if (!KQVERIFY_TEXT(index < mNumAttributes, "index < (UInt32)mAttributes.Size()")) return sEmpty;
    return mAttributes[index];
}

const KQXMLAttribute* KQXMLTag::FindAttribute(const char* name) const {
    if (!name) name = "";  // matches an empty name
    for (std::uint32_t i = 0; i < mNumAttributes; ++i) {
        if (KQIsName(mAttributes[i].GetNameText(), name)) return &mAttributes[i];
    }
    return nullptr;
}

bool KQXMLTag::GetAttributeValue(const char* name, KQString& value) const {
    const KQXMLAttribute* attribute = FindAttribute(name);
    if (attribute) value = attribute->GetValue();
    return attribute != nullptr;
}

void KQXMLTag::AddChild(KQXMLTag* child) {
    if (!KQVERIFY(child != NULL)) return;
    AppendChild(child);
}

void KQXMLTag::AddAttribute(const char* name, const char* value) {
    AddAttribute(KQString(name ? name : ""), KQString(value ? value : ""));
}

void KQXMLTag::AddAttribute(const char* name, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    AddAttribute(name, text);
}

void KQXMLTag::AddAttribute(const char* name, std::uint32_t value) { AddAttribute(name, static_cast<std::int32_t>(value)); }

void KQXMLTag::AddAttribute(const char* name, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    AddAttribute(name, text);
}

void KQXMLTag::AddAttribute(const KQString& name, const KQString& value) {
    ReserveAttributes(mNumAttributes + 1);
    AppendAttribute(name, value);
}

// ---- KQXMLFile ----

KQMemoryPool<KQXMLTag>* KQXMLFile::sTagPool = nullptr;
KQXMLTag* KQXMLFile::sLooseTags = nullptr;

KQMemoryPool<KQXMLTag>& KQXMLFile::MakeTagPool() {
    static KQMemoryPool<KQXMLTag> sPool(256, 4, 1, "XMLTags");
    sTagPool = &sPool;
    return sPool;
}

KQXMLFile* KQXMLFile::Current() { return sCurrentFile; }

KQXMLFile::AttributeStorage& KQXMLFile::StorageFor(KQXMLFile* owner) {
    // Never destroyed: tags made without a document may outlive every other static.
    static AttributeStorage* sLooseStorage = new AttributeStorage;
    return owner ? owner->mAttributeStorage : *sLooseStorage;
}

namespace {
// Room for a chunk's header before its usable bytes, keeping them aligned.
constexpr std::size_t kChunkHeader = (2 * sizeof(void*) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                     alignof(std::max_align_t);

// Chunks and parse buffers a document gave back, kept for the next ones: a data file read
// after another takes its memory from here instead of from the heap. Each is
// `size` bytes in all, its header included.
struct SpareChunk {
    char* mMemory = nullptr;
    std::size_t mSize = 0;
};
constexpr std::uint32_t kSpareChunks = 4;
constexpr std::size_t kLargestSpareChunk = 256 * 1024;
SpareChunk sSpareChunks[kSpareChunks];

// Memory of at least `size` bytes (a spare, when one fits without wasting most of it);
// `size` becomes what was taken. Null when out of memory.
char* TakeChunkMemory(std::size_t& size) {
    for (SpareChunk& spare : sSpareChunks) {
        if (spare.mMemory && spare.mSize >= size && spare.mSize / 4 <= size) {
            char* memory = spare.mMemory;
            size = spare.mSize;
            spare = SpareChunk();
            return memory;
        }
    }
    return new (std::nothrow) char[size];
}

void GiveChunkMemory(char* memory, std::size_t size) {
    if (size <= kLargestSpareChunk) {
        for (SpareChunk& spare : sSpareChunks) {
            if (!spare.mMemory) {
                spare.mMemory = memory;
                spare.mSize = size;
                return;
            }
        }
    }
    delete[] memory;
}
}  // namespace

bool KQXMLFile::AttributeStorage::MakeRoom(std::size_t bytes) {
    bytes = Aligned(bytes);
    if (static_cast<std::size_t>(mEnd - mNext) >= bytes) return true;
    mChunkSize = mChunkSize == 0 ? kFirstChunkSize : (mChunkSize < kLargestChunkSize ? mChunkSize * 2 : mChunkSize);
    std::size_t size = kChunkHeader + (bytes > mChunkSize ? bytes : mChunkSize);
    char* memory = TakeChunkMemory(size);
    if (!memory) return false;
    Chunk* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->mNext = mChunks;
    chunk->mSize = size;
    mChunks = chunk;
    mNext = memory + kChunkHeader;
    // A spare may be any size (parse buffers are as long as their text): its usable end
    // stays a whole number of alignment steps from its start, so no aligned take passes it.
    constexpr std::size_t kStep = alignof(std::max_align_t);
    mEnd = mNext + (size - kChunkHeader) / kStep * kStep;
    return true;
}

void* KQXMLFile::AttributeStorage::Allocate(std::size_t bytes) {
    if (!MakeRoom(bytes)) return nullptr;
    void* result = mNext;
    Take(bytes);
    return result;
}

char* KQXMLFile::AttributeStorage::NewBlock(std::size_t bytes) {
    std::size_t size = kChunkHeader + bytes;
    char* memory = TakeChunkMemory(size);
    if (!memory) return nullptr;
    reinterpret_cast<Chunk*>(memory)->mSize = size;
    return memory + kChunkHeader;
}

void KQXMLFile::AttributeStorage::FreeBlock(char* block) {
    if (!block) return;
    char* memory = block - kChunkHeader;
    GiveChunkMemory(memory, reinterpret_cast<Chunk*>(memory)->mSize);
}

void KQXMLFile::AttributeStorage::Adopt(char* block) {
    if (!block) return;
    Chunk* chunk = reinterpret_cast<Chunk*>(block - kChunkHeader);
    chunk->mNext = mChunks;
    mChunks = chunk;
}

void KQXMLFile::AttributeStorage::FreeAll() {
    while (mChunks) {
        Chunk* next = mChunks->mNext;
        GiveChunkMemory(reinterpret_cast<char*>(mChunks), mChunks->mSize);
        mChunks = next;
    }
    mNext = nullptr;
    mEnd = nullptr;
    mChunkSize = 0;
}

KQXMLFile::KQXMLFile() {
    GetTagPool();
    ReleaseTags(sLooseTags);
    StorageFor(nullptr).FreeAll();
    mOuter = sCurrentFile;
    sCurrentFile = this;
}

KQXMLFile::KQXMLFile(const char* rootName) : KQXMLFile() { mRoot = KQXMLTag::Create(rootName, this); }

KQXMLFile::~KQXMLFile() {
    // The parser is kept for the next document (one parse at a time).
    if (!sSpareParser) {
        sSpareParser = mParser;
    } else {
        delete mParser;
    }
    mParser = nullptr;
    // Documents may go in any order: unlink this one wherever it stands.
    if (sCurrentFile == this) {
        sCurrentFile = mOuter;
    } else {
        for (KQXMLFile* file = sCurrentFile; file; file = file->mOuter) {
            if (file->mOuter == this) {
                file->mOuter = mOuter;
                break;
            }
        }
    }
    ReleaseTags(mOwnedTags);
    mAttributeStorage.FreeAll();
    mRoot = nullptr;
}

void KQXMLFile::ReleaseTags(KQXMLTag*& list) {
    KQMemoryPool<KQXMLTag>& pool = GetTagPool();
    KQXMLTag* tag = list;
    list = nullptr;
    // Each tag lets go of at most two texts (its content and its name) for this one.
    const KQString* released = &ReleasedText();
    while (tag) {
        released = &StillReleased(*released);
        KQXMLTag* next = tag->mOwnedNext;
        if (next) {
            // The next tag's first records, while this one's go.
            for (std::uint32_t i = 0; i < next->mNumAttributes && i < 4; ++i) next->PrefetchAttribute(i);
            if (next->mOwnedNext) __builtin_prefetch(next->mOwnedNext);
        }
        tag->Reset(*released);
        // The attribute storage goes with its owner.
        tag->mAttributes = nullptr;
        tag->mAttributeCapacity = 0;
        if (!tag->mName.IsEmpty()) tag->mName = *released;
        tag->mOwnedNext = nullptr;
        tag->mOwner = nullptr;
        pool.Free(tag);
        tag = next;
    }
}

bool KQXMLFile::Parse(std::istream& in, const char* fileName) {
    if (!mParser) {
        mParser = sSpareParser ? sSpareParser : new KQXMLParser();
        sSpareParser = nullptr;
        mParser->SetOwner(this);
    }
    mFileName = fileName ? fileName : "";
    return mParser->Parse(in, nullptr, fileName);
}

KQXMLTag* KQXMLFile::GetRootTag(const char* name) const {
    if (!KQVERIFY_TEXT(mParser != nullptr, "mParser")) return nullptr;
    KQXMLTag* root = mParser->GetRoot();
    if (root && name && root->GetName() == name) return root;
    return nullptr;
}

const char* KQXMLFile::GetErrorText() const {
    if (!KQVERIFY_TEXT(mParser != nullptr, "mParser")) return "";
    return mParser->GetErrorText();
}

KQXMLTag* KQXMLFile::GetRoot() const {
    KQASSERT_TEXT(mRoot != nullptr, "mRoot");
    return mRoot;
}

void KQXMLFile::Write(std::ostream& out, bool attributesOnSeparateLines) const {
    WriteTree(out, mRoot, attributesOnSeparateLines);
}

void KQXMLFile::WriteTree(std::ostream& out, const KQXMLTag* root, bool attributesOnSeparateLines) {
    if (root) WriteTag(out, root, 0, attributesOnSeparateLines);
    out.put('\n');
}

void KQXMLFile::WriteTag(std::ostream& out, const KQXMLTag* tag, std::uint32_t depth, bool attributesOnSeparateLines) {
    WriteTabs(out, depth);
    out << '<' << tag->mName;
    for (std::uint32_t i = 0; i < tag->mNumAttributes; ++i) {
        const KQXMLAttribute& attribute = tag->mAttributes[i];
        if (attributesOnSeparateLines) {
            out.put('\n');
            WriteTabs(out, depth + 1);
        } else {
            out.put(' ');
        }
        out << attribute.GetName() << " = \"";
        WriteEscaped(out, attribute.GetValue());
        out.put('"');
    }
    if (tag->mFirstChild) {
        out.put('>');
        for (const KQXMLTag* child = tag->mFirstChild; child; child = child->mNext) {
            out << std::endl;
            WriteTag(out, child, depth + 1, attributesOnSeparateLines);
        }
        out.put('\n');
        WriteTabs(out, depth);
        out << "</" << tag->mName << '>';
    } else if (!tag->mContent.IsEmpty()) {
        out.put('>');
        WriteEscaped(out, tag->mContent.GetText());
        out << "</" << tag->mName << '>';
    } else {
        out << "/>";
    }
}

KQXMLTag* KQXMLFile::NewTag(const char* name) { return KQXMLTag::Create(name, this); }

KQXMLTag* KQXMLFile::NewStringTag(const char* name, const char* text) {
    KQXMLTag* tag = NewTag(name);
    if (tag) tag->SetContent(text);
    return tag;
}

KQXMLTag* KQXMLFile::NewFloatTag(const char* name, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return NewStringTag(name, text);
}

KQXMLTag* KQXMLFile::NewIntTag(const char* name, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return NewStringTag(name, text);
}

KQXMLTag* KQXMLFile::NewIntTag(const char* name, std::uint32_t value) { return NewIntTag(name, static_cast<std::int32_t>(value)); }

KQXMLTag* KQXMLFile::NewBoolTag(const char* name, bool value) { return NewStringTag(name, value ? "TRUE" : "FALSE"); }

KQXMLTag* KQXMLFile::NewGuidTag(const char* name, const KQGuid& guid) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%.8x-%.4x-%.4x-%.2x%.2x-%.2x%.2x%.2x%.2x%.2x%.2x}", static_cast<unsigned>(guid.mData1),
                  static_cast<unsigned>(guid.mData2), static_cast<unsigned>(guid.mData3), guid.mData4[0], guid.mData4[1],
                  guid.mData4[2], guid.mData4[3], guid.mData4[4], guid.mData4[5], guid.mData4[6], guid.mData4[7]);
    KQASSERT(::strlen( buf ) < 39);
    return NewStringTag(name, buf);
}

void KQXMLFile::FormatVector3(const KQVector3& vector, char* buffer, std::size_t bufferSize) {
    if (!buffer || bufferSize == 0) return;
    std::snprintf(buffer, bufferSize, "%.2f;%.2f;%.2f;", static_cast<double>(vector.x), static_cast<double>(vector.y),
                  static_cast<double>(vector.z));
}

KQVector3 KQXMLFile::ReadFloatList(const KQString& text, const char* fileName) {
    KQVector3 vector;
    ReadFloatList(text, vector, fileName);
    return vector;
}

bool KQXMLFile::ReadFloatList(const char* text, KQVector3& vector, const char* fileName) {
    float components[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t v3Index = 0;
    // Each field is read where it lies: a number stops at the ";" or zero that ends it.
    for (const char* p = text; *p != '\0' && v3Index < 3;) {
        const char* const field = p;
        // Mostly a plain decimal ends the field: it is read in the one pass.
        double plain;
        if (KQReadPlainDecimal(p, plain) && (*p == ';' || *p == '\0')) {
            components[v3Index++] = static_cast<float>(plain);
            if (*p == ';') ++p;
            continue;
        }
        p = field;
        while (*p != '\0' && *p != ';') ++p;
        if (!KQVERIFY_TEXT(static_cast<std::size_t>(p - field) < kFloatFieldSize, "bufferIndex < 128")) {
            // A field no number needs: the whole list is refused.
            KQChannelLine(0, "KQXMLFile: ", (fileName && *fileName ? fileName : "(unnamed)"),
                          ": float list field longer than ", kFloatFieldSize - 1, " characters refused");
            vector = KQVector3(0.0f, 0.0f, 0.0f);
            return false;
        }
        if (*p == ';') {
            components[v3Index++] = static_cast<float>(KQReadDouble(field));
            ++p;
        } else if (p > field) {
            // A last field with no ";" after it ("1;2;3") is read as well.
            components[v3Index++] = static_cast<float>(KQReadDouble(field));
        }
    }
    vector = KQVector3(components[0], components[1], components[2]);
    KQASSERT(v3Index == 3);
    return v3Index == 3;
}
