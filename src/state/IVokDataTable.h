// IVokDataTable: one of the data manager's tables of loaded files as the interface reaches
// it, named by a typed key (kGunTable and its kin), and the typed view the named calls of
// IVokDataMgr forward to: entries by 16-bit index, indices by lower-case file name, the
// count. A new kind of data file adds a key and a table; the named calls stay one line.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "data/campaign/IKQActorSource.h"

class CharacterGameSetFile;
class CharacterModelSetFile;
class GameTypeFile;
class GunFile;
class HandHeldItemFile;
class MissionFile;
class ProjectileFile;
class VehicleFile;
class WeaponSetFile;

// The tables, in no stored order.
enum class VokTable : std::uint8_t {
    HandHeldItems,
    Projectiles,
    Guns,
    WeaponSets,
    CharacterModelSets,
    CharacterGameSets,
    MPCharacterModelSets,
    MPCharacterGameSets,
    Vehicles,
    GameTypes,
    MissionLobbies,
    KitRestrictions,
};

// A table without its file type: VokDataTable<File> implements it.
class IVokDataTable {
public:
    virtual std::uint16_t Count() const = 0;
    // The entry of an index, or null for an index at or past the count.
    virtual void* Entry(std::uint16_t index) const = 0;
    // The index registered for a lower-case name, or kNullDataIndex.
    virtual std::uint16_t Find(const KQString& name) const = 0;

protected:
    ~IVokDataTable() = default;
};

// A table's slot together with the type of file it holds.
template <typename File>
struct VokTableKey {
    VokTable table;
};

inline constexpr VokTableKey<HandHeldItemFile> kHandHeldItemTable{VokTable::HandHeldItems};
inline constexpr VokTableKey<ProjectileFile> kProjectileTable{VokTable::Projectiles};
inline constexpr VokTableKey<GunFile> kGunTable{VokTable::Guns};
inline constexpr VokTableKey<WeaponSetFile> kWeaponSetTable{VokTable::WeaponSets};
inline constexpr VokTableKey<CharacterModelSetFile> kCharacterModelSetTable{VokTable::CharacterModelSets};
inline constexpr VokTableKey<CharacterGameSetFile> kCharacterGameSetTable{VokTable::CharacterGameSets};
inline constexpr VokTableKey<CharacterModelSetFile> kMPCharacterModelSetTable{VokTable::MPCharacterModelSets};
inline constexpr VokTableKey<CharacterGameSetFile> kMPCharacterGameSetTable{VokTable::MPCharacterGameSets};
inline constexpr VokTableKey<VehicleFile> kVehicleTable{VokTable::Vehicles};
inline constexpr VokTableKey<GameTypeFile> kGameTypeTable{VokTable::GameTypes};
inline constexpr VokTableKey<MissionFile> kMissionLobbyTable{VokTable::MissionLobbies};
inline constexpr VokTableKey<WeaponSetFile> kKitRestrictionTable{VokTable::KitRestrictions};

// A table seen through its file type; a missing table is empty.
template <typename File>
class VokTableView {
public:
    explicit VokTableView(const IVokDataTable* table) : mTable(table) {}

    std::uint16_t Count() const { return mTable ? mTable->Count() : 0; }
    File* Get(std::uint16_t index) const { return mTable ? static_cast<File*>(mTable->Entry(index)) : nullptr; }
    std::uint16_t Find(const KQString& name) const { return mTable ? mTable->Find(name) : kNullDataIndex; }
    File* FindFile(const KQString& name) const { return Get(Find(name)); }

private:
    const IVokDataTable* mTable;
};
