// VokDataTable: one of the data manager's tables: owned reader objects by 16-bit index
// and their lower-case file names in a name index. An entry's index is its position and
// stays valid until Reset; every index at or past the count (the null index 0xFFFF too)
// answers null.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQHashtable.h"
#include "core/debug/KQAssert.h"
#include "core/text/KQString.h"
#include "state/IVokDataTable.h"

template <typename File>
class VokDataTable final : public IVokDataTable {
public:
    // The largest number of entries: indices are 16-bit and 0xFFFF means none.
    static constexpr std::uint32_t kMaxEntries = kNullDataIndex;

    VokDataTable(std::uint32_t buckets, std::uint32_t reserve = 0) : mNames(buckets, KQString(), kNullDataIndex) {
        if (reserve) mFiles.SetCapacity(reserve);
    }
    ~VokDataTable() { Reset(); }
    VokDataTable(const VokDataTable&) = delete;
    VokDataTable& operator=(const VokDataTable&) = delete;

    std::uint16_t Count() const override { return static_cast<std::uint16_t>(mFiles.Size()); }
    File* Get(std::uint16_t index) const { return index < mFiles.Size() ? mFiles[index] : nullptr; }
    void* Entry(std::uint16_t index) const override { return Get(index); }
    // The index registered for a lower-case name, or the null index.
    std::uint16_t Find(const KQString& name) const override {
        KQASSERT(name.IsLowerCase());
        return mNames.Get(name);
    }
    File* FindFile(const KQString& name) const { return Get(Find(name)); }

    // Takes ownership of a new entry and answers its index; a full table (or one that
    // cannot grow) deletes the file and answers the null index. The storage doubles when
    // full, so a table of n entries is filled in O(n) copies whatever n is.
    std::uint16_t Append(File* file) {
        const std::uint32_t size = mFiles.Size();
        if (size >= kMaxEntries) {
            delete file;
            return kNullDataIndex;
        }
        if (size == mFiles.Capacity()) {
            const std::uint32_t doubled = size < 8 ? 16 : size * 2;
            if (!mFiles.SetCapacity(doubled < kMaxEntries ? doubled : kMaxEntries)) {
                delete file;
                return kNullDataIndex;
            }
        }
        return static_cast<std::uint16_t>(mFiles.Add(file));
    }
    // Removes the last entry (one that was just appended and failed).
    void DropLast() {
        if (mFiles.Size() == 0) return;
        delete mFiles[mFiles.Size() - 1];
        mFiles.Resize(mFiles.Size() - 1);
    }
    // Leads the name to an entry (a name already there now leads to this one) and gives
    // the entry its file name.
    void Register(const KQString& name, std::uint16_t index) {
        File* file = Get(index);
        if (!file) return;
        mNames.Add(name, index);
        file->SetFileName(name);
    }
    // Forgets the names, deletes every entry and empties the table.
    void Reset() {
        mNames.Clear();
        for (File* file : mFiles) delete file;
        mFiles.Clear();
    }

    const KQArray<File*>& Files() const { return mFiles; }

private:
    KQArray<File*> mFiles;
    KQHashtable mNames;
};
