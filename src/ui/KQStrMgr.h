// KQStrMgr: the string-table manager: every text the interface shows, in numbered tables
// addressed by 32-bit string ids (table << 20 | entry) and in a map of text keys, read from
// the string resource file and the key text file. One instance, made by the game manager
// at start-up; it answers the subsystems below through IKQStringTable.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray16.h"
#include "core/containers/KQMap.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "ui/IKQStringTable.h"
#include "ui/strings/KQStringTable.h"

class KQStrMgr : public KQServiceSlot<KQStrMgr>, public IKQStringTable {
public:
    static constexpr const char* kVersionString = "vok";
    static constexpr std::uint32_t kVersionNumber = 20020514;

    // Makes the manager when none exists (and installs it as IKQStringTable); answers it.
    static KQStrMgr* Create();
    static KQStrMgr* Instance() { return KQServiceSlot<KQStrMgr>::Get(); }
    static void Destroy();
    ~KQStrMgr() override;

    static std::uint32_t TableOf(std::uint32_t id) { return id >> 20; }
    static std::uint32_t EntryOf(std::uint32_t id) { return id & 0xFFFFFu; }

    // The text of the id, sharing the stored text. A missing entry answers "NULL table=<name>,
    // idx=<entry>", a table that is not loaded "NULL table=<table index>, idx=<entry>".
    KQUnicodeString GetString(std::uint32_t id) const;
    // The text of the id (or its miss text) with %0..%9 replaced by the arguments.
    KQUnicodeString GetString(std::uint32_t id, const char16_t* a0, const char16_t* a1 = nullptr,
                              const char16_t* a2 = nullptr, const char16_t* a3 = nullptr,
                              const char16_t* a4 = nullptr, const char16_t* a5 = nullptr,
                              const char16_t* a6 = nullptr, const char16_t* a7 = nullptr,
                              const char16_t* a8 = nullptr, const char16_t* a9 = nullptr) const;
    // The keyed text, or "!find key [<key>]".
    KQUnicodeString GetString(const char* key) const;
    bool HasString(std::uint32_t id) const;
    bool HasKey(const char* key) const;

    // The table of that index, null when it is not loaded.
    KQStringTable* GetTable(std::uint32_t index) const {
        return index < mTables.Size() ? mTables[static_cast<std::uint16_t>(index)] : nullptr;
    }
    std::uint16_t GetTableCount() const { return mTables.Size(); }
    // Appends a table (ownership passes); answers its index, -1 (the table deleted) when full.
    std::int32_t AddTable(KQStringTable* table);
    // Inserts a pair; a key already held keeps its text.
    void AddKey(const KQUnicodeString& key, const KQUnicodeString& text);
    void ClearKeys() { mKeys.Clear(); }
    std::uint32_t GetKeyCount() const { return static_cast<std::uint32_t>(mKeys.GetCount()); }

    // Appends the tables and keys of a string resource file. A file that does not open is
    // logged and changes nothing; a short or damaged one is refused whole with a line naming
    // it. False in both cases.
    bool ReadBinary(const char* path);
    bool ReadBinary(std::istream& in, const char* name);
    // Adds or replaces keys from a key text file (KEY "text" a line, // comments).
    bool ReadText(const char* path);
    bool ReadText(std::istream& in, const char* name);
    // Regenerates the table-number header when a header name is set, then writes every table
    // and key as a string resource file.
    bool WriteBinary(const char* path);
    // Writes the header of table numbers through "tmp.kqf" beside it; a header whose lines
    // would not change is left untouched.
    bool WriteHeader(const char* headerPath);
    // The folder (with its trailing separator) and base name of the generated header; the
    // name is also its namespace and enum name. Both are empty unless a tool sets them.
    void SetHeader(const KQUnicodeString& prefix, const KQUnicodeString& name) {
        mHeaderPrefix = prefix;
        mHeaderName = name;
    }

    const KQString& GetFileTag() const { return mFileTag; }
    std::uint32_t GetFileVersion() const { return mFileVersion; }

    // IKQStringTable: the entry's text; false, text untouched, when no loaded table holds it.
    bool GetText(std::int32_t stringId, KQUnicodeString& text) const override;

    // Every key in ascending order, for the writer and the tools.
    const KQMap<KQUnicodeString, KQUnicodeString>& GetKeys() const { return mKeys; }

private:
    KQStrMgr() = default;

    KQUnicodeString mHeaderPrefix;
    KQUnicodeString mHeaderName;
    mutable KQUnicodeString mKeyScratch;
    KQArray16<KQStringTable*> mTables;
    KQMap<KQUnicodeString, KQUnicodeString> mKeys;
    KQString mFileTag;
    std::uint32_t mFileVersion = 0;
};
