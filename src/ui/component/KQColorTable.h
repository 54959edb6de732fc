// KQColorTable and KQColorTableMgr: the interface's palette, read from the UI resource file's
// colour-table block and named by 32-bit colour ids (table << 20 | entry in the low 16 bits).
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"
#include "render/KQColor.h"

// One table of colours, in file order; entries are addressed by the low 16 bits of an index.
class KQColorTable {
public:
    KQColorTable() : mName(u"Color") {}
    explicit KQColorTable(const KQUnicodeString& name) : mName(name) {}

    // One table record: a u16 count, then count x four floats (red, green, blue, alpha). A
    // count the stream cannot hold is a file error (KQFatalError) and leaves the table empty.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    // Whether the low 16 bits of index name an entry.
    bool HasColor(std::uint32_t index) const { return (index & 0xFFFFu) < mColors.Size(); }
    // The entry (transparent black for one the table does not hold).
    KQColor GetColor(std::uint32_t index) const;
    const KQColor& GetColorRef(std::uint32_t index) const { return mColors[static_cast<std::uint16_t>(index & 0xFFFFu)]; }
    std::uint32_t GetARGB(std::uint32_t index) const { return GetColor(index).ToARGB(); }

    // Appends a colour and answers its index (-1 when the table is full).
    std::int32_t AddColor(const KQColor& color);
    std::int32_t AddColor(int red, int green, int blue, int alpha) { return AddColor(KQColor(red, green, blue, alpha)); }
    std::int32_t AddColor(float red, float green, float blue, float alpha) {
        return AddColor(KQColor(red, green, blue, alpha));
    }
    std::int32_t AddColor(std::uint32_t argb) { return AddColor(KQColor(argb)); }

    std::uint16_t GetCount() const { return mColors.Size(); }
    const KQUnicodeString& GetName() const { return mName; }

private:
    KQArray16<KQColor> mColors;
    KQUnicodeString mName;
};

// The colour tables of the loaded UI resource, in load order. Made when the root's resource
// load reaches the block; the root destroys it with all its tables.
class KQColorTableMgr : public KQServiceSlot<KQColorTableMgr> {
public:
    static constexpr std::int32_t kNoColor = -1;

    static KQColorTableMgr* Create();
    static void Destroy();
    ~KQColorTableMgr();

    static std::uint32_t MakeId(std::uint32_t table, std::uint32_t entry) { return table << 20 | (entry & 0xFFFFu); }

    // The colour-table block: a u16 table count, then the table records, appended after the
    // tables already held. A block the stream cannot hold is a file error (KQFatalError) and
    // adds no table; false then.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    // The colour of an id (bits 16-19 ignored). An id whose table or entry is not loaded
    // answers transparent black, which a component draws as no colour, with one line on
    // channel 0 for each such id.
    KQColor GetColor(std::uint32_t id) const;
    std::uint32_t GetARGB(std::uint32_t id) const { return GetColor(id).ToARGB(); }
    bool HasColor(std::uint32_t id) const;
    // The colour of an id in the installed tables; opaque white while no tables are installed
    // (the widgets then draw in their textures' own colours).
    static KQColor ColorOrWhite(std::uint32_t id) {
        const KQColorTableMgr* colors = Get();
        return colors ? colors->GetColor(id) : KQColor(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Appends a table (ownership passes) and answers its index.
    std::uint16_t AddTable(KQColorTable* table);
    std::uint16_t GetTableCount() const { return mTables.Size(); }
    const KQColorTable* GetTable(std::uint16_t index) const { return index < mTables.Size() ? mTables[index] : nullptr; }
    void Clear();

private:
    KQColorTableMgr() = default;

    KQArray16<KQColorTable*> mTables;
    mutable KQArray16<std::uint32_t> mReportedIds;  // ids already reported as missing
};
