// IVokDataMgr: the data manager as the rest of the game reaches it: the loaded data files
// by 16-bit index or by lower-case file name, the campaign, actor data and dossiers.
// Get answers null until the game manager has installed one. Indices are unsigned 16-bit
// and kNullDataIndex (0xFFFF) means no entry. Pointers handed out stay valid until the
// next reset of their table. Every service answers "nothing loaded" (null, 0, 0xFFFF,
// false) unless the installed manager serves it, so stand-ins and test fakes override
// only what they use.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/campaign/IKQActorSource.h"
#include "frame/manager/KQServiceSlot.h"
#include "state/IVokDataTable.h"

class KQManager;
class KQXSavedGame;
class KQXSavedGameMgr;
struct KQPlayerID;

class ActorData;
class CampaignFile;
class CampaignStateFile;
class CharacterGameSetFile;
class CharacterModelSetFile;
class CombatModelFile;
class DedServerScript;
class Dossier;
class EnvironmentFile;
class ExplosionData;
class GameTypeFile;
class GunFile;
class HandHeldItemFile;
class MissionFile;
class ProjectileFile;
class SoundFileReader;
class SpecialEffectsFile;
class TOEFile;
class VehicleFile;
class VehicleGridFileReader;
class WeaponSetFile;

class IVokDataMgr : public KQServiceSlot<IVokDataMgr>, public IKQActorSource {
public:
    ~IVokDataMgr() override = default;

    // One slot for the data manager: installing it also makes it the persistent actors' source.
    static IVokDataMgr* Get() { return KQServiceSlot<IVokDataMgr>::Get(); }
    static IVokDataMgr* Set(IVokDataMgr* service) {
        IKQActorSource::Set(service);
        return KQServiceSlot<IVokDataMgr>::Set(service);
    }

    // ---- start-up and reloading
    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The manager group's reset (the game manager's); the data manager keeps its data.
    virtual void Reset() {}
    // Activates exactly the given 8-byte content package set and reloads when it changed.
    virtual void ConfigureContent(const std::uint8_t packages[8]) { (void)packages; }

    // ---- the tables, which the named calls below forward to
    // The table of a slot, or null when this manager has none (every named call then
    // answers nothing loaded).
    virtual const IVokDataTable* GetTable(VokTable table) const {
        (void)table;
        return nullptr;
    }
    template <typename File>
    VokTableView<File> Table(VokTableKey<File> key) const {
        return VokTableView<File>(GetTable(key.table));
    }

    // ---- equipment and character sets by index and by name (names are lower case)
    HandHeldItemFile* GetHandHeldItem(std::uint16_t index) { return Table(kHandHeldItemTable).Get(index); }
    HandHeldItemFile* GetHandHeldItemByName(const KQString& name) { return Table(kHandHeldItemTable).FindFile(name); }
    ProjectileFile* GetProjectile(std::uint16_t index) { return Table(kProjectileTable).Get(index); }
    ProjectileFile* GetProjectileByName(const KQString& name) { return Table(kProjectileTable).FindFile(name); }
    GunFile* GetGun(std::uint16_t index) { return Table(kGunTable).Get(index); }
    GunFile* GetGunByName(const KQString& name) { return GetGun(GetGunIndex(name)); }
    WeaponSetFile* GetWeaponSet(std::uint16_t index) { return Table(kWeaponSetTable).Get(index); }
    WeaponSetFile* GetWeaponSetByPath(const KQString& path) { return GetWeaponSet(GetWeaponSetIndex(path)); }
    CharacterModelSetFile* GetCharacterModelSet(std::uint16_t index) { return Table(kCharacterModelSetTable).Get(index); }
    CharacterModelSetFile* GetCharacterModelSetByPath(const KQString& path) {
        return GetCharacterModelSet(GetCharacterModelSetIndex(path));
    }
    CharacterGameSetFile* GetCharacterGameSet(std::uint16_t index) { return Table(kCharacterGameSetTable).Get(index); }
    CharacterGameSetFile* GetCharacterGameSetByPath(const KQString& path) {
        return GetCharacterGameSet(GetCharacterGameSetIndex(path));
    }
    CharacterModelSetFile* GetMPCharacterModelSet(std::uint16_t index) {
        return Table(kMPCharacterModelSetTable).Get(index);
    }
    CharacterModelSetFile* GetMPCharacterModelSetByName(const KQString& name) {
        return Table(kMPCharacterModelSetTable).FindFile(name);
    }
    CharacterGameSetFile* GetMPCharacterGameSet(std::uint16_t index) { return Table(kMPCharacterGameSetTable).Get(index); }
    CharacterGameSetFile* GetMPCharacterGameSetByName(const KQString& name) {
        return Table(kMPCharacterGameSetTable).FindFile(name);
    }
    VehicleFile* GetVehicle(std::uint16_t index) { return Table(kVehicleTable).Get(index); }
    VehicleFile* GetVehicleByName(const KQString& name) { return Table(kVehicleTable).FindFile(name); }

    // ---- game types and mission lobbies (the lobby lookups load the lobbies first)
    virtual GameTypeFile* GetCurrentGameType() { return nullptr; }
    GameTypeFile* GetGameType(std::uint16_t index) { return Table(kGameTypeTable).Get(index); }
    GameTypeFile* GetGameTypeByName(const KQString& name) { return Table(kGameTypeTable).FindFile(name); }
    MissionFile* GetMissionLobby(std::uint16_t index) {
        LoadMissionLobbies();
        return Table(kMissionLobbyTable).Get(index);
    }
    // The lobby of the path's file name (the part after the last backslash).
    MissionFile* GetMissionLobbyByPath(const KQString& path);
    WeaponSetFile* GetKitRestriction(std::uint16_t index) { return Table(kKitRestrictionTable).Get(index); }
    WeaponSetFile* GetKitRestrictionByName(const KQString& name) { return GetKitRestriction(GetKitRestrictionIndex(name)); }
    // The first lobby whose file name contains the text (case-sensitive); null for "".
    virtual MissionFile* FindMissionLobby(const KQString& text) { return Nothing<MissionFile>(text); }

    // ---- the single files of the map in play, loaded when the path changes
    virtual SoundFileReader* GetSoundFile() { return nullptr; }
    virtual void LoadSoundFile(const KQString& path) { (void)path; }
    virtual VehicleGridFileReader* GetVehicleGridFile() { return nullptr; }
    virtual void LoadVehicleGridFile(const KQString& path) { (void)path; }

    // ---- the campaign
    // Replaces the campaign state with a fresh one for a wide save name and a difficulty
    // (0 normal, 1 hard) and builds its first squad.
    virtual void StartNewCampaign(const char16_t* name, std::int32_t difficulty) {
        (void)name;
        (void)difficulty;
    }
    virtual CampaignStateFile* GetCurrentCampaignState() { return nullptr; }
    virtual CampaignFile* GetCampaignFile() { return nullptr; }

    // ---- indices by file name (kNullDataIndex when not registered)
    // An item file's index in its table and the class id of that table (34 gun, 35
    // projectile, 49 hand-held item).
    virtual std::uint16_t GetInventoryObjectIndex(const KQString& name, std::uint16_t* classID) {
        (void)name;
        if (classID) *classID = 0;
        return kNullDataIndex;
    }
    std::uint16_t GetHandHeldItemIndex(const KQString& name) { return Table(kHandHeldItemTable).Find(name); }
    std::uint16_t GetProjectileIndex(const KQString& name) { return Table(kProjectileTable).Find(name); }
    // Asserts that the gun is there.
    std::uint16_t GetGunIndex(const KQString& name);
    // The three set lookups load a set on first use. A set that cannot be found or
    // loaded is logged and answers the null index; the caller falls back to a default.
    virtual std::uint16_t GetWeaponSetIndex(const KQString& path) { return NoIndex(path); }
    std::uint16_t GetVehicleIndex(const KQString& name) { return Table(kVehicleTable).Find(name); }
    std::uint16_t GetGameTypeIndex(const KQString& name) { return Table(kGameTypeTable).Find(name); }
    std::uint16_t GetMissionLobbyIndex(const KQString& name) {
        LoadMissionLobbies();
        return Table(kMissionLobbyTable).Find(name);
    }
    // Asserts that the name is a kit restriction's ("kr_").
    std::uint16_t GetKitRestrictionIndex(const KQString& name);
    std::uint16_t GetMPCharacterModelSetIndex(const KQString& name) { return Table(kMPCharacterModelSetTable).Find(name); }
    std::uint16_t GetMPCharacterGameSetIndex(const KQString& name) { return Table(kMPCharacterGameSetTable).Find(name); }

    // ---- the character model sets the profile screens offer as appearances
    // The single-player sets, each loaded on first use; a manager without its own list
    // offers the sets its table holds.
    virtual std::uint16_t GetCMSFileCount() { return GetNumCharacterModelSets(); }
    virtual CharacterModelSetFile* GetCMSFile(std::uint16_t index) { return GetCharacterModelSet(index); }

    // ---- table sizes (entries whose file failed to read count too)
    std::uint16_t GetNumHandHeldItems() const { return Table(kHandHeldItemTable).Count(); }
    std::uint16_t GetNumProjectiles() const { return Table(kProjectileTable).Count(); }
    std::uint16_t GetNumGuns() const { return Table(kGunTable).Count(); }
    std::uint16_t GetNumCharacterModelSets() const { return Table(kCharacterModelSetTable).Count(); }
    std::uint16_t GetNumCharacterGameSets() const { return Table(kCharacterGameSetTable).Count(); }
    std::uint16_t GetNumWeaponSets() const { return Table(kWeaponSetTable).Count(); }
    std::uint16_t GetNumVehicles() const { return Table(kVehicleTable).Count(); }
    std::uint16_t GetNumGameTypes() const { return Table(kGameTypeTable).Count(); }
    std::uint16_t GetNumMissionLobbies() const { return Table(kMissionLobbyTable).Count(); }
    std::uint16_t GetNumKitRestrictions() const { return Table(kKitRestrictionTable).Count(); }
    std::uint16_t GetNumMPCharacterGameSets() const { return Table(kMPCharacterGameSetTable).Count(); }
    std::uint16_t GetNumMPCharacterModelSets() const { return Table(kMPCharacterModelSetTable).Count(); }

    // ---- the combat model, missions and the other single files
    virtual CombatModelFile* GetCombatModel() { return nullptr; }
    // The file name of the lobby of an index (empty when there is none).
    virtual KQString GetMissionLobbyFileName(std::uint16_t index) {
        (void)index;
        return KQString();
    }
    // True when a mission file of that name is in the data but did not read.
    virtual bool IsMissionDamaged(const KQString& name) {
        (void)name;
        return false;
    }
    std::uint16_t GetNumMissionFiles() const { return GetNumMissionLobbies(); }
    virtual TOEFile* GetTOEFile() { return nullptr; }
    virtual void LoadTOEFile(const KQString& path) { (void)path; }
    virtual void ClearTOEFile() {}
    // Fills the TOE file with the current mission's player squad (after a mission ends).
    virtual void BuildDefaultTOE() {}
    // The current mission: the one the host locked, loaded in full.
    virtual MissionFile* GetMission() { return nullptr; }
    virtual bool IsCurrentMissionSinglePlayerVehicle() { return false; }
    virtual EnvironmentFile* GetEnvironmentFile() { return nullptr; }
    virtual void LoadEnvironmentFile(const KQString& path) { (void)path; }
    virtual SpecialEffectsFile* GetSpecialEffectsFile() { return nullptr; }
    virtual void LoadSpecialEffectsFile(const KQString& path) { (void)path; }

    // ---- mission lists of the lobby kinds
    // Fills `lists` with the mission list indices that a lobby configuration offers.
    virtual void GetGameTypesOfLobby(std::int32_t lobbyConfig, KQArray<std::uint16_t>& lists) {
        (void)lobbyConfig;
        lists.Clear();
    }
    // Copies one mission list as lobby file names or lobby indices; answers the count.
    virtual std::uint32_t GetMissionNames(std::uint32_t list, KQArray<KQString>& names) { return NoList(list, names); }
    virtual std::uint32_t GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) {
        return NoList(list, indices);
    }
    virtual std::uint32_t GetSinglePlayerVehicleMissionNames(KQArray<KQString>& names) { return NoList(0, names); }
    virtual std::uint32_t GetSinglePlayerVehicleMissionIndices(KQArray<std::uint16_t>& indices) {
        return NoList(0, indices);
    }
    virtual std::uint32_t GetSinglePlayerMissionNames(KQArray<KQString>& names) { return NoList(0, names); }
    virtual std::uint32_t GetSinglePlayerMissionIndices(KQArray<std::uint16_t>& indices) { return NoList(0, indices); }
    virtual std::uint32_t GetCoopMissionNames(KQArray<KQString>& names) { return NoList(0, names); }
    virtual std::uint32_t GetCoopMissionIndices(KQArray<std::uint16_t>& indices) { return NoList(0, indices); }
    virtual bool IsSinglePlayerVehicleMission(std::uint16_t index) { return Never(index); }
    virtual bool IsSinglePlayerVehicleMissionName(const KQString& name) { return Never(name); }
    virtual bool IsSinglePlayerMission(std::uint16_t index) { return Never(index); }
    virtual bool IsSinglePlayerMissionName(const KQString& name) { return Never(name); }
    virtual bool IsCoopMission(std::uint16_t index) { return Never(index); }
    virtual bool IsCoopMissionName(const KQString& name) { return Never(name); }
    virtual bool IsSinglePlayerVehicleList(std::uint32_t list) { return Never(list); }
    virtual bool IsSinglePlayerMissionList(std::uint32_t list) { return Never(list); }
    virtual bool IsCoopMissionList(std::uint32_t list) { return Never(list); }
    virtual void SetInCampaignMode(bool on) { (void)on; }
    virtual bool InCampaignMode() const { return false; }

    // ---- actor data and explosions (records, their filling and the character set lookups
    // by path come from IKQActorSource)
    // A new actor data record for a multiplayer player from the named multiplayer sets,
    // or null; the caller gives it back with DestroyActorData.
    virtual ActorData* GenerateActorData(const KQPlayerID& player, const KQString& modelSet, const KQString& gameSet) {
        (void)player;
        (void)modelSet;
        (void)gameSet;
        return nullptr;
    }
    // A new actor data record from a model set and a game set path (loaded on first use).
    virtual ActorData* GenerateActorData(const KQString& modelSetPath, const KQString& gameSetPath) {
        (void)modelSetPath;
        (void)gameSetPath;
        return nullptr;
    }
    virtual ExplosionData* GetDirectionalExplosionData() { return nullptr; }
    virtual ExplosionData* GetDefaultSurfaceExplosionData() { return nullptr; }
    virtual ExplosionData* GetSurfaceExplosionData(std::uint32_t surfaceID) { return Nothing<ExplosionData>(surfaceID); }
    virtual std::uint32_t GetNumGeneralExplosions() const { return 0; }
    virtual ExplosionData* GetGeneralExplosionData(std::uint32_t index) { return Nothing<ExplosionData>(index); }

    // ---- mission lobbies and character data
    virtual void ResetMissionLobbies() {}
    virtual void LoadMissionLobbies() {}
    virtual bool AreMissionLobbiesLoaded() const { return false; }
    // Empties the character game sets, model sets and weapon sets.
    virtual void ResetCharacterData() {}
    // Empties and refills the start-up tables (in the shell only); pointers into them
    // become invalid.
    virtual void ReloadData() {}
    virtual bool GetConstantsFlag() const { return false; }
    virtual std::uint16_t GetCurrentGameTypeIndex() const { return kNullDataIndex; }

    // ---- the dedicated-server script (host only)
    virtual DedServerScript* GetServerScript() { return nullptr; }
    // Saves the script under the name's file name in the title data directory (the name
    // becomes that path); true when it was written.
    virtual bool SaveServerScript(KQString& name) { return Never(name); }
    // Loads and starts the script of a lobby kind (true when it runs), advances it after a
    // finished game (true while it runs), stops it.
    virtual bool ActivateASS(std::int32_t lobbyConfig) { return Never(lobbyConfig); }
    virtual bool UpdateASS() { return false; }
    virtual void DeactivateASS() {}

    // ---- character and weapon sets handed over from a mission's character glob
    virtual void AddCharacterGameSet(std::istream& in, const KQString& name) { NoAdd(in, name); }
    virtual void AddCharacterModelSet(std::istream& in, const KQString& name) { NoAdd(in, name); }
    virtual void AddWeaponSet(std::istream& in, const KQString& name) { NoAdd(in, name); }

    // ---- the saved-game store and the dossiers (player profiles). Codes: 0 = success.
    // The store itself, for the state manager's saved games; null without one.
    virtual KQXSavedGameMgr* GetSavedGameStore() { return nullptr; }
    virtual void RefreshSavedGames() {}
    virtual std::uint32_t GetNumSavedGames() const { return 0; }
    virtual KQXSavedGame* GetSavedGame(std::uint32_t index) { return Nothing<KQXSavedGame>(index); }
    virtual bool DeleteSavedGameEntry(std::uint32_t index) { return Never(index); }
    virtual std::uint32_t GetFreeBlocks() const { return 0; }
    // The blocks a save needs: a saved game (data false) or the game's data file (true).
    virtual std::uint32_t GetSaveBlocksNeeded(bool data) const {
        (void)data;
        return 0;
    }
    virtual std::uint32_t GetBlockSize() const { return 16384; }
    virtual std::uint32_t GetMaxSaveSizeOnDisk() const { return 0; }
    // The save device's display name, the caption its saved games are listed under; empty
    // without a store.
    virtual KQUnicodeString GetSavedGameCaption() const { return KQUnicodeString(); }
    // The saved-game drive's letter (one byte), 0 without a store.
    virtual std::uint32_t GetStorageDevice() const { return 0; }
    virtual std::uint32_t GetMissingBlocks(std::uint32_t size) const {
        (void)size;
        return 0;
    }
    // Index of the first entry with that wide name and kind, -1 when none.
    virtual std::int32_t FindSavedGame(const char16_t* name, std::uint32_t kind) {
        (void)name;
        (void)kind;
        return -1;
    }
    virtual std::int32_t LoadDossier(std::uint8_t playerSlot, std::uint32_t storeIndex) {
        (void)playerSlot;
        (void)storeIndex;
        return 1;
    }
    virtual void GetDossierName(KQUnicodeString& name, std::uint8_t playerSlot) {
        (void)playerSlot;
        name.Clear();
    }
    virtual std::int32_t CreateNewDossier(const char16_t* name) {
        (void)name;
        return 1;
    }
    virtual bool DeleteDossier(std::uint32_t storeIndex) { return Never(storeIndex); }
    virtual std::int32_t SaveDossier(std::uint8_t playerSlot) {
        (void)playerSlot;
        return 1;
    }
    virtual bool DidDossierLoadFail() const { return false; }
    virtual void ClearDossierLoadFailed() {}
    virtual std::uint8_t GetDossierSetting(std::uint8_t playerSlot) {
        (void)playerSlot;
        return 0;
    }
    virtual void SetDossierSetting(std::uint8_t playerSlot, std::uint8_t value) {
        (void)playerSlot;
        (void)value;
    }
    virtual std::int32_t SaveEditDossier(const char16_t* name) {
        (void)name;
        return 1;
    }
    virtual std::int32_t LoadEditDossier(std::uint32_t storeIndex) {
        (void)storeIndex;
        return 1;
    }
    virtual Dossier* GetActiveEditDossier() { return nullptr; }
    // Saves the edit dossier under the new name, then deletes the old entry; the code of
    // the save (the old entry stays when it failed).
    virtual std::int32_t RenameEditDossier(const char16_t* name, std::uint32_t storeIndex) {
        (void)name;
        (void)storeIndex;
        return 1;
    }
    virtual void SelectEditDossier() {}
    virtual Dossier* GetSinglePlayerDossier() { return nullptr; }
    virtual void GetSinglePlayerDossierName(KQUnicodeString& name) { name.Clear(); }
    virtual bool HasSpaceForMaxSave() const { return false; }
    virtual std::uint32_t GetDossierBlocks(bool dossierSize) const {
        (void)dossierSize;
        return 0;
    }
    virtual std::uint32_t GetMissingDossierBlocks(bool dossierSize) const {
        (void)dossierSize;
        return 0;
    }
    virtual void GetDefaultDossierName(KQUnicodeString& name) { name.Clear(); }
    virtual std::uint32_t GetDossierSize() const { return 2500; }
    virtual bool IsStorageAvailable() const { return false; }
    // Whether the start-up movies have run to their end (or been skipped) this session.
    virtual void SetIntroDone(bool done) { (void)done; }
    virtual bool IsIntroDone() const { return false; }
    virtual bool GetStorageStatus() const { return false; }
    virtual bool GetStorageStatusBit1() const { return false; }
    virtual bool GetStorageStatusBit2() const { return false; }

private:
    // The answers of a manager that has nothing loaded.
    template <typename T, typename Key>
    static T* Nothing(const Key&) {
        return nullptr;
    }
    template <typename Key>
    static std::uint16_t NoIndex(const Key&) {
        return kNullDataIndex;
    }
    template <typename Key>
    static bool Never(const Key&) {
        return false;
    }
    template <typename T>
    static std::uint32_t NoList(std::uint32_t, KQArray<T>& out) {
        out.Clear();
        return 0;
    }
    static void NoAdd(std::istream&, const KQString&) {}
};
