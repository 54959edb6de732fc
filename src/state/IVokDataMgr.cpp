// The named calls of the data manager that check what they are asked for before they
// forward to the table.
#include "state/IVokDataMgr.h"

#include "core/debug/KQAssert.h"
#include "core/files/KQPath.h"
#include "data/equipment/WeaponSetFile.h"

std::uint16_t IVokDataMgr::GetGunIndex(const KQString& name) {
    const std::uint16_t index = Table(kGunTable).Find(name);
    KQASSERT(index != kNullDataIndex);
    return index;
}

std::uint16_t IVokDataMgr::GetKitRestrictionIndex(const KQString& name) {
    KQASSERT(KQGetFileName(name).StartsWith(kKitRestrictionTag));
    const std::uint16_t index = Table(kKitRestrictionTable).Find(name);
    // A mission setup keeps a soldier's kit by base name ("kr_01_no_restrictions").
    if (index != kNullDataIndex || name.IsEmpty() || !KQGetFileExtension(name).IsEmpty()) return index;
    return Table(kKitRestrictionTable).Find(name + ".wsf");
}

MissionFile* IVokDataMgr::GetMissionLobbyByPath(const KQString& path) {
    return GetMissionLobby(GetMissionLobbyIndex(KQGetFileName(path)));
}
