// KQXMLFile: one XML document of the engine's dialect, parsed from a stream or built and
// written in the engine's layout (tabs, name = "value"). Its tags live until it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQMemoryPool.h"
#include "core/math/KQVector.h"
#include "core/streams/KQGuid.h"
#include "core/text/KQString.h"
#include "core/text/KQXMLTag.h"

class KQXMLParser;

class KQXMLFile {
public:
    // Characters of one ReadFloatList field; longer fields are refused.
    static constexpr std::uint32_t kFloatFieldSize = 128;

    // For reading: no root until Parse.
    KQXMLFile();
    // For writing: a root element of the given name.
    explicit KQXMLFile(const char* rootName);
    // Gives this document's tags back to the pool.
    ~KQXMLFile();
    KQXMLFile(const KQXMLFile&) = delete;
    KQXMLFile& operator=(const KQXMLFile&) = delete;

    // Parses one element from the stream (replacing an earlier parse; the earlier tags
    // stay until the document goes). `fileName` names the file in the log line of a
    // refused document. True when the text was read without error.
    bool Parse(std::istream& in, const char* fileName = nullptr);
    // The parsed root when its name is exactly `name`, else null. Asserts a parse.
    KQXMLTag* GetRootTag(const char* name) const;
    // After a failed Parse: "XML Parse Error - syntax error", "... - unexpected end of
    // file", "... - token too long" or "... - elements nested too deeply".
    const char* GetErrorText() const;
    // The file name given to Parse (empty when none was).
    const KQString& GetFileName() const { return mFileName; }

    // The root of a document being written; asserts there is one.
    KQXMLTag* GetRoot() const;
    // Writes the tree from the root and a final line feed. Attributes go on the tag's
    // line, or one per line with attributesOnSeparateLines.
    void Write(std::ostream& out, bool attributesOnSeparateLines = false) const;
    // The same layout for any tree, such as a parsed one (nothing but the line feed for null).
    static void WriteTree(std::ostream& out, const KQXMLTag* root, bool attributesOnSeparateLines = false);

    // New tags of this document with the given name and content.
    KQXMLTag* NewTag(const char* name);
    KQXMLTag* NewStringTag(const char* name, const char* text);
    KQXMLTag* NewFloatTag(const char* name, float value);  // "%f"
    KQXMLTag* NewIntTag(const char* name, std::int32_t value);
    KQXMLTag* NewIntTag(const char* name, std::uint32_t value);  // as a signed number
    KQXMLTag* NewBoolTag(const char* name, bool value);          // "TRUE" or "FALSE"
    KQXMLTag* NewGuidTag(const char* name, const KQGuid& guid);  // "{xxxxxxxx-xxxx-...}"

    // "%.2f;%.2f;%.2f;" into the buffer, cut to its size.
    static void FormatVector3(const KQVector3& vector, char* buffer, std::size_t bufferSize);
    template <std::size_t N>
    static void FormatVector3(const KQVector3& vector, char (&buffer)[N]) {
        FormatVector3(vector, buffer, N);
    }
    // Reads three ";"-separated decimal fields ("1.00;2.00;3.00;"; the last ";" may be
    // left out); text after the third ";" is ignored. Missing components are 0. A field of kFloatFieldSize or
    // more characters refuses the whole list (zero vector, log line naming fileName).
    static KQVector3 ReadFloatList(const KQString& text, const char* fileName = nullptr);
    static bool ReadFloatList(const KQString& text, KQVector3& vector, const char* fileName = nullptr) {
        return ReadFloatList(text.CStr(), vector, fileName);
    }
    // The same of characters ending in a zero.
    static bool ReadFloatList(const char* text, KQVector3& vector, const char* fileName = nullptr);

    // The shared pool of every document's tags (made on the first call).
    static KQMemoryPool<KQXMLTag>& GetTagPool() { return sTagPool ? *sTagPool : MakeTagPool(); }

private:
    friend class KQXMLTag;
    friend class KQXMLParser;

    // Memory for the attributes of a group of tags, taken in growing chunks and given
    // back all at once when the group goes (a few chunks are kept for later groups).
    class AttributeStorage {
    public:
        void* Allocate(std::size_t bytes);
        // The free bytes at the end of the current chunk: a run of objects whose number is
        // not known yet is built there, made room for as it grows (a new chunk when there is
        // too little; false when out of memory), and taken once it is complete. Nothing
        // else may be allocated from the storage in between.
        char* GetFree() const { return mNext; }
        std::size_t GetRoom() const { return static_cast<std::size_t>(mEnd - mNext); }
        bool MakeRoom(std::size_t bytes);
        void Take(std::size_t bytes) { mNext += Aligned(bytes); }
        void FreeAll();
        // A block of `bytes` usable bytes made apart from any storage, which Adopt may
        // later hand to one; FreeBlock frees one that was not handed over (null: nothing).
        static char* NewBlock(std::size_t bytes);
        static void FreeBlock(char* block);
        // The storage takes the block and frees it with its chunks.
        void Adopt(char* block);

    private:
        static std::size_t Aligned(std::size_t bytes) {
            return (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
        }
        struct Chunk {
            Chunk* mNext;
            std::size_t mSize;  // in all, this header included
        };
        Chunk* mChunks = nullptr;
        char* mNext = nullptr;
        char* mEnd = nullptr;
        std::size_t mChunkSize = 0;
    };
    // The storage of `owner`'s tags, or of the tags made without a document.
    static AttributeStorage& StorageFor(KQXMLFile* owner);

    // The document that tags made without a named owner join: the most recently
    // constructed one still alive, or null.
    static KQXMLFile* Current();
    // The tag joins the tags of `owner`, or those made without a document.
    static void Adopt(KQXMLFile* owner, KQXMLTag* tag) {
        KQXMLTag*& tags = owner ? owner->mOwnedTags : sLooseTags;
        tag->mOwnedNext = tags;
        tags = tag;
    }
    static void ReleaseTags(KQXMLTag*& list);
    static void WriteTag(std::ostream& out, const KQXMLTag* tag, std::uint32_t depth, bool attributesOnSeparateLines);

    KQXMLTag* mRoot = nullptr;
    KQXMLParser* mParser = nullptr;
    KQString mFileName;
    KQXMLTag* mOwnedTags = nullptr;  // every tag this document took from the pool
    KQXMLFile* mOuter = nullptr;     // the document that was current before this one
    AttributeStorage mAttributeStorage;

    // The tag pool once it is made: every tag made and freed asks for it, so the question is
    // one test of this rather than of the pool's guard.
    static KQMemoryPool<KQXMLTag>* sTagPool;
    [[gnu::noinline]] static KQMemoryPool<KQXMLTag>& MakeTagPool();
    // Tags made while no document was alive; the next document's construction frees them.
    static KQXMLTag* sLooseTags;
};

// Inline where most tags are made, in the parser.
inline KQXMLTag* KQXMLTag::Create(const char* name, KQXMLFile* owner) {
    // A tag comes from the pool reset: built new, or given back by ReleaseTags, the only
    // way back, which resets it.
    KQXMLTag* tag = KQXMLFile::GetTagPool().Allocate();
    if (!tag) return nullptr;
    if (name) tag->SetName(name);
    tag->mOwner = owner;
    KQXMLFile::Adopt(owner, tag);
    return tag;
}
