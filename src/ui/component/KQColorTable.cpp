/*
 * Reads, writes and looks up the interface's colours. A block is a table count followed by the
 * tables, each with its own colour count, and both counts are checked against the bytes left
 * before memory is reserved for them. The manager owns its tables and finds a colour by splitting
 * the id into a table number and an entry. Lookups that fail give transparent black.
 */
#include "ui/component/KQColorTable.h"

#include <new>

#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/memory/KQXMemTracker.h"
#include "core/streams/KQStreamIO.h"
#include "ui/component/KQUIArrays.h"

namespace {

constexpr std::uint64_t kColorBytes = 16;

// Whether the stream can still deliver `bytes`; a stream that cannot tell is trusted to the
// readers, which report a short read themselves.
bool CanHold(std::istream& in, std::uint64_t bytes) {
    std::uint64_t left = 0;
    return !KQStreamBytesLeft(in, left) || bytes <= left;
}

}  // namespace

bool KQColorTable::Read(std::istream& in) {
    std::uint16_t count = 0;
    KQReadUInt16(in, &count);
    if (!in) return false;
    // The product is 64 bits wide, so it cannot overflow: a count of 3 needs 48 bytes.
    if (!CanHold(in, count * kColorBytes)) {
        KQChannelLine(0, "KQColorTable::Read - ", count, " colours do not fit the bytes left");
        KQFatalError(kFatalError_File);
        return false;
    }
    if (count == 0) return true;
    if (!mColors.SetCapacity(count) || !mColors.SetSize(count)) return false;
    for (KQColor& color : mColors) KQReadFloat4(in, &color);
    // The colours are read without a check in between; a short read shows here in the stream's
    // state.
    return static_cast<bool>(in);
}

void KQColorTable::Write(std::ostream& out) const {
    const std::uint16_t count = mColors.Size();
    KQWriteUInt16(out, &count);
    for (const KQColor& color : mColors) KQWriteFloat4(out, &color);
}

// A full colour id may be passed as the index, since only its low 16 bits count: 0x00300005 means
// entry 5.
KQColor KQColorTable::GetColor(std::uint32_t index) const {
    return HasColor(index) ? mColors[static_cast<std::uint16_t>(index & 0xFFFFu)] : KQColor(0.0f, 0.0f, 0.0f, 0.0f);
}

std::int32_t KQColorTable::AddColor(const KQColor& color) {
    return KQAppend(mColors, color);
}

KQColorTableMgr* KQColorTableMgr::Create() {
    return Fill<KQColorTableMgr>([] { return new KQColorTableMgr(); });
}

void KQColorTableMgr::Destroy() { delete Set(nullptr); }

KQColorTableMgr::~KQColorTableMgr() {
    Clear();
    Vacate(this);
}

void KQColorTableMgr::Clear() {
    for (KQColorTable* table : mTables) delete table;
    mTables.SetCapacity(0);
    // Forgetting the reported ids lets an id that is still missing after a new load be logged once
    // more.
    mReportedIds.SetCapacity(0);
}

bool KQColorTableMgr::Read(std::istream& in) {
    MemoryTagScope tag(kUIMemory);
    std::uint16_t count = 0;
    KQReadUInt16(in, &count);
    if (!in) return false;
    // Every record holds at least its count.
    if (!CanHold(in, count * std::uint64_t{2}) || std::uint32_t{mTables.Size()} + count > 0xFFFFu) {
        KQChannelLine(0, "KQColorTableMgr::Read - ", count, " colour tables do not fit the bytes left");
        KQFatalError(kFatalError_File);
        return false;
    }
    const std::uint16_t before = mTables.Size();
    if (!mTables.SetCapacity(static_cast<std::uint16_t>(before + count))) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        auto* table = new KQColorTable();
        if (!table->Read(in)) {
            // This table is not in the array yet, so the loop below would not reach it.
            delete table;
            // The block is refused whole: the tables it added so far go again.
            for (std::uint16_t k = before; k < mTables.Size(); ++k) delete mTables[k];
            mTables.SetSize(before);
            return false;
        }
        AddTable(table);
    }
    return true;
}

void KQColorTableMgr::Write(std::ostream& out) const {
    const std::uint16_t count = mTables.Size();
    KQWriteUInt16(out, &count);
    for (const KQColorTable* table : mTables) table->Write(out);
}

// Ownership passes even on failure: a table that cannot be stored is deleted here, so the caller
// must not use the pointer after 0xFFFF.
std::uint16_t KQColorTableMgr::AddTable(KQColorTable* table) {
    const std::int32_t index = table ? KQAppend(mTables, table) : -1;
    if (index < 0) {
        delete table;
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>(index);
}

bool KQColorTableMgr::HasColor(std::uint32_t id) const {
    // The top 12 bits are the table number: 0x00300005 is entry 5 of table 3.
    const std::uint32_t table = id >> 20;
    return table < mTables.Size() && mTables[static_cast<std::uint16_t>(table)]->HasColor(id);
}

KQColor KQColorTableMgr::GetColor(std::uint32_t id) const {
    // GetColorRef indexes without a range check, so HasColor has to come first.
    if (HasColor(id)) return mTables[static_cast<std::uint16_t>(id >> 20)]->GetColorRef(id);
    bool reported = false;
    for (std::uint32_t seen : mReportedIds) reported = reported || seen == id;
    if (!reported) {
        KQAppend(mReportedIds, id);
        KQChannelLine(0, "KQColorTableMgr::GetColor - no colour ", id, " (table ", id >> 20, ", entry ",
                      id & 0xFFFFu, ") in the loaded tables");
    }
    return KQColor(0.0f, 0.0f, 0.0f, 0.0f);
}
