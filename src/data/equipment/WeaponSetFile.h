// WeaponSetFile: a ".wsf" weapon set: for each of a soldier's five inventory slots, the
// items that may fill it with a count and a percentage weight. A file whose name begins
// with "kr_" is a kit restriction (the equipment choices of a multiplayer game).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class KQRandom;

inline constexpr std::uint16_t kClassID_WeaponSetFile = 157;
// The file-name prefix of kit restrictions.
inline constexpr const char* kKitRestrictionTag = "kr_";

struct WeaponSetItem {
    std::uint8_t mPercentage = 0;  // weight in the random pick
    KQString mName;                // gun or hand-held item file
    std::uint16_t mCount = 0;
};

class WeaponSetFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    // "Primary", "Secondary", "ExtraSlot1", "ExtraSlot2", "ExtraSlot3".
    static constexpr std::uint32_t kNumSlots = 5;

    WeaponSetFile();
    static WeaponSetFile* Create() { return new WeaponSetFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_WeaponSetFile; }
    // Per slot a 32-bit count and the items (percentage, name, 16-bit count), then the
    // display name and its id. A count the stream cannot hold fails the read.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    // The slot's element name; empty for a slot out of range.
    static const char* GetSlotName(std::uint32_t slot);
    std::uint32_t GetNumSlots() const { return kNumSlots; }
    std::uint32_t GetNumItems(std::uint32_t slot) const { return slot < kNumSlots ? mSlots[slot].Size() : 0; }
    // An empty item (with an assertion) for a slot or index out of range.
    const WeaponSetItem& GetItem(std::uint32_t slot, std::uint32_t index) const;

    // Appends; answers the index (kKQInvalidIndex for a slot out of range).
    std::uint32_t AddItem(std::uint32_t slot, const KQString& name, std::uint16_t count, std::uint8_t percentage);
    // Inserts before the position (the count appends); a position past it asserts.
    std::uint32_t InsertItem(std::uint32_t slot, std::uint32_t position, const WeaponSetItem& item);
    // Removes the item at the position; past the end nothing changes.
    void RemoveItem(std::uint32_t slot, std::uint32_t position);
    // The first item of exactly that name (case counts), or -1.
    std::int32_t FindItem(std::uint32_t slot, const KQString& name) const;
    // Draws 1 to 100 and walks the items subtracting their percentages; the item that
    // brings the draw to 0 or below is chosen. False (outputs untouched) when the list
    // ends first. The game's shared generator unless one is given.
    bool PickRandomItem(std::uint32_t slot, KQString& name, std::uint16_t& count, KQRandom* random = nullptr) const;

    const KQString& GetDisplayName() const { return mDisplayName; }
    void SetDisplayName(const KQString& name) { mDisplayName = name; }
    std::int32_t GetDisplayNameId() const { return mDisplayNameId; }
    void SetDisplayNameId(std::int32_t id) { mDisplayNameId = id; }

protected:
    const char* GetDataClassName() const override { return "WeaponSetFile"; }
    // The XML form's own fields (the slots follow), in written order.
    template <typename Self, typename Fields>
    static void ListXMLFields(Self& self, Fields& fields);
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    KQArray<WeaponSetItem> mSlots[kNumSlots];
    KQString mDisplayName;
    std::int32_t mDisplayNameId = -1;
};
