/*
 * Fills the data manager's start-up tables from one packed glob or from loose files in
 * directories, and refills them when the active content packages change. Initialize and ReloadData
 * both go through LoadData, which hands each stream to a Read method picked by extension and name
 * prefix; those methods share ReadInto, which appends an entry first and names it only once it has
 * read. A required file that fails is carried in mFailedFile rather than in return values, and
 * LoadData judges the whole load by whether that string is empty. Tables may be emptied only where
 * CanReplaceTables allows it, because callers keep raw pointers into them. The remaining single
 * files load by path, and only when the path changes.
 */
#include "state/datamgr/VokDataMgr.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryCheck.h"
#include "data/DataFileClasses.h"
#include "data/equipment/EquipmentClasses.h"
#include "frame/classes/IKQClassUtils.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"

namespace {

// One row of the directory load: the files of a directory and extension whose names
// begin with the prefix (none: every name) go to one reader.
struct DirectoryRow {
    const char* mDirectory;
    const char* mExtension;
    const char* mPrefix;
    // A member pointer, called as (this->*row.mRead)(stream, name). The readers have to be public,
    // since this table outside the class takes their addresses.
    void (VokDataMgr::*mRead)(std::istream&, const KQString&);
};

// Each extension may stand in one row only. DispatchGlobFile stops at the first row whose
// extension matches, even when the prefix does not, so a second row for "cms" with another prefix
// would work for the directories but never for the glob.
constexpr DirectoryRow kDirectoryRows[] = {
    {"equip", "gun", nullptr, &VokDataMgr::ReadGun},
    {"equip", "prj", nullptr, &VokDataMgr::ReadProjectiles},
    {"actor", "vcl", nullptr, &VokDataMgr::ReadVehicle},
    {"equip", "itm", nullptr, &VokDataMgr::ReadHandHeldItems},
    {"kits", "wsf", kKitRestrictionTag, &VokDataMgr::ReadKitRestriction},
    {"character", "cms", VokDataMgr::kMultiplayerTag, &VokDataMgr::ReadMPCharacterModelSetFile},
    {"actor", "cgs", VokDataMgr::kMultiplayerTag, &VokDataMgr::ReadMPCharacterGameSetFile},
};

void Checkpoint(const char* label) { KQMemoryCheck::Checkpoint(label); }

}  // namespace

VokDataMgr* VokDataMgr::Get() { return dynamic_cast<VokDataMgr*>(IVokDataMgr::Get()); }

// The records are filled here, before any load, and no reload touches them. Callers get pointers
// to these members, so everyone shares the same records.
VokDataMgr::VokDataMgr() {
    // The built-in explosions the simulation uses where no data file gives one.
    const ExplosionZone narrowZone{1.0f, 0.25f, 1.25f, 0.375f, 1.0f};
    const CombatCoefficients blastSet{892.857f, -52.1429f, -25.0f, 2.5f, 0.0015f};

    mDirectionalExplosion.SetDirectional(true);
    mDirectionalExplosion.SetBlastRadius(1.0f);
    mDirectionalExplosion.GetFrontZone() = narrowZone;
    mDirectionalExplosion.GetBackZone() = narrowZone;
    *mDirectionalExplosion.EditCoefficients(0) = CombatCoefficients{0.0f, 0.0f, 0.0f, 0.5f, 0.002f};
    *mDirectionalExplosion.EditCoefficients(2) = blastSet;

    // Surface records: the default one, then those of the surface values 3, 4 and 5.
    constexpr float kSurfaceRadii[kNumSurfaceExplosions] = {3.0f, 4.0f, 3.0f, 4.0f};
    // Record 0 has radius 3, and the records for the surface values 3, 4 and 5 have 4, 3 and 4.
    // The front zone repeats the radius as its last value, so both come from the one array and
    // cannot drift apart; the back zone stays the narrow one.
    for (std::uint32_t i = 0; i < kNumSurfaceExplosions; ++i) {
        ExplosionData& data = mSurfaceExplosions[i];
        data.SetDirectional(true);
        data.SetBlastRadius(kSurfaceRadii[i]);
        data.GetFrontZone() = ExplosionZone{0.75f, 0.75f, 1.25f, 1.25f, kSurfaceRadii[i]};
        data.GetBackZone() = narrowZone;
        *data.EditCoefficients(2) = blastSet;
    }

    constexpr float kGeneralRadii[kNumGeneralExplosions] = {3.0f, 6.0f, 12.0f};
    // These three differ in radius alone (3, 6 and 12). Unlike the records above they are not
    // marked directional, and their coefficients go into set 0 instead of set 2.
    for (std::uint32_t i = 0; i < kNumGeneralExplosions; ++i) {
        mGeneralExplosions[i].SetBlastRadius(kGeneralRadii[i]);
        *mGeneralExplosions[i].EditCoefficients(0) = CombatCoefficients{930.571f, -1.02543f, 0.000328571f, 0.5f, 0.002f};
    }
}

VokDataMgr::~VokDataMgr() {
    // The handlers go first, while the objects they may work on still exist.
    UnregisterMessageHandlers();
    delete mCurrentCampaignState;
    // The edit dossier can be the very object held as the single-player one, so it is deleted here
    // only when the two differ; otherwise the next line would delete it a second time.
    if (mActiveEditDossier != mSinglePlayerDossier) delete mActiveEditDossier;
    delete mSinglePlayerDossier;
    for (Dossier* dossier : mDossier) delete dossier;
    // Another data manager may have been installed meanwhile; only this object's own registration
    // is taken back.
    if (IVokDataMgr::Get() == this) IVokDataMgr::Set(nullptr);
}

// ------------------------------------------------------------------------- start-up

std::int32_t VokDataMgr::Initialize() {
    Checkpoint("VokDataMgr::Initialize: Start");
    const std::int32_t status = KQManager::Initialize();
    // A failure of the base manager is passed on with its own code, and no data is read.
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    // The saved-game store: its drive chosen and its entries listed.
    mDossierStore.Init();
    mDossierStore.RefreshList();
    bool loaded = false;
    // A file exception counts the same as a false result, so start-up ends in one failure path and
    // the caller sees a status code instead of an exception.
    try {
        loaded = LoadData();
    } catch (const KQFileException&) {
        loaded = false;
    }
    if (!loaded) {
        KQChannelLine(0, "VokDataMgr::Initialize: a required data file could not be loaded: ", mFailedFile.CStr());
        mInitialized = false;
        return kDataMgr_RequiredFileFailed;
    }
    // The campaign file is optional: when it does not load, start-up goes on and the file keeps no
    // name.
    if (mCampaign.Load(KQString(kCampaignFileName))) mCampaign.SetFileName(KQString(kCampaignFileName));
    Checkpoint("VokDataMgr::Initialize: loaded campaign");
    Checkpoint("VokDataMgr::Initialize: Sound vol entries loaded");
    // This comes after the campaign has loaded because one of the logged rows counts its missions.
    LogTables();
    mInitialized = true;
    return 0;
}

std::int32_t VokDataMgr::RegisterClasses() {
    // Without a class registry nothing is registered, and the result is still 0.
    if (IKQClassUtils* classes = IKQClassUtils::Get()) {
        RegisterEquipmentClasses(*classes);
        RegisterDataFileClasses(*classes);
    }
    return 0;
}

bool VokDataMgr::LoadData() {
    // This string is the verdict of the load, so a name left by an earlier attempt would make a
    // good load look failed.
    mFailedFile.Clear();
    // The content may have changed: the profile screens' model sets are listed again.
    mShellModelSetsListed = false;
    KQModSystem* mods = KQModSystem::Get();
    KQString globPath;
    const bool found = mods && mods->FindFile(KQString(kGlobFileName), &globPath);
    Checkpoint("VokDataMgr::LoadData: begin");
    if (found && LoadGlob(globPath)) {
        KQChannelLine(0, "VokDataMgr::LoadData: read the data glob ", globPath.CStr());
    } else {
        // A data glob that is there but does not open is damaged: the terminal hears of it
        // (the line before says why); without one the directories are the data.
        if (found) KQChannelWarning(0, "VokDataMgr::LoadData: unable to load glob file ", globPath.CStr(), "; the data directories are read instead");
        else KQChannelLine(0, "VokDataMgr::LoadData: unable to load glob file ", globPath.CStr());
        LoadDirectories();
    }
    // Game types come before the lobbies, because the lobbies are sorted into mission lists whose
    // indices follow the game types: with 5 game types, lists 0 to 4 are theirs and the
    // single-player missions are list 5.
    ReloadGameTypes();
    LoadMissionLobbies();
    Checkpoint("VokDataMgr::LoadData: end");
    return mFailedFile.IsEmpty();
}

// The mod system is used without a null test, so call this only after FindFile has found the path,
// as LoadData does. False means that nothing of the glob remains in the tables and the directories
// are to be read.
bool VokDataMgr::LoadGlob(const KQString& path) {
    KQModSystem* mods = KQModSystem::Get();
    std::int32_t glob = -1;
    if (!mods->OpenGlob(path, &glob)) return false;
    KQString name;
    while (std::iostream* in = mods->GetNextGlobFile(glob, &name)) DispatchGlobFile(*in, name);
    // A null stream ends the loop both at the last file and on a read error, so this question
    // tells the two apart. It has to be asked before the handle is closed.
    const bool whole = !mods->GlobFailed(glob);
    mods->CloseGlob(glob);
    if (whole) return true;
    // A glob read only in part is no glob: what it gave is dropped, so the directories
    // are read over empty tables.
    KQChannelLine(0, "VokDataMgr::LoadData: the data glob ", path.CStr(), " could not be read whole");
    ResetTables();
    // ResetTables leaves the weapon attachments alone, so what the partial glob gave them is
    // undone here. The failed name is cleared too, so that only the directories' own files decide
    // the result.
    mWeaponAttachments.SetDefaults();
    mWeaponAttachments.SetFileName(KQString());
    mFailedFile.Clear();
    return false;
}

// LoadGlob ignores the result; a failed required file reaches LoadData through mFailedFile. For
// example, "mp_a.cms" goes to ReadMPCharacterModelSetFile, "a.cms" is skipped with true, and
// "cmbtmodl.xml" matches no row and is found by its full name below the loop.
bool VokDataMgr::DispatchGlobFile(std::istream& in, const KQString& packedName) {
    // Packed names may keep their directories; the tables know files by name alone.
    const KQString name = KQGetFileName(packedName);
    const KQString extension = KQGetFileExtension(name);
    for (const DirectoryRow& row : kDirectoryRows) {
        if (extension != row.mExtension) continue;
        // The glob is meant to hold only the kit restrictions of the weapon sets and the
        // multiplayer character sets; any other set is loaded on demand.
        if (row.mPrefix && !name.StartsWith(row.mPrefix)) return true;
        (this->*row.mRead)(in, name);
        return true;
    }
    if (name == kCombatModelFileName) return LoadCombatModel(in, name);
    if (name == kWeaponAttachmentFileName) return LoadWeaponAttachments(in, name);
    return true;
}

// Reads the same kinds of file as the glob path, row by row. Without a mod system it returns at
// once with empty tables and no failed file, which LoadData takes as success.
void VokDataMgr::LoadDirectories() {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) return;
    KQArray<KQString> paths;
    for (const DirectoryRow& row : kDirectoryRows) {
        mods->FindFiles(paths, KQString(row.mDirectory), KQString(row.mExtension));
        for (const KQString& path : paths) {
            const KQString name = KQGetFileName(path);
            // Only an exact match of the extension counts, whatever the search returned; a file of
            // another kind would otherwise go to the wrong reader.
            if (KQGetFileExtension(name) != row.mExtension) continue;
            if (row.mPrefix && !name.StartsWith(row.mPrefix)) continue;
            std::istream* in = mods->OpenForReadText(path);
            if (!in) {
                KQChannelLine(0, "VokDataMgr::LoadData: could not open ", path.CStr(), ", skipped");
                continue;
            }
            (this->*row.mRead)(*in, name);
            // Streams opened by path are handed back here one by one, unlike those of a glob,
            // which LoadGlob does not close singly.
            mods->CloseForRead(in);
        }
    }
    for (const char* single : {kCombatModelFileName, kWeaponAttachmentFileName}) {
        KQString path;
        // A file that is nowhere to be found is no error: the object keeps its present values and
        // mFailedFile stays empty.
        if (!mods->FindFile(KQString(single), &path)) continue;
        const KQString name(single);
        std::istream* in = mods->OpenForReadText(path);
        if (!in) {
            // A required file that is there but cannot be read fails the start like a
            // broken one; only a missing one leaves the defaults.
            KQChannelLine(0, "VokDataMgr::LoadData: could not open required file ", path.CStr());
            // The loop goes on to the other file. When both fail, the later name replaces the
            // earlier, so the caller reports the weapon attachment file, while the log has a line
            // for each.
            mFailedFile = name;
            continue;
        }
        if (name == kCombatModelFileName) LoadCombatModel(*in, name);
        else LoadWeaponAttachments(*in, name);
        mods->CloseForRead(in);
    }
}

bool VokDataMgr::LoadCombatModel(std::istream& in, const KQString& name) {
    // Defaults are set before the read so that no value of an earlier load shows through, and
    // again after a failed one, because the read may have changed part of the model before it
    // stopped.
    mCombatModel.SetDefaults();
    if (mCombatModel.LoadFromStream(in)) {
        mCombatModel.SetFileName(name);
        return true;
    }
    KQChannelLine(0, "VokDataMgr: Could not load combat model file ", name.CStr());
    mCombatModel.SetDefaults();
    mFailedFile = name;
    return false;
}

// Works like LoadCombatModel: the file name is set only after a good read, and a failure leaves
// defaults and puts the name into mFailedFile.
bool VokDataMgr::LoadWeaponAttachments(std::istream& in, const KQString& name) {
    mWeaponAttachments.SetDefaults();
    if (mWeaponAttachments.LoadFromStream(in)) {
        mWeaponAttachments.SetFileName(name);
        return true;
    }
    KQChannelLine(0, "VokDataMgr: Could not load weapon attachment file ", name.CStr());
    mWeaponAttachments.SetDefaults();
    mFailedFile = name;
    return false;
}

// The step shared by the table readers. The read argument is any callable that takes the entry and
// the stream and answers whether it read, so a reader can load in its own way, as ReadMissionLobby
// does. The returned index is valid even when the read failed; it is the null index only when the
// table is full.
template <typename File, typename ReadFn>
std::uint16_t VokDataMgr::ReadInto(VokDataTable<File>& table, std::istream& in, const KQString& name,
                                   const char* failure, ReadFn read) {
    const std::uint16_t index = table.Append(new File);
    if (index == kNullDataIndex) {
        KQChannelLine(0, failure, name.CStr(), " (the table is full)");
        return index;
    }
    if (read(*table.Get(index), in)) {
        // Names are registered exactly as given and are expected in lower case, so a lookup has to
        // use lower case too.
        KQASSERT(name.IsLowerCase());
        // Naming the entry only after a good read keeps a broken file out of lookups by name. If
        // the second of three files fails, the table holds three entries but only the first and
        // third can be found by name.
        table.Register(name, index);
    } else {
        // The entry stays with its defaults and no name: it still counts and keeps the
        // indices of the files after it.
        KQChannelLine(0, failure, name.CStr());
    }
    return index;
}

namespace {
// Turns the LoadFromStream member into a plain function that ReadInto can take as its read
// argument.
template <typename File>
bool FromStream(File& file, std::istream& in) {
    return file.LoadFromStream(in);
}
}  // namespace

void VokDataMgr::ReadGun(std::istream& in, const KQString& name) {
    // The index is kept because a file that failed to read has no name to find it by. The gun is
    // null below only when the table was full.
    const std::uint16_t index = ReadInto(mGuns, in, name, "VokDataMgr::ReadGun: failed to load ", FromStream<GunFile>);
    // The sound manager resolves the fire modes' sounds once the whole file has been read.
    GunFile* gun = mGuns.Get(index);
    IVokSoundMgr* sounds = IVokSoundMgr::Get();
    if (!gun || !sounds) return;
    for (std::uint32_t i = 0; i < gun->GetNumSelectiveOptions(); ++i) {
        // The option is worked on as a local copy, so it has to be stored back after the sound
        // manager has filled it in; without that the gun would keep its unresolved sounds.
        SelectiveOption option = gun->GetSelectiveOption(i);
        sounds->SetupSelectiveSounds(option);
        gun->SetSelectiveOption(i, option);
    }
}

void VokDataMgr::ReadProjectiles(std::istream& in, const KQString& name) {
    ReadInto(mProjectiles, in, name, "VokDataMgr::ReadProjectiles: failed to load ", FromStream<ProjectileFile>);
}

void VokDataMgr::ReadHandHeldItems(std::istream& in, const KQString& name) {
    ReadInto(mHandHeldItems, in, name, "VokDataMgr::ReadHandHeldItems: failed to load ", FromStream<HandHeldItemFile>);
}

void VokDataMgr::ReadVehicle(std::istream& in, const KQString& name) {
    ReadInto(mVehicles, in, name, "VokDataMgr::ReadVehicle: failed to load ", FromStream<VehicleFile>);
}

void VokDataMgr::ReadKitRestriction(std::istream& in, const KQString& name) {
    KQASSERT(KQGetFileName(name).StartsWith(kKitRestrictionTag));
    // An unknown name gives an index for which Get answers null, so the one test below covers both
    // the lookup and the entry. A known kit keeps its index and name, and the table does not grow.
    const std::uint16_t known = mKitRestrictions.Find(name);
    if (WeaponSetFile* kit = mKitRestrictions.Get(known)) {
        // A later mod supplies the same kit: it replaces the earlier one, never adds to it.
        kit->SetDefaults();
        if (!kit->LoadFromStream(in)) KQChannelLine(0, "VokDataMgr::ReadKitRestriction: failed to load ", name.CStr());
        return;
    }
    ReadInto(mKitRestrictions, in, name, "VokDataMgr::ReadKitRestriction: failed to load ", FromStream<WeaponSetFile>);
}

void VokDataMgr::ReadMPCharacterModelSetFile(std::istream& in, const KQString& name) {
    ReadInto(mMPCharacterModelSets, in, name, "VokDataMgr::ReadMPCharacterModelSetFile: failed to load ",
             FromStream<CharacterModelSetFile>);
}

void VokDataMgr::ReadMPCharacterGameSetFile(std::istream& in, const KQString& name) {
    ReadInto(mMPCharacterGameSets, in, name, "VokDataMgr::ReadMPCharacterGameSetFile: failed to load ",
             FromStream<CharacterGameSetFile>);
}

void VokDataMgr::ReadGameType(std::istream& in, const KQString& name) {
    ReadInto(mGameTypes, in, name, "VokDataMgr::ReadGameType: failed to load ", FromStream<GameTypeFile>);
}

void VokDataMgr::ReadMissionLobby(std::istream& in, const KQString& name) {
    // Set by the callable below, because ReadInto's index does not tell a failed read from a good
    // one. It stays false when the table is full, since the callable is then never run, so that
    // mission is listed as damaged as well.
    bool read = false;
    ReadInto(mMissionLobbies, in, name, "VokDataMgr::ReadMissionLobby: failed to load ",
             [&](MissionFile& mission, std::istream& stream) {
                 // The name goes with the file's own failure lines.
                 mission.SetFileName(name);
                 // Reads to lobby depth only, which is why FromStream is not used here. The
                 // assignment passes the result to ReadInto and keeps it for the test after the
                 // call.
                 return read = mission.LoadLobby(stream);
             });
    if (!read) mDamagedMissions.Add(name);
}

bool VokDataMgr::IsMissionDamaged(const KQString& name) {
    // ReadMissionLobby fills the list while the lobbies load, so asking before that would answer
    // false for every name.
    LoadMissionLobbies();
    for (const KQString& damaged : mDamagedMissions)
        if (damaged == name) return true;
    return false;
}

// ------------------------------------------------------------------------- reloading

bool VokDataMgr::CanReplaceTables(const char* who) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Phases up to and including the shell allow a replacement, and so does a missing state
    // manager, since the game is not running yet. Every later phase is refused.
    if (!state || state->GetGameStatePhase() <= kGameStatePhase_Shell) return true;
    KQChannelLine(0, who, ": refused outside the shell, where other subsystems hold data pointers");
    return false;
}

// Leaves out the on-demand character and weapon sets, the weapon attachments and the single files
// loaded by path. Each entry pointer taken from the tables emptied here is dead afterwards, so
// callers other than LoadGlob check CanReplaceTables first.
void VokDataMgr::ResetTables() {
    mGuns.Reset();
    Checkpoint("VokDataMgr::Reset: ResetGuns");
    mHandHeldItems.Reset();
    Checkpoint("VokDataMgr::Reset: ResetHandHeldItems");
    mProjectiles.Reset();
    Checkpoint("VokDataMgr::Reset: ResetProjectiles");
    mVehicles.Reset();
    Checkpoint("VokDataMgr::Reset: ResetVehicles");
    mCombatModel.SetDefaults();
    mCombatModel.SetFileName(KQString());
    Checkpoint("VokDataMgr::Reset: ResetCombatModel");
    mGameTypes.Reset();
    // The index points into the table just emptied; left as it was, it could pick an unrelated
    // game type after the refill.
    mCurrentGameTypeIndex = kNullDataIndex;
    Checkpoint("VokDataMgr::Reset: ResetGameTypes");
    ResetMissionLobbies();
    Checkpoint("VokDataMgr::Reset: ResetMissionLobbies");
    mKitRestrictions.Reset();
    Checkpoint("VokDataMgr::Reset: ResetKitRestrictions");
    mMPCharacterModelSets.Reset();
    mMPCharacterGameSets.Reset();
    Checkpoint("VokDataMgr::Reset: ResetMPCharacters");
}

void VokDataMgr::ReloadData() {
    if (!CanReplaceTables("VokDataMgr::ReloadData")) return;
    ResetTables();
    bool loaded = false;
    try {
        loaded = LoadData();
    } catch (const KQFileException&) {
        loaded = false;
    }
    // Unlike in Initialize, a failed load is only logged: the method goes on with whatever was
    // read, and the caller is not told.
    if (!loaded) KQChannelLine(0, "VokDataMgr::ReloadData: a required data file could not be loaded: ", mFailedFile.CStr());
    Checkpoint("VokDataMgr::Reset: LoadData");
    // The current mission was read under the previous data, so it is dropped whether or not the
    // load succeeded.
    mMission.SetDefaults();
    mMission.SetFileName(KQString());
    LogTables();
}

void VokDataMgr::ConfigureContent(const std::uint8_t packages[8]) {
    KQModSystem* mods = KQModSystem::Get();
    if (!packages || !mods) return;
    // Tested before any package is activated. ReloadData would refuse as well, but by then the
    // active packages would no longer match the tables in memory.
    if (!CanReplaceTables("VokDataMgr::ConfigureContent")) return;
    // Only packages installed here and validated at start-up take part; a package the
    // host names that this console lacks is reported, never fetched.
    std::uint8_t loaded[kPackageSetBytes];
    mods->GetLoadedPackageBits(loaded);
    std::uint8_t wanted[kPackageSetBytes];
    // Keeps the packages that are both requested and loaded here, one bit each: a requested byte
    // of binary 0111 against a loaded byte of 0101 gives 0101, and the middle package is counted
    // as missing below.
    for (std::uint32_t i = 0; i < kPackageSetBytes; ++i) wanted[i] = static_cast<std::uint8_t>(packages[i] & loaded[i]);
    std::uint32_t missing = 0;
    if (!KQModSystem::ListMissingPackages(loaded, packages, &missing, nullptr)) {
        KQChannelLine(0, "VokDataMgr::ConfigureContent - ", missing, " content package(s) of the server are not installed");
    }
    std::uint8_t active[kPackageSetBytes];
    mods->GetActivePackageBits(active);
    // The comparison uses the reduced set, not the request itself. A package missing here
    // therefore does not cause a reload every time the same request arrives.
    if (std::memcmp(active, wanted, kPackageSetBytes) == 0) {
        KQChannelLine(0, "VokDataMgr::ConfigureContent - Client data already matches server");
        return;
    }
    KQChannelLine(0, "VokDataMgr::ConfigureContent - Resetting client data to match server");
    mods->ActivatePackages(wanted);
    ReloadData();
}

// ------------------------------------------------------------------------- single files

namespace {

// Loads the path into the file when it is another than the file's; the file keeps the
// path as its name whether it read or not.
void LoadOnChange(KQDataFile& file, const KQString& path) {
    // Asking for A twice loads it once, even when the first try failed, because the name is set
    // regardless of the result.
    if (path == file.GetFileName()) return;
    file.Load(path);
    file.SetFileName(path);
}

// The same, where an empty path gives the defaults and an empty name.
void LoadOnChangeOrClear(KQDataFile& file, const KQString& path) {
    if (path.IsEmpty()) {
        file.SetDefaults();
        // The empty name matters as much as the defaults: after A, then an empty path, then A
        // again, the names differ and A is read anew.
        file.SetFileName(path);
        return;
    }
    LoadOnChange(file, path);
}

}  // namespace

void VokDataMgr::LoadSpecialEffectsFile(const KQString& path) { LoadOnChange(mSpecialEffects, path); }
void VokDataMgr::LoadTOEFile(const KQString& path) { LoadOnChange(mTOEFile, path); }
void VokDataMgr::LoadEnvironmentFile(const KQString& path) { LoadOnChange(mEnvironmentFile, path); }
void VokDataMgr::LoadSoundFile(const KQString& path) { LoadOnChangeOrClear(mSoundFile, path); }
void VokDataMgr::LoadVehicleGridFile(const KQString& path) { LoadOnChangeOrClear(mVehicleGridFile, path); }

void VokDataMgr::ClearTOEFile() { mTOEFile.SetDefaults(); }

// Counts include entries that failed to read, because those stay in their tables without a name; a
// count can therefore be higher than the number of names that can be found.
void VokDataMgr::LogTables() const {
    const struct {
        const char* mName;
        std::uint32_t mCount;
    } rows[] = {
        {"guns", mGuns.Count()},
        {"projectiles", mProjectiles.Count()},
        {"hand-held items", mHandHeldItems.Count()},
        {"vehicles", mVehicles.Count()},
        {"kit restrictions", mKitRestrictions.Count()},
        {"multiplayer character model sets", mMPCharacterModelSets.Count()},
        {"multiplayer character game sets", mMPCharacterGameSets.Count()},
        {"game types", mGameTypes.Count()},
        {"weapon sets", mWeaponSets.Count()},
        {"mission lobbies", mMissionLobbies.Count()},
        {"weapon attachment weapons", mWeaponAttachments.GetNumWeapons()},
        {"campaign missions", mCampaign.GetNumMissions()},
    };
    for (const auto& row : rows) KQChannelLine(0, "VokDataMgr: ", row.mName, ": ", row.mCount);
    // The combat model has no count. Its file name is set only by a good read, so an empty name
    // shows that the defaults are in use.
    KQChannelLine(0, "VokDataMgr: combat model: ",
                  mCombatModel.GetFileName().IsEmpty() ? "(defaults)" : mCombatModel.GetFileName().CStr());
}
