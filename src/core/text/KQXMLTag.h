// One element of an XML document (KQXMLTag) with its attributes and text content. Tags
// come from a shared pool and belong to the KQXMLFile they were made for, until it goes.
#pragma once

#include <cstdint>
#include <new>

#include "core/streams/KQGuid.h"
#include "core/text/KQString.h"

class KQXMLFile;

// A name and a value; setting either from a null or empty text stores an empty text.
// A parsed attribute keeps its name and its value as spans of its document's text until
// they are first asked for as strings (most names are only compared, and most values of
// a large document never read); a copy holds both. Each span ends in a zero there, so
// names are compared and numbers read from it without making a string.
class KQXMLAttribute {
public:
    KQXMLAttribute() {
        new (&mName) KQString();
        new (&mValue) KQString();
    }
    KQXMLAttribute(const KQString& name, const KQString& value) {
        new (&mName) KQString(name);
        new (&mValue) KQString(value);
    }
    KQXMLAttribute(const KQXMLAttribute& other) {
        new (&mName) KQString(other.GetName());
        new (&mValue) KQString(other.GetValue());
    }
    KQXMLAttribute& operator=(const KQXMLAttribute& other) {
        if (this != &other) {
            SetName(other.GetName());
            SetValue(other.GetValue());
        }
        return *this;
    }
    ~KQXMLAttribute() {
        if (!mPendingName) mName.~KQString();
        if (!mPendingText) mValue.~KQString();
    }

    const KQString& GetName() const {
        if (mPendingName) [[unlikely]] MakeName();
        return mName;
    }
    // The name's characters and a terminating zero, without making its string.
    const char* GetNameText() const { return mPendingName ? mPendingName : mName.CStr(); }
    const KQString& GetValue() const {
        if (mPendingText) [[unlikely]] MakeValue();
        return mValue;
    }
    // The value's characters and a terminating zero, without making its string: where a
    // parsed value still lies in the document's text, they are read there.
    const char* GetValueText() const { return mPendingText ? mPendingText : mValue.CStr(); }
    void SetName(const char* name) { SetName(KQString(name ? name : "")); }
    void SetName(const KQString& name) {
        if (mPendingName) {
            mPendingName = nullptr;
            new (&mName) KQString(name);
        } else {
            mName = name;
        }
    }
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

    // For the reader: the name and the value stay in the document's text, which must
    // outlive the attribute (both belong to the document) and holds a zero after each.
    KQXMLAttribute(const char* nameChars, unsigned short nameLength, const char* valueChars, unsigned short valueLength)
        : mPendingName(nameChars),
          mPendingText(valueChars ? valueChars : ""),
          mPendingNameLength(nameLength),
          mPendingLength(valueLength) {}
    // Moving within the document keeps a name or value that was not asked for in its text.
    KQXMLAttribute(KQXMLAttribute&& other) noexcept
        : mPendingName(other.mPendingName),
          mPendingText(other.mPendingText),
          mPendingNameLength(other.mPendingNameLength),
          mPendingLength(other.mPendingLength) {
        if (!mPendingName) new (&mName) KQString(other.mName);
        if (!mPendingText) new (&mValue) KQString(other.mValue);
    }
    KQXMLAttribute& operator=(KQXMLAttribute&&) = delete;

    // Make the string of a name or value still in the document's text.
    void MakeName() const;
    void MakeValue() const;
    // The name's and the value's string records, or null while one has none yet.
    const void* GetNameRecord() const { return mPendingName ? nullptr : mName.GetStringValue(); }
    const void* GetValueRecord() const { return mPendingText ? nullptr : mValue.GetStringValue(); }

    // Each holds a string only while its pending text is null.
    union {
        mutable KQString mName;
    };
    union {
        mutable KQString mValue;
    };
    mutable const char* mPendingName = nullptr;
    mutable const char* mPendingText = nullptr;
    unsigned short mPendingNameLength = 0;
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
    static KQXMLTag* Create(const char* name, KQXMLFile* owner);  // inline in KQXMLFile.h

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
    // All the attributes in order, GetNumAttributes() of them, for a walk over each one.
    const KQXMLAttribute* GetAttributes() const { return mAttributes; }
    // The value of the first attribute of that name (exact match); false when none.
    bool GetAttributeValue(const char* name, KQString& value) const;
    // The first attribute of that name (exact match; null matches an empty name), or null.
    const KQXMLAttribute* FindAttribute(const char* name) const;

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

    // Reset, with the content let go of for `released`, an empty text.
    void Reset(const KQString& released);
    // Makes room for `count` attributes in all; the storage comes from the owning
    // document and doubles as it grows, so adding N attributes costs time in N.
    void ReserveAttributes(std::uint32_t count);
    // AddChild of a child known to be there, inline for the parser.
    void AppendChild(KQXMLTag* child) {
        child->mNext = nullptr;
        if (mLastChild) {
            mLastChild->mNext = child;
        } else {
            mFirstChild = child;
        }
        mLastChild = child;
    }
    // Appends one attribute; there must be room for it.
    void AppendAttribute(const KQString& name, const KQString& value);
    void DestroyAttributes();
    // Asks the processor for the string records of one attribute ahead of their use.
    void PrefetchAttribute(std::uint32_t index) const {
        if (const void* record = mAttributes[index].GetNameRecord()) __builtin_prefetch(record, 1);
        if (const void* record = mAttributes[index].GetValueRecord()) __builtin_prefetch(record, 1);
    }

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
