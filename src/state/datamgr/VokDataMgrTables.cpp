// The data manager's lookups: equipment by name and index, weapon sets loaded on first
// use, inventory class ids and the built-in explosions.
#include <algorithm>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "hud/IVokDisplayMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/datamgr/VokDataMgr.h"
#include "state/player/VokPlayerInfo.h"

namespace {

// Loads a set on first use: the path's file name when it is known, else the file the
// mod file system finds for the path, registered under its file name. A set that cannot
// be found or read is logged ("Weapon Set" and so on name the kind) and answers the
// null index, leaving the table as it was. Mission setups keep their set files by base
// name ("player_woods"): a name without an extension is the file of that kind.
template <typename File>
std::uint16_t LoadOnDemand(VokDataTable<File>& table, const KQString& named, const char* kind,
                           const char* extension) {
    // The name index holds lower-case names, so the caller lowers the path first.
    KQASSERT(named.IsLowerCase());
    // Only the file name counts, not the directory: "a/scout.wsf" and "b/scout.wsf" share one
    // entry, and the one loaded first serves both.
    std::uint16_t known = table.Find(KQGetFileName(named));
    if (known != kNullDataIndex) return known;
    KQString path = named;
    if (!path.IsEmpty() && KQGetFileExtension(path).IsEmpty()) {
        // The extended name is looked up again before the disk is searched: "player_woods" becomes
        // "player_woods.wsf", which an earlier call may have loaded already.
        path += extension;
        known = table.Find(KQGetFileName(path));
        if (known != kNullDataIndex) return known;
    }
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    if (path.IsEmpty() || !mods || !mods->FindFile(path, &fullPath)) {
        KQChannelLine(0, "VokDataMgr: Could not find ", kind, " file ", path.CStr());
        return kNullDataIndex;
    }
    const std::uint16_t index = table.Append(new File);
    const KQString name = KQGetFileName(fullPath);
    // The entry goes into the table before it is read, because Append takes ownership and deletes
    // the file when the table is full. In that case the null index stops the condition before
    // Load, and DropLast must not run, as it would remove a good entry. A Load that added to the
    // same table would break this too, since DropLast removes whatever is last.
    if (index == kNullDataIndex || !table.Get(index)->Load(fullPath)) {
        KQChannelLine(0, "VokDataMgr: Could not load ", kind, " file ", name.CStr());
        if (index != kNullDataIndex) table.DropLast();
        return kNullDataIndex;
    }
    // Registered only after a good read, so a failed name leads nowhere and the next request tries
    // the file again.
    table.Register(name, index);
    return index;
}

}  // namespace

// ------------------------------------------------------------------------- equipment

const IVokDataTable* VokDataMgr::GetTable(VokTable table) const {
    // A new VokTable value needs its own case here; without one it falls through to null.
    switch (table) {
        case VokTable::HandHeldItems: return &mHandHeldItems;
        case VokTable::Projectiles: return &mProjectiles;
        case VokTable::Guns: return &mGuns;
        case VokTable::WeaponSets: return &mWeaponSets;
        case VokTable::CharacterModelSets: return &mCharacterModelSets;
        case VokTable::CharacterGameSets: return &mCharacterGameSets;
        case VokTable::MPCharacterModelSets: return &mMPCharacterModelSets;
        case VokTable::MPCharacterGameSets: return &mMPCharacterGameSets;
        case VokTable::Vehicles: return &mVehicles;
        case VokTable::GameTypes: return &mGameTypes;
        case VokTable::MissionLobbies: return &mMissionLobbies;
        case VokTable::KitRestrictions: return &mKitRestrictions;
    }
    return nullptr;
}

std::uint16_t VokDataMgr::GetWeaponSetIndex(const KQString& path) {
    // Kit restrictions have a table of their own and must not be loaded as weapon sets.
    KQASSERT(!KQGetFileName(path).StartsWith(kKitRestrictionTag));
    return LoadOnDemand(mWeaponSets, path, "Weapon Set", ".wsf");
}

// The first request for a set may read from disk; later ones only look it up. The index holds
// until ResetCharacterData.
std::uint16_t VokDataMgr::GetCharacterModelSetIndex(const KQString& path) {
    return LoadOnDemand(mCharacterModelSets, path, "Character Model Set", ".cms");
}

std::uint16_t VokDataMgr::GetCharacterGameSetIndex(const KQString& path) {
    return LoadOnDemand(mCharacterGameSets, path, "Character Game Set", ".cgs");
}

// The last three letters choose the table: a name ending in "gun" goes to the guns, "prj" to the
// projectiles. Anything else is looked up as a hand-held item, with an assert for names that do
// not end in "itm". The class is written even when the index comes back null, so callers have to
// check the index.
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
    if (classID) *classID = id;
    return index;
}

namespace {

// A set handed over from a mission's character glob: read (a set that does not read keeps
// its defaults) and registered under the name given.
template <typename File>
void AddSet(VokDataTable<File>& table, std::istream& in, const KQString& name) {
    // A name that is already known gets a second entry. The name then leads to the new one, while
    // the old entry stays reachable by its index until the reset.
    const std::uint16_t index = table.Append(new File);
    File* set = table.Get(index);
    // Null only when the table could not take the entry; Append has deleted it by then.
    if (!set) return;
    set->LoadFromStream(in);
    table.Register(name, index);
}

}  // namespace

void VokDataMgr::AddCharacterGameSet(std::istream& in, const KQString& name) { AddSet(mCharacterGameSets, in, name); }
void VokDataMgr::AddCharacterModelSet(std::istream& in, const KQString& name) { AddSet(mCharacterModelSets, in, name); }
void VokDataMgr::AddWeaponSet(std::istream& in, const KQString& name) { AddSet(mWeaponSets, in, name); }

// Every index and pointer got from these three tables is void afterwards. The list behind
// GetCMSFileCount survives, because it keeps names and not indices; GetCMSFile then loads the sets
// anew.
void VokDataMgr::ResetCharacterData() {
    mCharacterGameSets.Reset();
    mCharacterModelSets.Reset();
    mWeaponSets.Reset();
}

std::uint16_t VokDataMgr::GetCMSFileCount() {
    if (!mShellModelSetsListed) {
        // Set before the search, so the list is built once even when nothing is found or there is
        // no mod system. Files that appear later are not noticed while the flag stays set.
        mShellModelSetsListed = true;
        mShellModelSets.Clear();
        std::vector<std::string> names;
        KQArray<KQString> paths, gameSets;
        if (const KQModSystem* mods = KQModSystem::Get()) {
            mods->FindFiles(paths, KQString("character"), KQString("cms"));
            mods->FindFiles(gameSets, KQString("character"), KQString("cgs"));
        }
        // A soldier's own model set, the one his game set names ("rifleman_holt.cgs" wears
        // "rifleman_holt_woods.cms"), dresses that soldier: it is no look a player picks.
        std::vector<std::string> owned;
        for (const KQString& path : gameSets) {
            KQString gameSet = KQGetFileName(path);
            gameSet.ToLower();
            if (KQGetFileExtension(gameSet) != "cgs") continue;
            KQString modelSet;
            GetCharacterModelSetNameForGameSet(gameSet, modelSet);
            modelSet.ToLower();
            owned.emplace_back(modelSet.CStr());
        }
        for (const KQString& path : paths) {
            KQString name = KQGetFileName(path);
            name.ToLower();
            if (KQGetFileExtension(name) != "cms" || name.StartsWith(kMultiplayerTag)) continue;
            if (std::find(owned.begin(), owned.end(), name.CStr()) != owned.end()) continue;
            // The same file name can turn up under more than one path; it is listed once.
            if (std::find(names.begin(), names.end(), name.CStr()) == names.end()) names.emplace_back(name.CStr());
        }
        // Sorting makes an index depend only on the set of names and not on the order in which the
        // search found them.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) mShellModelSets.Add(KQString(name.c_str()));
    }
    return static_cast<std::uint16_t>(mShellModelSets.Size());
}

CharacterModelSetFile* VokDataMgr::GetCMSFile(std::uint16_t index) {
    // The count is asked first because it builds the list. The index is a position in that sorted
    // list, not in the model set table; the line below turns it into a table index by name and
    // loads the set if needed. A set that cannot be loaded gives null.
    if (index >= GetCMSFileCount()) return nullptr;
    return GetCharacterModelSet(GetCharacterModelSetIndex(mShellModelSets[index]));
}

// ------------------------------------------------------------------------- actor data

void VokDataMgr::GetCharacterModelSetNameForGameSet(const KQString& gameSet, KQString& modelSet) {
    KQASSERT(KQGetFileExtension(gameSet) == "cgs");
    // The base name of the game set, "_woods", and the model set's extension.
    KQString name = KQGetFileName(gameSet);
    // Only the last dot is cut, so "scout.v2.cgs" becomes "scout.v2_woods.cms".
    const std::uint16_t dot = name.ReverseFind('.');
    modelSet = dot == KQString::kNotFound ? name : KQString(name.CStr(), dot);
    modelSet += "_woods.cms";
}

ActorData* VokDataMgr::GenerateActorData(const KQString& modelSetPath, const KQString& gameSetPath) {
    const CharacterModelSetFile* modelSet = GetCharacterModelSet(GetCharacterModelSetIndex(modelSetPath));
    const CharacterGameSetFile* gameSet = GetCharacterGameSet(GetCharacterGameSetIndex(gameSetPath));
    // Both sets are resolved before the actor is created, so a missing one leaves no half-filled
    // actor behind.
    if (!modelSet || !gameSet) return nullptr;
    ActorData* actor = CreateActorData();
    modelSet->GenerateActorData(*actor);
    gameSet->FillActorData(*actor);
    return actor;
}

ActorData* VokDataMgr::GenerateActorData(const KQPlayerID& player, const KQString& modelSetName,
                                         const KQString& gameSetName) {
    // Works on the multiplayer tables and only in multiplayer server mode; in every other case the
    // answer is null. The player must be known to the network manager, since the body is taken
    // from his info.
    if (!IVokStateMgr::Get()->InMultiplayerServerMode()) return nullptr;
    IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const VokPlayerInfo* info = network ? network->GetPlayerInfo(player) : nullptr;
    if (!info) return nullptr;
    const CharacterModelSetFile* modelSet = GetMPCharacterModelSet(GetMPCharacterModelSetIndex(modelSetName));
    const CharacterGameSetFile* gameSet = GetMPCharacterGameSet(GetMPCharacterGameSetIndex(gameSetName));
    if (!modelSet || !gameSet) {
        KQChannelLine(0, "VokDataMgr::GenerateActorData: Could not find character model file ", modelSetName.CStr(),
                      " or game set file ", gameSetName.CStr());
        return nullptr;
    }
    ActorData* actor = CreateActorData();
    // A body index past the set (a player's choice from another console) changes nothing.
    const std::uint32_t body = static_cast<std::uint32_t>(info->GetSelectedBodyModelIdx());
    KQASSERT(body < modelSet->GetNumOfBodyModels());
    modelSet->GenerateActorData(body, *actor);
    gameSet->FillActorData(*actor);
    return actor;
}

bool VokDataMgr::FillActorData(ActorData* actor, const KQString& gameSetName, std::uint16_t gameSetIndex,
                               std::uint16_t modelSetIndex) {
    const CharacterGameSetFile* gameSet = GetCharacterGameSet(gameSetIndex);
    const CharacterModelSetFile* modelSet = GetCharacterModelSet(modelSetIndex);
    // Checked before the first write, so on false the caller's actor is unchanged.
    if (!actor || !gameSet || !modelSet) return false;
    actor->SetFileName(gameSetName);
    gameSet->FillActorData(*actor);
    modelSet->GenerateActorData(*actor);
    return true;
}

// ------------------------------------------------------------------------- explosions

ExplosionData* VokDataMgr::GetSurfaceExplosionData(std::uint32_t surfaceID) {
    // Property values 3, 4 and 5 lead to entries 1, 2 and 3; every other value gets entry 0, so
    // the answer is never null. The data stays the manager's own and must not be deleted by the
    // caller.
    switch (IVokDisplayMgr::Get()->GetSurfacePropertyValue(surfaceID)) {
        case 3: return &mSurfaceExplosions[1];
        case 4: return &mSurfaceExplosions[2];
        case 5: return &mSurfaceExplosions[3];
        default: return &mSurfaceExplosions[0];
    }
}

ExplosionData* VokDataMgr::GetGeneralExplosionData(std::uint32_t index) {
    // Unlike the surface lookup there is no fallback entry: an index past the built-in explosions
    // gives null, which callers must expect.
    return index < kNumGeneralExplosions ? &mGeneralExplosions[index] : nullptr;
}
