/*
 * Keeps a weapon set: for each slot a list of items with a name, a count and a percentage, plus a
 * display name and its id. PickRandomItem uses the percentages to choose one item by a single
 * draw. The XML and binary forms differ in layout: XML leaves out empty slots and puts the display
 * fields first, while binary has a count for each slot in fixed order and the display fields last.
 */
#include "data/equipment/WeaponSetFile.h"

#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

// The index is the slot number and the string its XML element name; the binary form stores no slot
// names and depends on the order alone.
constexpr const char* kSlotNames[WeaponSetFile::kNumSlots] = {"Primary", "Secondary", "ExtraSlot1", "ExtraSlot2",
                                                              "ExtraSlot3"};
constexpr const char* kReader = "WeaponSetFile::Read";
// An item's fewest bytes: percentage, name length, count.
constexpr std::uint32_t kItemMinBytes = 1 + kStringMinBytes + 2;

}  // namespace

WeaponSetFile::WeaponSetFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void WeaponSetFile::SetDefaults() {
    ResetVersion();
    for (KQArray<WeaponSetItem>& slot : mSlots) slot.Clear();
    mDisplayName.Clear();
    mDisplayNameId = -1;
}

const char* WeaponSetFile::GetSlotName(std::uint32_t slot) { return slot < kNumSlots ? kSlotNames[slot] : ""; }

const WeaponSetItem& WeaponSetFile::GetItem(std::uint32_t slot, std::uint32_t index) const {
    static const WeaponSetItem kNone;
    // The slot is tested first, as the second test would otherwise index mSlots past its end.
    if (slot >= kNumSlots || index >= mSlots[slot].Size()) {
        KQASSERT(slot < kNumSlots && index < GetNumItems(slot));
        return kNone;
    }
    return mSlots[slot][index];
}

std::uint32_t WeaponSetFile::AddItem(std::uint32_t slot, const KQString& name, std::uint16_t count,
                                     std::uint8_t percentage) {
    if (slot >= kNumSlots) return kKQInvalidIndex;
    WeaponSetItem item;
    item.mPercentage = percentage;
    item.mName = name;
    item.mCount = count;
    return mSlots[slot].Add(item);
}

std::uint32_t WeaponSetFile::InsertItem(std::uint32_t slot, std::uint32_t position, const WeaponSetItem& item) {
    if (slot >= kNumSlots) return kKQInvalidIndex;
    return mSlots[slot].InsertAt(position, item);
}

void WeaponSetFile::RemoveItem(std::uint32_t slot, std::uint32_t position) {
    if (slot >= kNumSlots) return;
    KQArray<WeaponSetItem>& items = mSlots[slot];
    const std::uint32_t count = items.Size();
    if (position >= count) return;
    // Removing position 1 of four copies item 2 to 1 and item 3 to 2, so the rest keep their
    // order. The vacated last slot is then reset, so no copy of the final item's name stays behind
    // the new end.
    for (std::uint32_t i = position; i + 1 < count; ++i) items[i] = items[i + 1];
    items[count - 1] = WeaponSetItem();
    items.Resize(count - 1);
}

std::int32_t WeaponSetFile::FindItem(std::uint32_t slot, const KQString& name) const {
    for (std::uint32_t i = 0; i < GetNumItems(slot); ++i) {
        if (mSlots[slot][i].mName == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool WeaponSetFile::PickRandomItem(std::uint32_t slot, KQString& name, std::uint16_t& count, KQRandom* random) const {
    // A null generator means the shared gRandom is used, so such a call advances the sequence its
    // other users draw from.
    KQRandom& generator = random ? *random : gRandom;
    std::int32_t draw = generator.IntRange(1, 100, __FILE__, __LINE__);
    for (std::uint32_t i = 0; i < GetNumItems(slot); ++i) {
        const WeaponSetItem& item = mSlots[slot][i];
        // Subtracting the percentages in turn gives an item a band of that width. With items of 30
        // and 50, a draw of 45 leaves 15 after the first and -35 after the second, so the second
        // is chosen; draws of 1 to 30 take the first. An item of 0 percent is never chosen, as
        // draw is still above zero when it is reached.
        draw -= item.mPercentage;
        if (draw <= 0) {
            name = item.mName;
            count = item.mCount;
            return true;
        }
    }
    // Percentages adding up to less than 100 leave a chance of no item: with 30 and 50, a draw of
    // 81 or more ends here, and name and count keep the caller's values.
    return false;
}

// ------------------------------------------------------------------------- XML form

template <typename Self, typename Fields>
void WeaponSetFile::ListXMLFields(Self& self, Fields& fields) {
    // Serves the XML form only; Read and Write handle the display fields themselves because they
    // come after the slots there.
    fields.Version(self.mVersion, "%f");
    fields.Text("DisplayName", nullptr, self.mDisplayName);
    fields.OptionalId("DisplayNameId", nullptr, self.mDisplayNameId);
}

void WeaponSetFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListXMLFields(*this, fields);
        if (fields.Matched()) continue;
        const KQString& name = tag->GetName();
        for (std::uint32_t slot = 0; slot < kNumSlots; ++slot) {
            if (name != kSlotNames[slot]) continue;
            // Each child is one item: its name is the percentage, and its first and
            // second attributes (by position) the item name and the count. A child
            // without both attributes names no item and is skipped.
            for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
                if (child->GetNumAttributes() < 2) continue;
                // Items are appended, so two elements for the same slot add up to one list.
                AddItem(slot, child->GetAttribute(0).GetValue(),
                        static_cast<std::uint16_t>(KQDataValues::ReadInt(child->GetAttribute(1).GetValue())),
                        static_cast<std::uint8_t>(KQDataValues::ReadInt(child->GetName())));
            }
            break;
        }
    }
}

void WeaponSetFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListXMLFields(*this, fields);
    for (std::uint32_t slot = 0; slot < kNumSlots; ++slot) {
        if (mSlots[slot].Size() == 0) continue;
        KQXMLTag* slotTag = KQDataValues::AddElement(root, kSlotNames[slot]);
        if (!slotTag) continue;
        for (const WeaponSetItem& item : mSlots[slot]) {
            char percentage[8];
            std::snprintf(percentage, sizeof percentage, "%u", static_cast<unsigned>(item.mPercentage));
            KQXMLTag* itemTag = KQDataValues::AddElement(*slotTag, percentage);
            if (!itemTag) continue;
            // Only the file gets the lower-case name; the item in memory keeps its spelling.
            KQString lower = item.mName;
            lower.ToLower();
            // ReadTags takes the two attributes by position, so the name has to be added before
            // the count.
            itemTag->AddAttribute("name", lower.CStr());
            KQDataValues::AddIntAttribute(*itemTag, "count", item.mCount);
        }
    }
}

// ------------------------------------------------------------------------- binary form

void WeaponSetFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    for (KQArray<WeaponSetItem>& items : mSlots) {
        std::uint32_t count = 0;
        if (!KQReadCount(in, count, kItemMinBytes, kReader)) return;
        if (count == 0) continue;
        items.Clear();
        if (!items.Resize(count)) return;
        for (WeaponSetItem& item : items) {
            if (!KQHasBytes(in, 1, kReader)) return;
            KQReadByte(in, &item.mPercentage);
            if (!KQReadString(in, item.mName, kReader) || !KQHasBytes(in, 2, kReader)) return;
            KQReadUInt16(in, &item.mCount);
        }
    }
    if (!KQReadString(in, mDisplayName, kReader) || !KQHasBytes(in, 4, kReader)) return;
    KQReadInt32(in, &mDisplayNameId);
}

void WeaponSetFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    for (const KQArray<WeaponSetItem>& items : mSlots) {
        const std::uint32_t count = items.Size();
        // Written even for an empty slot, because Read expects one count per slot and would
        // otherwise take the next slot's count for this one.
        KQWriteUInt32(out, &count);
        for (const WeaponSetItem& item : items) {
            KQWriteByte(out, &item.mPercentage);
            KQString::WriteBinary(out, item.mName);
            KQWriteUInt16(out, &item.mCount);
        }
    }
    KQString::WriteBinary(out, mDisplayName);
    KQWriteInt32(out, &mDisplayNameId);
}

// Mirrors Write. With no items, the slots take 20 bytes, five counts of four, and the id another
// four, on top of the base part and the display name.
std::uint32_t WeaponSetFile::GetStreamSize() const {
    KQFieldSizer size;
    size.Add(KQDataFile::GetStreamSize());
    for (const KQArray<WeaponSetItem>& items : mSlots) {
        size.UInt();  // the slot's count
        for (const WeaponSetItem& item : items) {
            size.U8();  // the percentage
            size.Text(item.mName);
            size.U16();  // the count
        }
    }
    size.Text(mDisplayName);
    size.Int();  // the display name's id
    return size.Bytes();
}
