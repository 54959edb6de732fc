/*
 * Keeps a hand-held item's count and placed flag, and answers for its weight, type, name and model
 * from the record its data index finds. SetDataFile turns a name into an index and passes it to
 * SetDataIndex, which loads the model. Read ends with that same path, so model and index are never
 * streamed.
 */
#include "objects/items/HandHeldItem.h"

#include <cstdio>

#include "data/equipment/HandHeldItemFile.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"

const HandHeldItemFile* HandHeldItem::GetItemFile() const {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetHandHeldItem(mDataIndex) : nullptr;
}

void HandHeldItem::SetDataIndex(std::uint16_t index) {
    mDataIndex = index;
    const HandHeldItemFile* file = GetItemFile();
    // The new index stays stored even when no record is found; name and model are then left alone.
    if (!file) return;
    if (mFileName.IsEmpty()) mFileName = file->GetFileName();
    // Placed-object models (".pob") are not the item's to load.
    if (!file->GetModelFileName().IsEmpty() && !file->GetModelFileName().EndsWith(KQString(".pob")))
        LoadModel(file->GetModelFileName());
}

void HandHeldItem::SetDataFile(const KQString& fileName) {
    // Set first, so SetDataIndex finds a name and does not replace it with the record's.
    mFileName = fileName;
    IVokDataMgr* data = IVokDataMgr::Get();
    SetDataIndex(data ? data->GetHandHeldItemIndex(fileName) : kNullDataIndex);
}

float HandHeldItem::GetWeight() const {
    const HandHeldItemFile* file = GetItemFile();
    // The weight is for all units left: 3 units of 0.5 give 1.5, and a used-up item weighs 0.
    return file ? static_cast<float>(mCount) * file->GetWeight() : 0.0f;
}

std::int32_t HandHeldItem::GetItemType() const {
    const HandHeldItemFile* file = GetItemFile();
    return file ? file->GetItemType() : -1;
}

KQString HandHeldItem::GetCountText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(mCount));
    return KQString(text);
}

KQString HandHeldItem::GetNameToken() const {
    const HandHeldItemFile* file = GetItemFile();
    return file ? file->GetNameToken() : KQString();
}

KQString HandHeldItem::GetModelFileName() const {
    const HandHeldItemFile* file = GetItemFile();
    return file ? file->GetModelFileName() : KQString();
}

void HandHeldItem::Write(std::ostream& out) const {
    WriteHead(out);
    VokPut<std::uint8_t>(out, mPlaced ? 1 : 0);
}

void HandHeldItem::Read(std::istream& in) {
    VokStreamReader r(in, "HandHeldItem::Read");
    KQString name;
    // Read into locals first, so a short stream leaves the item as it was.
    std::uint32_t count = 0, initial = 0;
    ReadHead(r, name, count, initial);
    const auto placed = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mCount = count;
    mInitialCount = initial;
    mPlaced = placed != 0;
    SetDataFile(name);
}
