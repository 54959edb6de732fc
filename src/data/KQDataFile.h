// KQDataFile: the base of every game data file: a version, the registered file name and a
// loaded flag, the XML load and save steps every reader shares, and the binary form.
// Load and Save never throw and never leave a half-read object: a failed load logs one
// line on channel 0, answers false and leaves the defaults.
//
// A subclass with an XML form names itself and its root element, implements ReadTags
// (the root's children, in document order, unknown ones skipped) and WriteTags, and
// forwards Load and Save to LoadXML and SaveXML; LoadFromStream parses an open stream. Values inside
// elements follow KQDataValues.h. A subclass with a binary form calls the base Read and
// Write first and adds its own sizes to GetStreamSize.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"

class KQXMLTag;

class KQDataFile : public KQObject {
public:
    // Each subclass passes its current version and sets its own fields to their defaults.
    explicit KQDataFile(float currentVersion) : mVersion(currentVersion), mCurrentVersion(currentVersion) {}
    ~KQDataFile() override = default;

    // Classes that travel by class id override it; the base asserts and answers 0.
    std::uint16_t GetClassID() const override;
    // The binary form of the base: the version (4-byte float), then the file name.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // Reads the file of a lower-case name of the mod file system; true when it was read.
    virtual bool Load(const KQString& path) = 0;
    // Writes the object in its XML form; true when the file was written.
    virtual bool Save(const KQString& path) = 0;
    // Reads the XML form from an open text stream (the data manager hands over the
    // files of its data glob this way); it does not call SetDefaults first.
    virtual bool LoadFromStream(std::istream& in) { return ParseXML(in); }
    // Writes the XML form to an open text stream, exactly as Save writes the file.
    void WriteXML(std::ostream& out) const;
    // Every field back to its default (the version to the current one); lists emptied.
    virtual void SetDefaults() = 0;
    // The exact number of bytes Write produces: 8 plus the file name's length here.
    virtual std::uint32_t GetStreamSize() const;

    // The name under which the data manager registered the file; Load leaves it alone.
    void SetFileName(const KQString& name) { mFileName = name; }
    const KQString& GetFileName() const { return mFileName; }
    void SetLoaded(bool loaded) { mLoaded = loaded; }
    bool IsLoaded() const { return mLoaded; }
    float GetVersion() const { return mVersion; }
    float GetCurrentVersion() const { return mCurrentVersion; }

protected:
    // The class name that begins every log line ("CampaignFile") and the root element.
    virtual const char* GetDataClassName() const = 0;
    virtual const char* GetRootName() const { return GetDataClassName(); }
    // The name that begins the line of a failed save (a few files spell it otherwise).
    virtual const char* GetSaveLogName() const { return GetDataClassName(); }
    // The root's children of a document whose root is right. The "VersionNumber"
    // element is read by ReadVersion; a class that has one calls it from here.
    virtual void ReadTags(const KQXMLTag& root) { (void)root; }
    // Appends the object's elements to the root in the file's fixed order.
    virtual void WriteTags(KQXMLTag& root) const { (void)root; }

    // The common load: SetDefaults, open through the mod file system, parse the whole
    // text, close, check the root by exact name, ReadTags.
    bool LoadXML(const KQString& path);
    // The parse and root check on an open text stream, then ReadTags; no SetDefaults.
    bool ParseXML(std::istream& in);
    // The common save: a document with the root, WriteTags, then the written form
    // (no declaration, tab indent, attributes on the element's line).
    bool SaveXML(const KQString& path) const;

    // "VersionNumber": reading stores it in the version (no number reads as 0);
    // writing puts it first, with "%f".
    // A version that is not a finite number is refused with a log line.
    void ReadVersion(const KQXMLTag& tag);
    void WriteVersion(KQXMLTag& root) const;
    static float ReadVersionText(const KQXMLTag& tag);
    void ResetVersion() { mVersion = mCurrentVersion; }

    // The name of the file being read, for log lines: the path LoadXML opened, else the
    // registered file name.
    const KQString& GetReadName() const { return mReadName.IsEmpty() ? mFileName : mReadName; }

    // One line on channel 0: the class name, ": " and the text (nothing when the
    // channel does not exist).
    void LogLine(const char* text, const char* more = nullptr, const char* last = nullptr) const;
    // The same line under another class name; a warning reaches the terminal as well.
    static void LogLineAs(const char* className, const char* text, const char* more = nullptr,
                          const char* last = nullptr, bool warning = false);

    bool mLoaded = false;
    float mVersion;
    KQString mFileName;

private:
    float mCurrentVersion;
    KQString mReadName;
};
