// One element of an XML document (KQXMLTag) with its attributes and text content. Tags
// come from a shared pool and belong to the KQXMLFile they were made for, until it goes.
#pragma once

#include <cstdint>
#include <new>

#include "core/streams/KQGuid.h"
#include "core/text/KQString.h"

class KQXMLFile;

// A name and a value; setting either from a null or empty text stores an empty text.
// A parsed attribute keeps its value as a span of its document's text until the value
// is first read (most values of a large document never are); a copy holds the value.
// The span ends in a zero there, so numbers are read from it without making a string.
class KQXMLAttribute {
public:
    KQXMLAttribute() { new (&mValue) KQString(); }
    KQXMLAttribute(const KQString& name, const KQString& value) : mName(name) { new (&mValue) KQString(value); }
    KQXMLAttribute(const KQXMLAttribute& other) : mName(other.mName) { new (&mValue) KQString(other.GetValue()); }
    KQXMLAttribute& operator=(const KQXMLAttribute& other) {
        if (this != &other) {
            mName = other.mName;
            SetValue(other.GetValue());
        }
        return *this;
    }
    ~KQXMLAttribute() {
        if (!mPendingText) mValue.~KQString();
    }

    const KQString& GetName() const { return mName; }
    const KQString& GetValue() const {
        if (mPendingText) [[unlikely]] MakeValue();
        return mValue;
    }
    // The value's characters and a terminating zero, without making its string: where a
    // parsed value still lies in the document's text, they are read there.
    const char* GetValueText() const { return mPendingText ? mPendingText : mValue.CStr(); }
    void SetName(const char* name) { mName = name ? name : ""; }
    void SetName(const KQString& name) { mName = name; }
    void SetValue(const char* value) { SetValue(KQString(value ? value : "")); }
    void SetValue(const KQString& value) {
        if (mPendingText) {
            mPendingText = nullptr;
            new (&mValue) KQString(value);
        } else {
            mValue = value;
        }
    }

private:
    friend class KQXMLParser;
    friend class KQXMLTag;

    // For the reader: the name shares the given string, or, without one, is made from
    // its characters; the value stays in the document's text, which must outlive the
    // attribute (both belong to the document) and holds a zero after its characters.
    struct Text {
        const KQString* mShared;
        const char* mChars;
        unsigned short mLength;
    };
    KQXMLAttribute(const Text& name, const char* valueChars, unsigned short valueLength)
        : mName(name.mShared ? KQString(*name.mShared) : KQString(name.mChars, name.mLength)),
          mPendingText(valueChars ? valueChars : ""),
          mPendingLength(valueLength) {}
    // Moving within the document keeps a value that was not read yet in its text.
    KQXMLAttribute(KQXMLAttribute&& other) noexcept
        : mName(other.mName), mPendingText(other.mPendingText), mPendingLength(other.mPendingLength) {
        if (!mPendingText) new (&mValue) KQString(other.mValue);
    }
    KQXMLAttribute& operator=(KQXMLAttribute&&) = delete;

    // Makes the string of a value still in the document's text.
    void MakeValue() const;
    // The value's string record, or null while the value has none yet.
    const void* GetValueRecord() const { return mPendingText ? nullptr : mValue.GetStringValue(); }

    KQString mName;
    // Holds a string only while mPendingText is null.
    union {
        mutable KQString mValue;
    };
    mutable const char* mPendingText = nullptr;
    unsigned short mPendingLength = 0;
};

// The text of an element. Held by value in every tag, so it has no virtual table: a
// large document's tags stay small.
class KQXMLContent {
public:
    void SetText(const char* text) { mText = text ? text : ""; }
    // Shares the string's text instead of copying it.
    void SetText(const KQString& text) { mText = text; }
    const KQString& GetText() const { return mText; }
    bool IsEmpty() const { return mText.IsEmpty(); }

protected:
    KQString mText;
};

// A content that holds a comment: "<!--", the text and "-->".
class KQXMLComment : public KQXMLContent {
public:
    void SetText(const char* text);
    void SetText(const KQString& text) { SetText(text.CStr()); }
};

class KQXMLTag {
public:
    KQXMLTag() = default;
    ~KQXMLTag() { DestroyAttributes(); }
    // Tags live in the pool and in their document's list: they are never copied.
    KQXMLTag(const KQXMLTag&) = delete;
    KQXMLTag& operator=(const KQXMLTag&) = delete;

    // A reset tag from the pool, named when a name is given. It belongs to the most
    // recently constructed KQXMLFile still alive; KQXMLFile's factories name their own.
    static KQXMLTag* Create(const char* name = nullptr);
    static KQXMLTag* Create(const char* name, KQXMLFile* owner);

    // Empties the attributes and the content and clears both links; the name stays.
    void Reset();

    const KQString& GetName() const { return mName; }
    const KQString& GetContent() const { return mContent.GetText(); }
    // True only for the content "TRUE"; asserts that there is a content.
    bool GetContentBool() const;
    // The content read as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; the zero GUID, with
    // a log line, when it is missing or not 38 characters long.
    KQGuid GetContentGuid() const;
    KQXMLTag* GetFirstChild() const { return mFirstChild; }
    KQXMLTag* GetNext() const { return mNext; }
    std::uint32_t GetNumChildren() const;
    std::uint32_t GetNumAttributes() const { return mNumAttributes; }
    // Asserts the index; out of range answers an empty attribute.
    const KQXMLAttribute& GetAttribute(std::uint32_t index) const;
    // The value of the first attribute of that name (exact match); false when none.
    bool GetAttributeValue(const char* name, KQString& value) const;

    void SetName(const char* name) { mName = name ? name : ""; }
    void SetName(const KQString& name) { mName = name; }
    void SetContent(const char* text) {
        mContent.SetText(text);
        mContentSet = true;
    }
    void SetContent(const KQString& text) {
        mContent.SetText(text);
        mContentSet = true;
    }
    // Appends at the end of the children.
    void AddChild(KQXMLTag* child);
    // Attributes keep the order they were added in, duplicates included. Integers are
    // written in decimal as signed 32-bit numbers, floats with "%g".
    void AddAttribute(const char* name, const char* value);
    void AddAttribute(const char* name, std::int32_t value);
    void AddAttribute(const char* name, std::uint32_t value);
    void AddAttribute(const char* name, float value);
    void AddAttribute(const KQString& name, const KQString& value);
    // Comments in an element's content are read and dropped.
    void AddComment(const char*) {}

private:
    friend class KQXMLFile;
    friend class KQXMLParser;

    // Makes room for `count` attributes in all; the storage comes from the owning
    // document and doubles as it grows, so adding N attributes costs time in N.
    void ReserveAttributes(std::uint32_t count);
    // Appends one attribute; there must be room for it.
    void AppendAttribute(const KQString& name, const KQString& value);
    void DestroyAttributes();
    // Asks the processor for the string records of one attribute ahead of their use.
    void PrefetchAttribute(std::uint32_t index) const;

    KQString mName;
    // The attributes in the order they were added; their storage belongs to mOwner's
    // document (or to the tags made without one) and goes with it.
    KQXMLAttribute* mAttributes = nullptr;
    std::uint32_t mNumAttributes = 0;
    std::uint32_t mAttributeCapacity : 31 = 0;
    // Whether SetContent has run since the last Reset: an empty tag is reset without
    // looking at its content's record, which a large document's teardown would fetch.
    std::uint32_t mContentSet : 1 = false;
    KQXMLContent mContent;
    KQXMLTag* mNext = nullptr;
    KQXMLTag* mFirstChild = nullptr;
    // The last child, so that appending does not walk the children.
    KQXMLTag* mLastChild = nullptr;
    // The next tag of the same owner (document, or the list of tags made without one).
    KQXMLTag* mOwnedNext = nullptr;
    KQXMLFile* mOwner = nullptr;  // null for a tag made without a document
};
