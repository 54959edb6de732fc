/*
 * Holds a soldier's kit as an array of slots, each null or one counted reference to an item, and
 * moves it to and from a binary stream and XML kit files. Callers fill slots through the Add
 * methods, which make an object by class ID, set its data and hand it to SetItem. The per-slot
 * getters go through GetInventoryItem, so a bad slot, an empty one and an item of another kind
 * give the same empty answer. Read replaces the whole array, size included, while ReadKit refills
 * the slots already there.
 */
#include "human/inventory/Inventory.h"

#include <cstdio>
#include <cstdlib>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/object/KQObject.h"
#include "core/text/KQXMLFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/IInventoryItem.h"

namespace {

constexpr const char* kWho = "Inventory::Read";
// The kits a user saves: bare names on the user's drive.
constexpr const char* kUserDrive = "u:\\";

// Both stream directions use this test: Write stores an object of another class as an empty slot,
// and Read fails on such an ID.
bool IsItemClass(std::uint16_t id) {
    return id == Inventory::kClassID_Firearm || id == Inventory::kClassID_ThrownItem ||
           id == Inventory::kClassID_HandHeldItem;
}

// The cast is checked at run time, so it gives null both for a null object and for one that is no
// inventory item.
IInventoryItem* AsItem(KQObject* object) { return dynamic_cast<IInventoryItem*>(object); }

// The kit-file element of an item class and the kind named in its out-of-range line.
struct KitElement {
    // One table serves both directions: loading looks a row up by element name to get the class to
    // make, saving looks it up by the item's class to get the element name.
    std::uint16_t classID;
    const char* name;
    const char* kind;
};
constexpr KitElement kKitElements[] = {
    {Inventory::kClassID_Firearm, "Firearm", "Firearm"},
    {Inventory::kClassID_ThrownItem, "ThrownItem", "Thrown Item"},
    {Inventory::kClassID_HandHeldItem, "HandHeldItem", "Handheld Item"},
};

const KitElement* FindElement(const KQString& name) {
    for (const KitElement& element : kKitElements)
        if (name == element.name) return &element;
    // Null tells ReadKit to skip the element rather than fail the file.
    return nullptr;
}

const KitElement* FindElement(const IInventoryItem& item) {
    for (const KitElement& element : kKitElements)
        if (item.GetTypeID() == element.classID) return &element;
    // Null makes SaveKitFile leave the item out of the kit file.
    return nullptr;
}

// The "SlotNumber" attribute; -1 when it is absent or no whole number.
std::int64_t SlotNumber(const KQXMLTag& tag) {
    KQString text;
    if (!tag.GetAttributeValue("SlotNumber", text) || text.IsEmpty()) return -1;
    char* end = nullptr;
    // The result stays 64 bits wide so that a huge number can't wrap into a valid slot before
    // ReadKit checks its range; strtoll itself stops at the type's limits.
    const long long value = std::strtoll(text.CStr(), &end, 10);
    // Trailing text refuses the whole value: "12" gives 12, while "3a" stops at the "a" and gives
    // -1.
    return *end == '\0' ? value : -1;
}

// A kit of the game data's kits folder, else one the user saved (a bare name on the user's
// drive); null for a name that could leave them, or no such kit.
std::istream* OpenKit(KQModSystem& mods, const KQString& name, KQString& path) {
    // Every name must pass this test, the user's own kits included, and a refused name leaves the
    // path as it was.
    if (!KQIsGameDataName(name)) return nullptr;
    path = KQString(Inventory::kKitFolder) + name;
    path.ToLower();
    // The kits folder comes first, so a saved kit with the same name as one there is not reached.
    // The path keeps the last place tried, which ReadKit passes on to the XML parser.
    if (mods.FindFile(path, nullptr)) return mods.OpenForReadText(path);
    if (!KQIsBareFileName(name)) return nullptr;
    path = KQString(kUserDrive) + name;
    path.ToLower();
    return mods.OpenForReadText(path);
}

}  // namespace

Inventory::Inventory() { Reset(kNumSlots); }

Inventory::~Inventory() { Reset(0); }

// Releases what the slots hold, then leaves the given number of empty ones. If the array can't be
// sized it ends with no slots, and every later slot check fails instead of reaching past the end.
void Inventory::Reset(std::uint16_t size) {
    for (KQObject*& item : mItems) {
        if (item) item->Release();
        item = nullptr;
    }
    if (!mItems.SetSize(size)) mItems.SetSize(0);
    // Other methods release whatever is not null, so each entry has to be null before any of them
    // runs.
    for (KQObject*& item : mItems) item = nullptr;
}

bool Inventory::IsSlot(std::int32_t slot) const {
    // -1 is the accepted way to say "no slot" and is refused quietly; any other number outside the
    // array also raises the assert.
    if (slot == -1) return false;
    const bool inside = slot >= 0 && slot < static_cast<std::int32_t>(mItems.Size());
    KQASSERT_TEXT(inside, "i < mSize");
    return inside;
}

// The pointer is lent: no reference is added, so a caller that keeps it past a change of the slot
// needs its own.
KQObject* Inventory::GetItem(std::int32_t slot) { return IsSlot(slot) ? mItems[slot] : nullptr; }

KQObject* Inventory::GetItem(std::int32_t slot) const { return IsSlot(slot) ? mItems[slot] : nullptr; }

IInventoryItem* Inventory::GetInventoryItem(std::int32_t slot) { return AsItem(GetItem(slot)); }

const IInventoryItem* Inventory::GetInventoryItem(std::int32_t slot) const {
    return dynamic_cast<const IInventoryItem*>(GetItem(slot));
}

std::uint32_t Inventory::CountItems() const {
    std::uint32_t count = 0;
    for (const KQObject* item : mItems) count += item ? 1 : 0;
    return count;
}

void Inventory::Clear() {
    for (KQObject*& item : mItems) {
        if (item) item->Release();
        item = nullptr;
    }
}

// The slot takes a reference of its own and the caller keeps his. A null item empties the slot; a
// bad slot returns false with no reference taken.
bool Inventory::SetItem(std::int32_t slot, KQObject* item) {
    if (!IsSlot(slot)) return false;
    // The new reference comes before the old one is released, so that setting the item already in
    // the slot can't destroy it in between.
    if (item) item->AddRef();
    if (mItems[slot]) mItems[slot]->Release();
    mItems[slot] = item;
    return true;
}

// The slot's reference passes to the caller, who must release it; unlike SetItem, nothing is
// counted here.
KQObject* Inventory::TakeItem(std::int32_t slot) {
    if (!IsSlot(slot)) return nullptr;
    KQObject* item = mItems[slot];
    mItems[slot] = nullptr;
    return item;
}

float Inventory::GetTotalWeight() const {
    float weight = 0.0f;
    for (std::uint16_t i = 0; i < mItems.Size(); ++i)
        if (const IInventoryItem* item = GetInventoryItem(i)) weight += item->GetWeight();
    return weight;
}

// The caller owns the returned reference and must release it or store it as a slot's own.
KQObject* Inventory::MakeItem(std::uint16_t classID) {
    IKQClassUtils* classes = IKQClassUtils::Get();
    KQStreamable* made = classes ? classes->CreateObject(classID) : nullptr;
    auto* object = dynamic_cast<KQObject*>(made);
    if (!object || !AsItem(object)) {
        // A KQObject goes through its reference count; something made that is not one has no count
        // and is deleted, which does nothing for null.
        if (object) object->Release();
        else delete made;
        KQChannelLine(0, "Inventory: no item of class ", classID);
        return nullptr;
    }
    return object;
}

// Exactly one of dataID and fileName is used: without an ID the file name is dereferenced, so it
// must not be null. A failure returns before SetItem, leaving the slot's earlier item in place.
bool Inventory::AddItem(std::int32_t slot, std::uint16_t classID, const std::uint16_t* dataID,
                        const KQString* fileName, std::uint32_t count, bool initial) {
    if (!IsSlot(slot)) return false;
    KQObject* object = MakeItem(classID);
    if (!object) return false;
    IInventoryItem* item = AsItem(object);
    if (dataID) item->SetDataIndex(*dataID);
    else item->SetDataFile(*fileName);
    SetItem(slot, object);
    // SetItem took the slot's reference, so the one from MakeItem is given back; the slot keeps
    // the object alive for the calls below.
    object->Release();
    // For a firearm the count means magazines, not pieces, and the initial flag plays no part.
    if (classID == kClassID_Firearm) {
        if (IFirearm* firearm = item->GetFirearm()) firearm->SetMagazineCount(count);
    } else if (initial) {
        item->SetInitialCount(count);
    } else {
        item->SetCount(count);
    }
    return true;
}

bool Inventory::AddFirearm(std::int32_t slot, std::uint16_t dataID, std::uint32_t magazines) {
    return AddItem(slot, kClassID_Firearm, &dataID, nullptr, magazines, false);
}
bool Inventory::AddFirearm(std::int32_t slot, const KQString& fileName, std::uint32_t magazines) {
    return AddItem(slot, kClassID_Firearm, nullptr, &fileName, magazines, false);
}
bool Inventory::AddThrownItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) {
    return AddItem(slot, kClassID_ThrownItem, &dataID, nullptr, count, true);
}
bool Inventory::AddThrownItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) {
    return AddItem(slot, kClassID_ThrownItem, nullptr, &fileName, count, false);
}
bool Inventory::AddHandHeldItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) {
    return AddItem(slot, kClassID_HandHeldItem, &dataID, nullptr, count, false);
}
bool Inventory::AddHandHeldItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) {
    return AddItem(slot, kClassID_HandHeldItem, nullptr, &fileName, count, true);
}

void Inventory::GetItemName(KQString& name, std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    name = item ? item->GetNameToken() : KQString();
}

std::uint16_t Inventory::GetItemDataID(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item ? item->GetDataIndex() : 0;
}

bool Inventory::IsFirearm(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item && item->IsFirearm();
}
bool Inventory::IsThrownItem(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item && item->IsThrownItem();
}
bool Inventory::IsHandHeldItem(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item && item->IsHandHeldItem();
}

namespace {

const IFirearm* FirearmOf(const IInventoryItem* item) { return item ? item->GetFirearmConst() : nullptr; }

// Holds large counts at the limit instead of wrapping: 70000 gives 65535, where a plain cast would
// give 4464.
std::uint16_t Clamp16(std::uint32_t value) { return value > 0xFFFFu ? 0xFFFF : static_cast<std::uint16_t>(value); }

}  // namespace

std::uint16_t Inventory::GetMagazineCount(std::int32_t slot) const {
    const IFirearm* firearm = FirearmOf(GetInventoryItem(slot));
    return firearm ? firearm->GetMagazineCount() : 0;
}

void Inventory::SetMagazineCount(std::int32_t slot, std::uint32_t count) {
    IInventoryItem* item = GetInventoryItem(slot);
    if (IFirearm* firearm = item ? item->GetFirearm() : nullptr) firearm->SetMagazineCount(count);
}

std::uint16_t Inventory::GetMagazineCapacity(std::int32_t slot) const {
    const IFirearm* firearm = FirearmOf(GetInventoryItem(slot));
    return firearm ? firearm->GetMagazineCapacity() : 0;
}

std::uint16_t Inventory::GetThrownItemCount(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item && item->IsThrownItem() ? Clamp16(item->GetCount()) : 0;
}
void Inventory::SetThrownItemCount(std::int32_t slot, std::uint32_t count) {
    IInventoryItem* item = GetInventoryItem(slot);
    if (item && item->IsThrownItem()) item->SetCount(count);
}
std::uint16_t Inventory::GetHandHeldItemCount(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item && item->IsHandHeldItem() ? Clamp16(item->GetCount()) : 0;
}
void Inventory::SetHandHeldItemCount(std::int32_t slot, std::uint32_t count) {
    IInventoryItem* item = GetInventoryItem(slot);
    if (item && item->IsHandHeldItem()) item->SetCount(count);
}

KQString Inventory::GetItemFileName(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    return item ? item->GetItemFileName() : KQString();
}

std::uint16_t Inventory::GetLoadedMagazineCount(std::int32_t slot) const {
    const IFirearm* firearm = FirearmOf(GetInventoryItem(slot));
    return firearm ? firearm->CountNonEmptyMagazines() : 0;
}

// A firearm answers with the rounds in the weapon, the other two kinds with how many of the item
// are left.
std::uint16_t Inventory::GetAmmoCount(std::int32_t slot) const {
    const IInventoryItem* item = GetInventoryItem(slot);
    if (!item) return 0;
    if (const IFirearm* firearm = item->GetFirearmConst()) return firearm->RoundsInWeapon();
    return item->IsThrownItem() || item->IsHandHeldItem() ? Clamp16(item->GetCount()) : 0;
}

// --- Stream form

void Inventory::Write(std::ostream& out) const {
    KQASSERT_TEXT(mItems.Size() < 256, "mItems.Size() < 256");
    // The slot count goes out as one byte, so an array of 300 slots would write only its first
    // 255.
    const std::uint16_t count = mItems.Size() < 256 ? mItems.Size() : 255;
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(count));
    IKQClassUtils* classes = IKQClassUtils::Get();
    for (std::uint16_t i = 0; i < count; ++i) {
        const KQObject* item = mItems[i];
        if (item && IsItemClass(item->GetClassID()) && classes) {
            classes->WriteObject(item, out);
        } else {
            // An ID of 0 stands for an empty slot and keeps the entries in step with the count.
            // Three slots with only the middle one filled give the byte 3, a 16-bit 0, the item,
            // and another 16-bit 0.
            VokPut<std::uint16_t>(out, 0);
        }
    }
}

void Inventory::Read(std::istream& in) {
    Reset(0);
    VokStreamReader head(in, kWho);
    const auto count = head.Get<std::uint8_t>();
    // Items gather in a local array and reach the inventory only when the whole stream has been
    // read, so a failure never leaves half a kit.
    KQArray16<KQObject*> items(count, count);
    for (KQObject*& item : items) item = nullptr;
    bool whole = head.Ok();
    for (std::uint16_t i = 0; whole && i < count; ++i) {
        // A reader of its own for each slot: the item before it read from the stream itself.
        VokStreamReader r(in, kWho);
        const auto id = r.Get<std::uint16_t>();
        if (!r.Ok()) {
            whole = false;
            break;
        }
        if (id == 0) continue;
        if (!IsItemClass(id)) {
            r.Fail("item class", id);
            whole = false;
            break;
        }
        KQObject* object = MakeItem(id);
        if (!object) {
            whole = false;
            break;
        }
        // The reference from MakeItem becomes the array's own. It is stored before the item reads
        // its data, so the loop at the end releases it if that read fails.
        items[i] = object;
        object->Read(in);
        whole = static_cast<bool>(in);
    }
    if (whole) {
        // The inventory was emptied at the start, so the swap leaves the local array with nothing
        // to release. The slot count is now the stream's, which may differ from kNumSlots.
        mItems.Swap(items);
    } else {
        // An unknown class or a failed MakeItem leaves the stream itself in order, so the failure
        // is set by hand for the caller to see. The inventory ends empty with its usual number of
        // slots.
        in.setstate(std::ios::failbit);
        Reset(kNumSlots);
    }
    for (KQObject* item : items)
        if (item) item->Release();
}

// --- Kit files

bool Inventory::LoadKitFile(const KQString& name) {
    KQString path;
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods ? OpenKit(*mods, name, path) : nullptr;
    if (!in) {
        // The given name is reported because the path may not have been set.
        KQChannelLine(0, "Inventory: Could not open file ", name.CStr());
        return false;
    }
    KQModStreamCloser closer(in);
    return ReadKit(*in, path);
}

bool Inventory::ReadKit(std::istream& in, const KQString& fileName) {
    KQXMLFile file;
    if (!file.Parse(in, fileName.CStr())) {
        KQChannelLine(0, "Inventory: ", file.GetErrorText());
        return false;
    }
    const KQXMLTag* root = file.GetRootTag("KitFile");
    if (!root) {
        KQChannelLine(0, "Inventory: Invalid XML root node");
        return false;
    }
    // Only now do the old items go: a file that doesn't parse or has another root leaves the kit
    // untouched.
    Clear();
    for (const KQXMLTag* child = root->GetFirstChild(); child; child = child->GetNext()) {
        const KitElement* element = FindElement(child->GetName());
        if (!element) continue;  // "VersionNumber" and anything else
        const std::int64_t slot = SlotNumber(*child);
        // Both limits count, since Read may have left the array shorter or longer than kNumSlots.
        // Checking here also keeps a bad file from raising the assert in IsSlot.
        if (slot < 0 || slot >= static_cast<std::int64_t>(kNumSlots) || slot >= mItems.Size()) {
            KQChannelLine(0, "Inventory: ", element->kind, " has slot number of ", static_cast<long long>(slot),
                          " which is out of range");
            return false;
        }
        KQObject* object = MakeItem(element->classID);
        if (!object) return false;
        AsItem(object)->ReadXml(*child);
        // When two elements name the same slot, the later one replaces the earlier.
        SetItem(static_cast<std::int32_t>(slot), object);
        object->Release();
    }
    return true;
}

bool Inventory::SaveKitFile(const KQString& name) const {
    KQXMLFile file("KitFile");
    KQXMLTag* root = file.GetRoot();
    root->AddChild(file.NewFloatTag("VersionNumber", 1.0f));
    for (std::uint16_t i = 0; i < mItems.Size(); ++i) {
        const IInventoryItem* item = GetInventoryItem(i);
        const KitElement* element = item ? FindElement(*item) : nullptr;
        // Empty slots write nothing; the slot number on each element keeps the gaps when the kit
        // is loaded again.
        if (!element) continue;
        KQXMLTag* tag = file.NewTag(element->name);
        char slot[16];
        std::snprintf(slot, sizeof slot, "%u", static_cast<unsigned>(i));
        tag->AddAttribute("SlotNumber", slot);
        item->WriteXml(*tag);
        root->AddChild(tag);
    }
    // The user's kits are bare names on the user's drive.
    KQString path = KQString(kUserDrive) + name;
    // OpenKit lowers the path in the same way, so a kit saved with capitals in its name is found
    // again.
    path.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    std::ostream* out = mods && KQIsBareFileName(name) ? mods->OpenForWriteText(path) : nullptr;
    if (!out) {
        KQChannelLine(0, "Inventory: Could not open ", name.CStr(), " for saving");
        return false;
    }
    file.Write(*out);
    // The stream's state is read before the stream is handed back, as it must not be used after
    // that.
    const bool written = static_cast<bool>(*out);
    mods->CloseForWrite(out);
    return written;
}
