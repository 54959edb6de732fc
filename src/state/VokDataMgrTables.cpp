// The data manager's lookups: equipment by name and index, weapon sets loaded on first
// use, inventory class ids, the mission lobbies and the built-in explosions.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryCheck.h"
#include "hud/IVokDisplayMgr.h"
#include "state/VokDataMgr.h"

namespace {

// Loads a set on first use: the path's file name when it is known, else the file the
// mod file system finds for the path, registered under its file name. A set that cannot
// be found or read is logged ("Weapon Set" and so on name the kind) and answers the
// null index, leaving the table as it was.
template <typename File>
std::uint16_t LoadOnDemand(VokDataTable<File>& table, const KQString& path, const char* kind) {
    KQASSERT(path.IsLowerCase());
    // The key is the file name alone, so two paths that differ only in their folders share one
    // entry, and the second path is answered without touching the file system.
    const std::uint16_t known = table.Find(KQGetFileName(path));
    if (known != kNullDataIndex) return known;
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    // The order matters: an empty path or an absent mod system ends the test before FindFile is
    // called through the pointer.
    if (path.IsEmpty() || !mods || !mods->FindFile(path, &fullPath)) {
        KQChannelLine(0, "VokDataMgr: Could not find ", kind, " file ", path.CStr());
        return kNullDataIndex;
    }
    // The set is appended before it is read, because Load runs on the table's own entry. DropLast
    // below undoes exactly this step, which holds only while the new entry is still the last one.
    const std::uint16_t index = table.Append(new File);
    const KQString name = KQGetFileName(fullPath);
    if (index == kNullDataIndex || !table.Get(index)->Load(fullPath)) {
        KQChannelLine(0, "VokDataMgr: Could not load ", kind, " file ", name.CStr());
        if (index != kNullDataIndex) table.DropLast();
        return kNullDataIndex;
    }
    // The name is registered only after a successful load, so a failed file stays unknown and the
    // next request tries it again.
    table.Register(name, index);
    return index;
}

}  // namespace

// ------------------------------------------------------------------------- equipment

std::uint16_t VokDataMgr::GetHandHeldItemIndex(const KQString& name) { return mHandHeldItems.Find(name); }
std::uint16_t VokDataMgr::GetProjectileIndex(const KQString& name) { return mProjectiles.Find(name); }
std::uint16_t VokDataMgr::GetVehicleIndex(const KQString& name) { return mVehicles.Find(name); }

// Unlike the hand-held item, projectile and vehicle lookups, an unknown gun name asserts here; the
// null index is still passed back to the caller.
std::uint16_t VokDataMgr::GetGunIndex(const KQString& name) {
    const std::uint16_t index = mGuns.Find(name);
    KQASSERT(index != kNullDataIndex);
    return index;
}

std::uint16_t VokDataMgr::GetKitRestrictionIndex(const KQString& name) {
    // The tag at the start of the file name separates kit restrictions from weapon sets: this
    // lookup requires it and GetWeaponSetIndex requires its absence. Restrictions are only
    // searched for by name here, never loaded on demand.
    KQASSERT(KQGetFileName(name).StartsWith(kKitRestrictionTag));
    return mKitRestrictions.Find(name);
}

std::uint16_t VokDataMgr::GetWeaponSetIndex(const KQString& path) {
    KQASSERT(!KQGetFileName(path).StartsWith(kKitRestrictionTag));
    return LoadOnDemand(mWeaponSets, path, "Weapon Set");
}

HandHeldItemFile* VokDataMgr::GetHandHeldItemByName(const KQString& name) { return GetHandHeldItem(GetHandHeldItemIndex(name)); }
ProjectileFile* VokDataMgr::GetProjectileByName(const KQString& name) { return GetProjectile(GetProjectileIndex(name)); }
GunFile* VokDataMgr::GetGunByName(const KQString& name) { return GetGun(GetGunIndex(name)); }
WeaponSetFile* VokDataMgr::GetWeaponSetByPath(const KQString& path) { return GetWeaponSet(GetWeaponSetIndex(path)); }
VehicleFile* VokDataMgr::GetVehicleByName(const KQString& name) { return GetVehicle(GetVehicleIndex(name)); }
WeaponSetFile* VokDataMgr::GetKitRestrictionByName(const KQString& name) {
    return GetKitRestriction(GetKitRestrictionIndex(name));
}

// The last three letters of the name choose both the class id and the table. For example,
// "rifle.gun" gives the gun class and goes through GetGunIndex, while "medkit.itm" keeps the
// hand-held class set at the top. A name with none of the three endings asserts and is then looked
// up as a hand-held item.
std::uint16_t VokDataMgr::GetInventoryObjectIndex(const KQString& name, std::uint16_t* classID) {
    std::uint16_t id = kInventoryClass_HandHeldItem;
    std::uint16_t index = kNullDataIndex;
    if (name.EndsWith(KQString("gun"))) {
        id = kInventoryClass_Gun;
        index = GetGunIndex(name);
    } else if (name.EndsWith(KQString("prj"))) {
        id = kInventoryClass_Projectile;
        index = GetProjectileIndex(name);
    } else {
        KQASSERT(name.EndsWith(KQString("itm")));
        index = GetHandHeldItemIndex(name);
    }
    // The caller may pass null when it needs no class. The class is written even if the index is
    // null, so check the index before using the pair.
    if (classID) *classID = id;
    return index;
}

void VokDataMgr::AddWeaponSet(std::istream& in, const KQString& name) {
    const std::uint16_t index = mWeaponSets.Append(new WeaponSetFile);
    WeaponSetFile* set = mWeaponSets.Get(index);
    // A null entry means the append gave no usable slot; leaving here keeps the name from being
    // registered for it.
    if (!set) return;
    set->LoadFromStream(in);
    mWeaponSets.Register(name, index);
}

void VokDataMgr::ResetCharacterData() { mWeaponSets.Reset(); }

// ------------------------------------------------------------------------- mission lobbies

void VokDataMgr::ReloadMissionLobbies() {
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadMissionLobbies: begin");
    KQModSystem* mods = KQModSystem::Get();
    if (mods) {
        KQArray<KQString> paths;
        mods->FindFiles(paths, KQString(), KQString("mis"));
        for (const KQString& path : paths) {
            const KQString name = KQGetFileName(path);
            // Only an extension of exactly "mis" is accepted, whatever else the search returns.
            if (KQGetFileExtension(name) != "mis") continue;
            std::istream* in = mods->OpenForReadText(path);
            if (!in) {
                KQChannelLine(0, "VokDataMgr::ReloadMissionLobbies. Failed to open file: ", path.CStr());
                // One file that cannot be opened is skipped and the rest are still read; there is
                // no stream to close in that case.
                continue;
            }
            ReadMissionLobby(*in, name);
            mods->CloseForRead(in);
        }
    }
    KQMemoryCheck::Checkpoint("VokDataMgr::ReloadMissionLobbies: end");
}

void VokDataMgr::LoadMissionLobbies() {
    if (mMissionLobbiesLoaded) return;
    ReloadMissionLobbies();
    // The flag is set even if no mission was found, so the lookups that call this do not search
    // the files again each time.
    mMissionLobbiesLoaded = true;
}

void VokDataMgr::ResetMissionLobbies() {
    KQMemoryCheck::Checkpoint("VokDataMgr::ResetMissionLobbies: begin");
    if (mMissionLobbies.Count() != 0) {
        mMissionLobbies.Reset();
        // Clearing the flag makes the next lookup by index or name read the missions again. With
        // an empty table the flag is left as it was.
        mMissionLobbiesLoaded = false;
    }
    KQMemoryCheck::Checkpoint("VokDataMgr::ResetMissionLobbies: end");
}

MissionFile* VokDataMgr::GetMissionLobby(std::uint16_t index) {
    LoadMissionLobbies();
    return mMissionLobbies.Get(index);
}

std::uint16_t VokDataMgr::GetMissionLobbyIndex(const KQString& name) {
    LoadMissionLobbies();
    return mMissionLobbies.Find(name);
}

MissionFile* VokDataMgr::GetMissionLobbyByPath(const KQString& path) {
    return GetMissionLobby(GetMissionLobbyIndex(KQGetFileName(path)));
}

MissionFile* VokDataMgr::FindMissionLobby(const KQString& text) {
    // An empty text is refused up front, so it cannot select a mission by accident.
    if (text.IsEmpty()) return nullptr;
    // This walks the table as it stands and does not trigger loading, so it finds nothing until
    // the lobbies have been read. The first file name containing the text wins, in table order.
    for (MissionFile* mission : mMissionLobbies.Files()) {
        if (mission->GetFileName().Contains(text)) return mission;
    }
    return nullptr;
}

KQString VokDataMgr::GetMissionLobbyFileName(std::uint16_t index) {
    // Like FindMissionLobby, this does not load the lobbies; an index without an entry gives an
    // empty string.
    const MissionFile* mission = mMissionLobbies.Get(index);
    return mission ? mission->GetFileName() : KQString();
}

// ------------------------------------------------------------------------- explosions

ExplosionData* VokDataMgr::GetSurfaceExplosionData(std::uint32_t surfaceID) {
    // Surface values 3, 4 and 5 map to entries 1, 2 and 3; every other value shares entry 0, so
    // the result is never null.
    switch (IVokDisplayMgr::Get()->GetSurfacePropertyValue(surfaceID)) {
        case 3: return &mSurfaceExplosions[1];
        case 4: return &mSurfaceExplosions[2];
        case 5: return &mSurfaceExplosions[3];
        default: return &mSurfaceExplosions[0];
    }
}

ExplosionData* VokDataMgr::GetGeneralExplosionData(std::uint32_t index) {
    // The index is unsigned, so a negative number converted to it becomes very large and also
    // gives null.
    return index < kNumGeneralExplosions ? &mGeneralExplosions[index] : nullptr;
}
