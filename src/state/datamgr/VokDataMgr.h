// VokDataMgr: the data manager: loads and owns the game's static data tables (guns,
// projectiles, hand-held items, vehicles, kit restrictions, character and weapon sets,
// game types, mission lobbies), the single files in use (combat model, weapon
// attachments, TOE, environment, sound, vehicle grid, special effects, campaign, current
// mission) and the built-in explosions. Initialize reads "vokdata.glb" when a mod
// has it, else the data directories. Pointers it hands out stay valid until the next
// reload of their table, which happens only in the shell (see ReloadData).
#pragma once

#include <cstdint>
#include <istream>

#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/map/SoundFileReader.h"
#include "data/map/TOEFile.h"
#include "data/map/VehicleGridFileReader.h"
#include "state/script/VokServerScriptHost.h"
#include "data/mission/MissionFile.h"
#include "frame/system/KQPlayerID.h"
#include "frame/manager/KQManager.h"
#include "state/player/Dossier.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/VokDataTable.h"

class KQModSystem;

inline constexpr std::uint16_t kClassID_VokDataMgr = 150;
// What Initialize answers when a data file the game cannot go without failed to load.
inline constexpr std::int32_t kDataMgr_RequiredFileFailed = 1;

// The class ids under which the simulation creates an item file's inventory object.
inline constexpr std::uint16_t kInventoryClass_Gun = 34;
inline constexpr std::uint16_t kInventoryClass_Projectile = 35;
inline constexpr std::uint16_t kInventoryClass_HandHeldItem = 49;

class VokDataMgr : public IVokDataMgr, public KQManager {
public:
    // The list index of the fixed lists before the lobbies were sorted.
    static constexpr std::uint32_t kNullMissionList = 0xFFFFFFFF;
    static constexpr const char* kGlobFileName = "vokdata.glb";
    // The multiplayer character sets are the "mp_" files of their kinds.
    static constexpr const char* kMultiplayerTag = "mp_";
    static constexpr const char* kCampaignFileName = "campaign.xml";
    static constexpr const char* kCombatModelFileName = "cmbtmodl.xml";
    static constexpr const char* kWeaponAttachmentFileName = "weapon_attachments.waf";
    static constexpr std::uint32_t kNumSurfaceExplosions = 4;
    static constexpr std::uint32_t kNumGeneralExplosions = 3;

    VokDataMgr();
    // The installed data manager when it is this class, else null.
    static VokDataMgr* Get();
    ~VokDataMgr() override;

    // ---- start-up and reloading
    // The manager's phases, then the data (LoadData) and the campaign file. A combat
    // model or weapon attachment file that is there but cannot be read fails it with
    // kDataMgr_RequiredFileFailed after a line naming the file; nothing escapes as an
    // exception.
    std::int32_t Initialize() override;
    VokDataMgr* GetManager() override { return this; }
    // The manager group's reset: the data stays (ReloadData reloads it).
    void Reset() override { KQManager::Reset(); }
    // Empties and refills the start-up tables and resets the current mission. Only in
    // the shell (or before the state manager exists), where no other subsystem holds
    // pointers into the tables; elsewhere it is refused with a log line.
    void ReloadData() override;
    // Activates the requested content packages that are installed and were validated
    // at start-up, logs the others as missing, and reloads when the active set changed.
    // Refused outside the shell like ReloadData.
    void ConfigureContent(const std::uint8_t packages[8]) override;
    // The server script's handlers (kMsgID_GenerateASS, kMsgID_UpdateServerScript) and
    // the current mission's (kMsgID_MissionLocked, kMsgID_SynchData).
    std::int32_t RegisterMessageHandlers() override;

    // ---- the dedicated-server script, run by the script host
    DedServerScript* GetServerScript() override { return mScriptHost.GetServerScript(); }
    bool SaveServerScript(KQString& name) override { return mScriptHost.SaveServerScript(name); }
    bool ActivateASS(std::int32_t lobbyConfig) override { return mScriptHost.ActivateASS(lobbyConfig); }
    bool UpdateASS() override { return mScriptHost.UpdateASS(); }
    void DeactivateASS() override { mScriptHost.DeactivateASS(); }
    // The data files that travel by class id, with the class registry when it exists.
    std::int32_t RegisterClasses() override;
    const char* GetName() const override { return "Data"; }
    std::uint16_t GetClassID() const override { return kClassID_VokDataMgr; }

    // ---- the tables the named calls forward to
    const IVokDataTable* GetTable(VokTable table) const override;

    std::uint16_t GetInventoryObjectIndex(const KQString& name, std::uint16_t* classID) override;
    // Loads the set on first use. A set that cannot be found or read is logged and
    // answers the null index (callers fall back to a default set).
    std::uint16_t GetWeaponSetIndex(const KQString& path) override;
    std::uint16_t GetCharacterModelSetIndex(const KQString& path) override;
    std::uint16_t GetCharacterGameSetIndex(const KQString& path) override;

    // Read a set handed over from a mission's character glob and register it (a name
    // already there then leads to the new entry).
    void AddCharacterGameSet(std::istream& in, const KQString& name) override;
    void AddCharacterModelSet(std::istream& in, const KQString& name) override;
    void AddWeaponSet(std::istream& in, const KQString& name) override;
    // Empties the on-demand tables: character game sets, model sets, weapon sets.
    void ResetCharacterData() override;
    // The character directory's model sets other than the multiplayer ("mp_") ones and the
    // soldiers' own (the set a game set of the directory names), in file-name order (listed
    // once per data load), each loaded on first use; null for an index past them or a set
    // that does not load.
    std::uint16_t GetCMSFileCount() override;
    CharacterModelSetFile* GetCMSFile(std::uint16_t index) override;

    // ---- actor data
    // actor\rifleman\soldier1.cgs gives soldier1_woods.cms.
    void GetCharacterModelSetNameForGameSet(const KQString& gameSet, KQString& modelSet) override;
    ActorData* CreateActorData() override { return new ActorData; }
    void DestroyActorData(ActorData* actor) override { delete actor; }
    // A new record from a model set and a game set loaded on first use; null (after the
    // sets' log lines) when either cannot be loaded.
    ActorData* GenerateActorData(const KQString& modelSetPath, const KQString& gameSetPath) override;
    // A multiplayer player's record from the "mp_" sets with the body the player chose;
    // null unless this console is the multiplayer server, and null when either set is
    // unknown or the player is not connected.
    ActorData* GenerateActorData(const KQPlayerID& player, const KQString& modelSet, const KQString& gameSet) override;
    bool FillActorData(ActorData* actor, const KQString& gameSetName, std::uint16_t gameSetIndex,
                       std::uint16_t modelSetIndex) override;

    // ---- game types
    // Null while no game type is current.
    GameTypeFile* GetCurrentGameType() override { return mGameTypes.Get(mCurrentGameTypeIndex); }
    std::uint16_t GetCurrentGameTypeIndex() const override { return mCurrentGameTypeIndex; }
    void ReadGameType(std::istream& in, const KQString& name);

    // ---- mission lobbies (every mission file, read to lobby depth). The lookups load
    // them first when they are not loaded.
    MissionFile* FindMissionLobby(const KQString& text) override;
    KQString GetMissionLobbyFileName(std::uint16_t index) override;
    bool IsMissionDamaged(const KQString& name) override;
    // Forgets the lobbies and their lists (nothing changes when there are none).
    void ResetMissionLobbies() override;
    // Reads every mission file to lobby depth and sorts the lobbies into their lists.
    void LoadMissionLobbies() override;
    bool AreMissionLobbiesLoaded() const override { return mMissionLobbiesLoaded; }

    // ---- mission lists. With n game types there are n+4 lists: list i holds the
    // missions of game type i, then come the single-player missions (n), an empty list
    // (n+1), the single-player vehicle missions (n+2) and the co-operative missions
    // (n+3). A list index past them gives an empty output.
    static constexpr const char* kSinglePlayerMissionPrefix = "sp_mission_";
    static constexpr const char* kSinglePlayerVehiclePrefix = "sp_vehicle_";
    static constexpr const char* kCoopMissionPrefix = "coop_mission_";
    void GetGameTypesOfLobby(std::int32_t lobbyConfig, KQArray<std::uint16_t>& lists) override;
    std::uint32_t GetMissionNames(std::uint32_t list, KQArray<KQString>& names) override;
    std::uint32_t GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) override;
    std::uint32_t GetSinglePlayerVehicleMissionNames(KQArray<KQString>& names) override {
        return GetMissionNames(mSinglePlayerVehicleList, names);
    }
    std::uint32_t GetSinglePlayerVehicleMissionIndices(KQArray<std::uint16_t>& indices) override {
        return GetMissionIndices(mSinglePlayerVehicleList, indices);
    }
    std::uint32_t GetSinglePlayerMissionNames(KQArray<KQString>& names) override {
        return GetMissionNames(mSinglePlayerMissionList, names);
    }
    std::uint32_t GetSinglePlayerMissionIndices(KQArray<std::uint16_t>& indices) override {
        return GetMissionIndices(mSinglePlayerMissionList, indices);
    }
    std::uint32_t GetCoopMissionNames(KQArray<KQString>& names) override { return GetMissionNames(mCoopMissionList, names); }
    std::uint32_t GetCoopMissionIndices(KQArray<std::uint16_t>& indices) override {
        return GetMissionIndices(mCoopMissionList, indices);
    }
    bool IsSinglePlayerVehicleMissionName(const KQString& name) override { return name.StartsWith(kSinglePlayerVehiclePrefix); }
    bool IsSinglePlayerMissionName(const KQString& name) override { return name.StartsWith(kSinglePlayerMissionPrefix); }
    bool IsCoopMissionName(const KQString& name) override { return name.StartsWith(kCoopMissionPrefix); }
    // False for an index at or past the number of lobbies.
    bool IsSinglePlayerVehicleMission(std::uint16_t index) override;
    bool IsSinglePlayerMission(std::uint16_t index) override;
    bool IsCoopMission(std::uint16_t index) override;
    bool IsSinglePlayerVehicleList(std::uint32_t list) override { return list == mSinglePlayerVehicleList; }
    bool IsSinglePlayerMissionList(std::uint32_t list) override { return list == mSinglePlayerMissionList; }
    bool IsCoopMissionList(std::uint32_t list) override { return list == mCoopMissionList; }
    std::uint32_t GetNumMissionLists() const { return mMissionList.Size(); }

    // ---- the current mission: the one the host locked, read to engine depth
    MissionFile* GetMission() override { return &mMission; }
    bool IsCurrentMissionSinglePlayerVehicle() override { return IsSinglePlayerVehicleMissionName(mMission.GetFileName()); }
    // kMsgID_MissionLocked, from the master of the simulation channel only: payload 0
    // names a registered mission lobby by its file name (no drive or directory). Loads it
    // as the current mission; under a game type it keeps its zones and objects but takes
    // the game type's script and drops its own units and briefing.
    void HandleMissionLocked(KQGameMessage* msg);
    // kMsgID_SynchData: payload 0 is a system; the master of the simulation channel sends
    // that system the current mission (and game type) as a kMsgID_MissionLocked.
    void HandleSynchData(KQGameMessage* msg);
    // Fills the TOE file with the current mission's player squad (when a mission ends).
    void BuildDefaultTOE() override;

    // ---- the campaign
    // Leaving campaign mode deletes the campaign state.
    void SetInCampaignMode(bool on) override;
    bool InCampaignMode() const override { return mInCampaignMode; }
    // A fresh campaign state with its first squad: the character game sets of
    // actor\rifleman, actor\support, actor\demolitions and actor\sniper, in that order.
    void StartNewCampaign(const char16_t* name, std::int32_t difficulty) override;
    CampaignStateFile* GetCurrentCampaignState() override { return mCurrentCampaignState; }

    // ---- single files. The Load operations load the path when it differs from the
    // file's name (a failed load is not repeated until another path is asked for); an
    // empty path gives the sound and vehicle grid files their defaults.
    CombatModelFile* GetCombatModel() override { return &mCombatModel; }
    TOEFile* GetTOEFile() override { return &mTOEFile; }
    void LoadTOEFile(const KQString& path) override;
    void ClearTOEFile() override;
    EnvironmentFile* GetEnvironmentFile() override { return &mEnvironmentFile; }
    void LoadEnvironmentFile(const KQString& path) override;
    SoundFileReader* GetSoundFile() override { return &mSoundFile; }
    void LoadSoundFile(const KQString& path) override;
    VehicleGridFileReader* GetVehicleGridFile() override { return &mVehicleGridFile; }
    void LoadVehicleGridFile(const KQString& path) override;
    const WeaponAttachmentFile& GetWeaponAttachments() const { return mWeaponAttachments; }
    SpecialEffectsFile* GetSpecialEffectsFile() override { return &mSpecialEffects; }
    void LoadSpecialEffectsFile(const KQString& path) override;
    CampaignFile* GetCampaignFile() override { return &mCampaign; }

    // ---- the saved-game store and the dossiers (player profiles). Dossiers are kind-0
    // entries of the store; player slots are 0 to 3, 255 for none. Codes are the store's
    // (0 = success); an operation on a dossier or entry that is not there answers
    // kSavedGame_Failed.
    static constexpr std::uint32_t kMaxSaveContentSize = KQXSavedGameMgr::kMaxRecordLength;
    static constexpr std::uint8_t kNoPlayerSlot = 255;
    static constexpr std::uint32_t kDefaultDossierSize = 2500;
    void RefreshSavedGames() override { mDossierStore.RefreshList(); }
    std::uint32_t GetNumSavedGames() const override { return mDossierStore.GetNumSavedGames(); }
    KQXSavedGame* GetSavedGame(std::uint32_t index) override;
    bool DeleteSavedGameEntry(std::uint32_t index) override;
    std::uint32_t GetFreeBlocks() const override { return mDossierStore.GetFreeBlocks(); }
    std::uint32_t GetBlockSize() const override { return KQXSavedGameMgr::kBlockSize; }
    std::uint32_t GetMaxSaveSizeOnDisk() const override;
    std::uint32_t GetStorageDevice() const override { return static_cast<std::uint8_t>(mDossierStore.GetDriveLetter()); }
    KQUnicodeString GetSavedGameCaption() const override {
        return mDossierStore.HasDrive() ? KQUnicodeString(u"Hard disk") : KQUnicodeString();
    }
    // The blocks a size of that many bytes needs beyond the free ones; 0 when it fits.
    std::uint32_t GetMissingBlocks(std::uint32_t size) const override;
    std::int32_t FindSavedGame(const char16_t* name, std::uint32_t kind) override;
    bool HasSpaceForMaxSave() const override { return GetMissingBlocks(GetMaxSaveSizeOnDisk()) == 0; }
    std::uint32_t GetDossierBlocks(bool dossierSize) const override;
    std::uint32_t GetMissingDossierBlocks(bool dossierSize) const override;
    std::uint32_t GetDossierSize() const override;
    bool IsStorageAvailable() const override { return mDossierStore.HasDrive(); }
    // The blocks of a default-size save (data false) or of the profile (true): the dossiers'.
    std::uint32_t GetSaveBlocksNeeded(bool data) const override { return GetDossierBlocks(data); }
    void SetIntroDone(bool done) override { mIntroDone = done; }
    bool IsIntroDone() const override { return mIntroDone; }

    std::int32_t LoadDossier(std::uint8_t playerSlot, std::uint32_t storeIndex) override;
    void GetDossierName(KQUnicodeString& name, std::uint8_t playerSlot) override;
    std::int32_t CreateNewDossier(const char16_t* name) override;
    // Deletes the entry; a dossier held for it (edit or single-player) goes with it.
    bool DeleteDossier(std::uint32_t storeIndex) override;
    std::int32_t SaveDossier(std::uint8_t playerSlot) override;
    bool DidDossierLoadFail() const override { return mDossierLoadFailed; }
    void ClearDossierLoadFailed() override { mDossierLoadFailed = false; }
    // The body model chosen for the profile (0 for slot 255 or no dossier).
    std::uint8_t GetDossierSetting(std::uint8_t playerSlot) override;
    void SetDossierSetting(std::uint8_t playerSlot, std::uint8_t value) override;
    std::int32_t SaveEditDossier(const char16_t* name) override;
    std::int32_t LoadEditDossier(std::uint32_t storeIndex) override;
    Dossier* GetActiveEditDossier() override { return mActiveEditDossier; }
    std::int32_t RenameEditDossier(const char16_t* name, std::uint32_t storeIndex) override;
    // The edit dossier becomes the single-player profile, remembered in the platform options.
    void SelectEditDossier() override;
    Dossier* GetSinglePlayerDossier() override { return mSinglePlayerDossier; }
    void GetSinglePlayerDossierName(KQUnicodeString& name) override;
    void GetDefaultDossierName(KQUnicodeString& name) override;
    Dossier* GetDossier(std::uint8_t playerSlot) const {
        return playerSlot < kMaxSplitScreenViews ? mDossier[playerSlot] : nullptr;
    }
    KQXSavedGameMgr& GetDossierStore() { return mDossierStore; }
    KQXSavedGameMgr* GetSavedGameStore() override { return &mDossierStore; }

    // The state manager's saved games, one open at a time: create and write, or open and
    // read, then close. DeleteSavedGame answers kDossier_NoSuchEntry when no entry of that
    // name and kind is there.
    static constexpr std::uint32_t kDossier_NoSuchEntry = 8;
    std::uint32_t CreateSavedGame(std::int32_t kind, const char16_t* name, std::int32_t sizeLimit);
    std::uint32_t WriteSavedGame(const void* data, std::uint32_t length);
    std::uint32_t CloseSavedGame();
    std::uint32_t OpenSavedGame(std::uint32_t storeIndex);
    // The open entry's next record as a new buffer (delete[]) and its length.
    std::uint32_t ReadSavedGame(std::uint8_t** data, std::uint32_t* length);
    std::uint32_t DeleteSavedGame(const char16_t* name, std::int32_t kind);

    // The manager's frame: loads the default single-player profile once.
    void Update() override;
    // Loads the profile the platform options name as the single-player dossier; a name
    // without an entry, or one that does not load, is forgotten.
    void CheckForDefaultPlayerFile();
    bool IsDefaultPlayerFileChecked() const { return mDefaultPlayerFileChecked; }

    // ---- built-in explosions
    ExplosionData* GetDirectionalExplosionData() override { return &mDirectionalExplosion; }
    ExplosionData* GetDefaultSurfaceExplosionData() override { return &mSurfaceExplosions[0]; }
    // The record of a surface's first property value: 3, 4 and 5 have their own, every
    // other value the default one (the value comes from the display manager's surface
    // property table).
    ExplosionData* GetSurfaceExplosionData(std::uint32_t surfaceID) override;
    std::uint32_t GetNumGeneralExplosions() const override { return kNumGeneralExplosions; }
    // Null for an index past the three.
    ExplosionData* GetGeneralExplosionData(std::uint32_t index) override;

    // ---- the start-up readers, each given an open text stream and the file's lower-case
    // name: a new entry of the table, named when it read (a failed one stays unnamed).
    void ReadGun(std::istream& in, const KQString& name);
    void ReadProjectiles(std::istream& in, const KQString& name);
    void ReadHandHeldItems(std::istream& in, const KQString& name);
    void ReadVehicle(std::istream& in, const KQString& name);
    // A kit restriction of a known name is emptied and read again in place.
    void ReadKitRestriction(std::istream& in, const KQString& name);
    void ReadMissionLobby(std::istream& in, const KQString& name);
    void ReadMPCharacterModelSetFile(std::istream& in, const KQString& name);
    void ReadMPCharacterGameSetFile(std::istream& in, const KQString& name);
    // The single files; false (after the log line) when the file did not read.
    bool LoadCombatModel(std::istream& in, const KQString& name);
    bool LoadWeaponAttachments(std::istream& in, const KQString& name);

    // Writes one line per table with its count on channel 0 ("VokDataMgr: guns 4" ...).
    void LogTables() const;

protected:
    // Fills the start-up tables from the glob or the directories, then the mission
    // lobbies. False when a required file was there but could not be read (its name is
    // in mFailedFile).
    virtual bool LoadData();
    // Empties the start-up tables (the on-demand ones stay).
    void ResetTables();

    KQString mFailedFile;

private:
    // The shell test of ReloadData and ConfigureContent; logs the refusal.
    bool CanReplaceTables(const char* who) const;
    bool LoadGlob(const KQString& path);
    void LoadDirectories();
    // Dispatches one file of the glob by its name; false when a required file failed.
    bool DispatchGlobFile(std::istream& in, const KQString& name);
    void ReloadMissionLobbies();
    // Reads the mission files packed in the data glob; false (and no lobbies) when there is
    // no glob, it holds no mission file or it could not be read whole.
    bool ReadMissionLobbiesFromGlob(KQModSystem& mods);
    void ReadMissionLobbiesFromDirectories(KQModSystem& mods);
    void ReloadGameTypes();
    // Sorts the lobbies into the mission lists.
    void CategorizeMissions();
    void UnregisterMessageHandlers();
    // The blocks that a size of that many bytes takes.
    static std::uint32_t BlocksFor(std::uint64_t size) { return static_cast<std::uint32_t>(size / KQXSavedGameMgr::kBlockSize) + 1; }
    // The store index of the kind-0 entry a dossier was saved as, or -1.
    std::int32_t FindDossierEntry(const Dossier& dossier);
    // Writes the name of the single-player profile into the platform options and saves them.
    static void RememberDefaultDossier(const KQUnicodeString& name);

    template <typename File, typename ReadFn>
    std::uint16_t ReadInto(VokDataTable<File>& table, std::istream& in, const KQString& name, const char* failure,
                           ReadFn read);

    // Start-up tables (name index buckets as the tables are expected to grow).
    VokDataTable<HandHeldItemFile> mHandHeldItems{100};
    VokDataTable<ProjectileFile> mProjectiles{100};
    VokDataTable<GunFile> mGuns{100, 100};
    VokDataTable<VehicleFile> mVehicles{100};
    VokDataTable<WeaponSetFile> mKitRestrictions{20};
    VokDataTable<MissionFile> mMissionLobbies{100};
    // The mission files that were there but did not read (by name).
    KQArray<KQString> mDamagedMissions;
    bool mMissionLobbiesLoaded = false;
    KQArray<KQArray<std::uint16_t>> mMissionList;
    std::uint32_t mSinglePlayerMissionList = kNullMissionList;
    std::uint32_t mSinglePlayerVehicleList = kNullMissionList;
    std::uint32_t mCoopMissionList = kNullMissionList;
    bool mHandlersRegistered = false;
    VokDataTable<CharacterModelSetFile> mMPCharacterModelSets{10};
    VokDataTable<CharacterGameSetFile> mMPCharacterGameSets{10};
    VokDataTable<GameTypeFile> mGameTypes{20};
    std::uint16_t mCurrentGameTypeIndex = kNullDataIndex;
    // The file names of the profile screens' model sets, and whether they are listed.
    KQArray<KQString> mShellModelSets{8};
    bool mShellModelSetsListed = false;
    // On-demand tables, emptied by ResetCharacterData.
    VokDataTable<CharacterModelSetFile> mCharacterModelSets{100};
    VokDataTable<CharacterGameSetFile> mCharacterGameSets{100};
    VokDataTable<WeaponSetFile> mWeaponSets{100};

    // Single files.
    CombatModelFile mCombatModel;
    WeaponAttachmentFile mWeaponAttachments;
    TOEFile mTOEFile;
    EnvironmentFile mEnvironmentFile;
    SoundFileReader mSoundFile;
    VehicleGridFileReader mVehicleGridFile;
    SpecialEffectsFile mSpecialEffects;
    CampaignFile mCampaign;
    bool mInCampaignMode = false;
    CampaignStateFile* mCurrentCampaignState = nullptr;  // owned; only while a campaign is played
    MissionFile mMission;
    VokServerScriptHost mScriptHost;

    // The saved-game store and the dossiers it holds (owned).
    KQXSavedGameMgr mDossierStore;
    Dossier* mDossier[kMaxSplitScreenViews] = {};
    Dossier* mSinglePlayerDossier = nullptr;
    // May be the same object as mSinglePlayerDossier.
    Dossier* mActiveEditDossier = nullptr;
    bool mDossierLoadFailed = false;
    bool mIntroDone = false;
    bool mDefaultPlayerFileChecked = false;

    // Built-in explosions, set by the constructor and never changed.
    ExplosionData mDirectionalExplosion;
    ExplosionData mSurfaceExplosions[kNumSurfaceExplosions];
    ExplosionData mGeneralExplosions[kNumGeneralExplosions];
};
