/*
 * Keeps one player profile in memory and moves it to and from a saved game as two records, first
 * the unlock bytes and then the options. Create and Save share one writing path, and Load reads
 * the records back in the same order, so a change to one side must be matched on the other. A
 * ready flag joins the three: Create and Load set it once the file has closed without error, and
 * Save refuses to run without it. Separate static lookups turn unlock names, file names and kit
 * names into indexes of the unlock bytes.
 */
#include "state/player/Dossier.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/character/CharacterModelSetFile.h"
#include "frame/system/KQPlayerID.h"
#include "state/IVokDataMgr.h"

namespace {

// Indexed by Toggle, so the zero is kToggle_LookNotInverted. The order is also that of bytes 3 to
// 7 of the options record.
constexpr std::uint8_t kDefaultToggles[Dossier::kNumProfileToggles] = {1, 0, 1, 1, 1};

// The unlock name of each item: the specialists, their special weapons, then the game
// types, missions and maps by file name, and the modes.
const char* const kItemNames[Dossier::kNumUnlockedItems] = {
    "kUL_Sapper", "kUL_Marksman", "kUL_Medic", "kUL_Signaller", "kUL_Demolisher", "kUL_Breacher",
    "kUL_Scout", "kUL_Gunner", "kUL_Engineer", "kUL_Pathfinder", "kUL_Grenadier", "kUL_Raider",
    "kUL_SapperCharge", "kUL_MarksmanRifle", "kUL_MedicCarbine", "kUL_SignallerBeacon",
    "kUL_DemolisherLauncher", "kUL_BreacherShotgun", "kUL_ScoutCarbine", "kUL_GunnerMachineGun",
    "kUL_EngineerMines", "kUL_PathfinderRifle", "kUL_GrenadierLauncher", "kUL_RaiderSMG",
    "(team) domination.gtf", "(team) siege.gtf", "(solo) cats_and_mouse.gtf",
    "m01_caves_defend.mis", "m02_farm_defend.mis", "m03_rrbridge_defend.mis", "m04_village_defend.mis",
    "m05_embassy_defend.mis", "m06_castle_defend.mis", "m07_river_defend.mis", "m08_battlefield_defend.mis",
    "m09_swamp_defend.mis", "m10_ruined_city_defend.mis", "m11_pow_camp_defend.mis", "m12_docks_defend.mis",
    "m13_airbase_defend.mis", "m14_mountain_defend.mis", "m15_red_square_defend.mis",
    "mp07_stronghold.mis", "mp08_creekbed.mis", "mp09_wilderness.mis",
    "kUL_ChickenMode", "kUL_SloMoMode", "kUL_MegaNogginMode", "kUL_PaperMode", "kUL_HeliumMode",
};

// For each specialist's weapon item, the kits that carry it: the specialist's four kits
// numbered 05 to 08, and a fifth in two rows.
constexpr std::uint32_t kKitsPerRow = 5;
// Row order must follow the specialists in kItemNames, because GetKitItem adds the row number to
// kFirstSpecialWeapon. A null marks a row without a fifth kit and is skipped in the search.
const char* const kKitNames[Dossier::kNumSpecialists][kKitsPerRow] = {
    {"mp_sapper_05.kit", "mp_sapper_06.kit", "mp_sapper_07.kit", "mp_sapper_08.kit", nullptr},
    {"mp_marksman_05.kit", "mp_marksman_06.kit", "mp_marksman_07.kit", "mp_marksman_08.kit", nullptr},
    {"mp_medic_05.kit", "mp_medic_06.kit", "mp_medic_07.kit", "mp_medic_08.kit", nullptr},
    {"mp_signaller_05.kit", "mp_signaller_06.kit", "mp_signaller_07.kit", "mp_signaller_08.kit", nullptr},
    {"mp_demolisher_05.kit", "mp_demolisher_06.kit", "mp_demolisher_07.kit", "mp_demolisher_08.kit",
     "mp_demo_primary-04.kit"},
    {"mp_breacher_05.kit", "mp_breacher_06.kit", "mp_breacher_07.kit", "mp_breacher_08.kit",
     "mp_demo_primary_05.kit"},
    {"mp_scout_05.kit", "mp_scout_06.kit", "mp_scout_07.kit", "mp_scout_08.kit", nullptr},
    {"mp_gunner_05.kit", "mp_gunner_06.kit", "mp_gunner_07.kit", "mp_gunner_08.kit", nullptr},
    {"mp_engineer_05.kit", "mp_engineer_06.kit", "mp_engineer_07.kit", "mp_engineer_08.kit", nullptr},
    {"mp_pathfinder_05.kit", "mp_pathfinder_06.kit", "mp_pathfinder_07.kit", "mp_pathfinder_08.kit", nullptr},
    {"mp_grenadier_05.kit", "mp_grenadier_06.kit", "mp_grenadier_07.kit", "mp_grenadier_08.kit", nullptr},
    {"mp_raider_05.kit", "mp_raider_06.kit", "mp_raider_07.kit", "mp_raider_08.kit", nullptr},
};

// Two kits of the demolition rows are also known under a second spelling.
const char* const kDemoPrimary04 = "mp_demo_primary_04.kit";
const char* const kDemoPrimary05 = "mp_demo_primary_05.kit";

}  // namespace

// Not ready at first, so Save answers kNotReady until Create or Load has succeeded.
Dossier::Dossier()
    : mPlayerNdx(0), mCharacterModelIdx(0), mProfileSetting(kDefaultProfileSetting), mReady(false) {
    std::memset(mUnlockedItems, 0, sizeof mUnlockedItems);
    RestoreDefaultToggles();
}

// Resets the toggles alone; the button layout, model and player slot keep their values.
void Dossier::RestoreDefaultToggles() { std::memcpy(mProfileToggles, kDefaultToggles, sizeof mProfileToggles); }

// The caller passes the assertion text, so the message shows the condition in the caller's own
// terms.
void Dossier::SetName(const KQUnicodeString& name, const char* assertion) {
    KQASSERT_TEXT(name.Length() <= kDossierNameLen, assertion);
    mName = name;
    // The limit is applied as well as asserted: a name of 13 characters is kept as its first 10.
    if (mName.Length() > kDossierNameLen) mName.Truncate(kDossierNameLen);
}

// Stops at the first failed record. The lengths and data of both records come to 4 + 50 + 4 + 10 =
// 68 bytes, the kContentsSize that Create announces when it opens the file, so a new record or a
// new size has to be counted there too.
std::uint32_t Dossier::WriteChunks(KQXSavedGameMgr& container) const {
    std::uint32_t result = container.WriteRecord(mUnlockedItems, kNumUnlockedItems);
    if (result != kSavedGame_Success) return result;
    std::uint8_t options[kOptionsChunkSize];
    WriteOptions(options);
    return container.WriteRecord(options, kOptionsChunkSize);
}

std::uint32_t Dossier::Create(KQXSavedGameMgr& container, const KQUnicodeString& name, const KQImage* picture) {
    SetName(name, "name.Length() <= kDossierNameLen");
    std::uint32_t result =
        container.OpenForWrite(kSavedGameType_Profile, mName.CStr(), picture, static_cast<std::int32_t>(kContentsSize));
    if (result != kSavedGame_Success) {
        KQChannelLine(0, "Dossier::Create: error creating file for writing", result);
        return result;
    }
    result = WriteChunks(container);
    // Close even after a failed write: it gives up the new file, keeps any old one and
    // leaves the store free for the next saved game.
    const std::uint32_t closed = container.Close();
    // The earliest error wins: a write error is not hidden by the result of Close, and a good
    // write still counts as failed when Close fails.
    if (result == kSavedGame_Success) result = closed;
    if (result != kSavedGame_Success) {
        KQChannelLine(0, "Dossier::Create: error writing header info: ", result);
        return result;
    }
    // Set last, so a failed write or close does not make the dossier ready.
    mReady = true;
    return kSavedGame_Success;
}

std::uint32_t Dossier::Save(KQXSavedGameMgr& container, const KQUnicodeString* newName) {
    // The rename comes before the open, so the file is looked up under the new name. The name
    // stays changed even if the save then fails.
    if (newName) SetName(*newName, "mName.Length() <= kDossierNameLen");
    KQASSERT_TEXT(mName.Length() <= kDossierNameLen, "mName.Length() <= kDossierNameLen");
    // Nothing has been opened yet, so this return needs no Close.
    if (!mReady) {
        KQWriteChannel0("Dossier::Save: not ready to write out!\n");
        return kNotReady;
    }
    std::uint32_t result = container.OpenForWrite(kSavedGameType_Profile, mName.CStr(), nullptr, -1);
    if (result != kSavedGame_Success) {
        KQChannelLine(0, "Dossier::Save: error finding file to save to", result);
        return result;
    }
    result = WriteChunks(container);
    // Close runs whether or not the records were written, since the open above succeeded.
    const std::uint32_t closed = container.Close();
    if (result == kSavedGame_Success) result = closed;
    if (result != kSavedGame_Success) KQChannelLine(0, "Dossier::Save: error writing header info: ", result);
    return result;
}

std::uint32_t Dossier::Load(std::uint32_t index, KQXSavedGameMgr& container, std::uint8_t playerNdx) {
    // Set first as the fallback: ReadOptions replaces it only when the stored slot is a valid one.
    mPlayerNdx = playerNdx;
    // Must precede GetSavedGame and OpenForRead, which both take this index.
    if (index >= container.GetNumSavedGames()) {
        KQChannelLine(0, "Dossier::Load: error opening file ", static_cast<std::uint32_t>(kSavedGame_Failed));
        return kSavedGame_Failed;
    }
    // The name comes from the container's list, because neither record holds it.
    mName = container.GetSavedGame(index).GetNameCopy();
    std::uint32_t result = container.OpenForRead(index);
    if (result != kSavedGame_Success) {
        KQChannelLine(0, "Dossier::Load: error opening file ", result);
        return result;
    }

    std::uint8_t* chunk = nullptr;
    std::uint32_t len = 0;
    result = container.ReadRecord(&chunk, &len);
    // A read that succeeds but hands back no data counts as damage. The buffer is this method's to
    // free, and deleting a null pointer does nothing, so one exit serves both cases.
    if (result != kSavedGame_Success || !chunk) {
        delete[] chunk;
        container.Close();
        if (result == kSavedGame_Success) result = kSavedGame_Damaged;
        KQChannelLine(0, "Dossier::load: error reading dossier chunk", result);
        return result;
    }
    // The copy below takes exactly 50 bytes, so a shorter record would be read past its end and a
    // longer one would not fit the format.
    if (len != kNumUnlockedItems) {
        KQASSERT_TEXT(len == kNumUnlockedItems, "len == sizeof(DossierData)");
        delete[] chunk;
        container.Close();
        return kSavedGame_Damaged;
    }
    std::memcpy(mUnlockedItems, chunk, kNumUnlockedItems);
    delete[] chunk;

    // Cleared because the old buffer is already freed; if the next read set no pointer, the error
    // exit would otherwise delete it twice.
    chunk = nullptr;
    len = 0;
    result = container.ReadRecord(&chunk, &len);
    if (result != kSavedGame_Success || !chunk) {
        delete[] chunk;
        container.Close();
        if (result == kSavedGame_Success) result = kSavedGame_Damaged;
        KQChannelLine(0, "Dossier::load: error reading options chunk", result);
        return result;
    }
    // The options stay in their own buffer, so the file can close first; they are applied only if
    // Close reports success.
    result = container.Close();
    if (result == kSavedGame_Success && !ReadOptions(chunk, len)) {
        KQChannelLine(0, "Dossier::Load: options chunk too short: ", len);
        result = kSavedGame_Damaged;
    }
    if (result == kSavedGame_Success) mReady = true;
    // Reached after success, a failed Close and a short record alike, so the buffer is freed on
    // each of these paths.
    delete[] chunk;
    return result;
}

std::uint64_t Dossier::GetRequiredSpace(const KQXSavedGameMgr& container) const {
    return container.SizeNeeded(kContentsSize);
}

// Byte 0 is the player slot, 1 the model, 2 the button layout and 3 to 7 the toggles, eight in
// all. The length is checked before anything is stored, so a refused record leaves the options
// untouched. WriteOptions must keep the same layout.
bool Dossier::ReadOptions(const std::uint8_t* data, std::uint32_t len) {
    if (!data || len < kNumOptionBytes) return false;
    // A player slot past the split-screen views keeps the loading controller's; a model
    // past the multiplayer set's bodies (when the set is loaded) takes the first.
    if (data[0] < kMaxSplitScreenViews) mPlayerNdx = data[0];
    // Stored as read and then checked: with 3 bodies in the set, 2 stays and 3 becomes 0. Without
    // a data manager or a loaded set there is nothing to compare with, and the value stays.
    mCharacterModelIdx = data[1];
    IVokDataMgr* dataMgr = IVokDataMgr::Get();
    if (dataMgr && dataMgr->GetNumMPCharacterModelSets() > 0) {
        const CharacterModelSetFile* models = dataMgr->GetMPCharacterModelSet(0);
        if (models && models->GetNumOfBodyModels() > 0 && mCharacterModelIdx >= models->GetNumOfBodyModels()) {
            mCharacterModelIdx = 0;
        }
    }
    // A stored 3 is kept, while 4 becomes the default 2.
    mProfileSetting = data[2] < kNumProfileSettings ? data[2] : kDefaultProfileSetting;
    for (std::uint32_t i = 0; i < kNumProfileToggles; ++i) mProfileToggles[i] = data[3 + i] != 0 ? 1 : 0;
    return true;
}

void Dossier::WriteOptions(std::uint8_t (&record)[kOptionsChunkSize]) const {
    // WriteChunks passes an uninitialised stack buffer, so this keeps stray memory out of bytes 8
    // and 9, which nothing below fills.
    std::memset(record, 0, sizeof record);
    record[0] = mPlayerNdx;
    record[1] = mCharacterModelIdx;
    record[2] = mProfileSetting;
    std::memcpy(record + 3, mProfileToggles, kNumProfileToggles);
}

bool Dossier::IsUnlocked(std::int32_t item) const {
    // GetItemIndex answers 50 for a name it does not know, so content that is not an unlockable
    // item comes out as open here.
    if (item < 0 || item >= static_cast<std::int32_t>(kNumUnlockedItems)) return true;
    return mUnlockedItems[item] != 0;
}

// Changes memory only; the item reaches the file at the next Save. Unlocking an item twice has no
// further effect.
void Dossier::Unlock(std::int32_t item) {
    const bool inRange = item >= 0 && item < static_cast<std::int32_t>(kNumUnlockedItems);
    KQASSERT_TEXT(inRange, "item >= 0 && item < kNumUnlockedItems");
    if (inRange) mUnlockedItems[item] = 1;
}

// Counts flags that are not zero, as IsUnlocked tests them, so a file byte of 7 still counts as
// one item. GetProgress divides the result: 23 items give 4.
std::uint32_t Dossier::GetNumUnlocked() const {
    std::uint32_t count = 0;
    for (std::uint8_t item : mUnlockedItems) count += item != 0 ? 1 : 0;
    return count;
}

// The item is the row plus 12: "mp_medic_06.kit" is in row 2 and gives 14, "kUL_MedicCarbine". On
// false, item is left unwritten.
bool Dossier::GetKitItem(const KQString& kit, std::int32_t& item) {
    for (std::int32_t row = 0; row < kNumSpecialists; ++row) {
        for (const char* name : kKitNames[row]) {
            if (name && kit == name) {
                item = row + kFirstSpecialWeapon;
                return true;
            }
        }
    }
    // The table spells this kit with a hyphen before 04; the underscore form gives the same item,
    // 12 + 4 = 16.
    if (kit == kDemoPrimary04) {
        item = kFirstSpecialWeapon + 4;
        return true;
    }
    if (kit == kDemoPrimary05) {
        item = kFirstSpecialWeapon + 5;
        return true;
    }
    return false;
}

// The name table is searched before the kits. The result for an unknown name, 50, is one past the
// last index, so it must not be used to index an array directly.
std::int32_t Dossier::GetItemIndex(const KQString& name) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kNumUnlockedItems); ++i)
        if (name == kItemNames[i]) return i;
    std::int32_t item = 0;
    if (GetKitItem(name, item)) return item;
    return static_cast<std::int32_t>(kNumUnlockedItems);
}

const char* Dossier::GetItemName(std::int32_t item) {
    if (item < 0 || item >= static_cast<std::int32_t>(kNumUnlockedItems)) return "";
    return kItemNames[item];
}

// An index out of range asserts and then reads as 0, so it can't be told from a toggle that is
// off.
std::uint8_t Dossier::GetProfileToggle(std::uint32_t toggle) const {
    KQASSERT(toggle < kNumProfileToggles);
    return toggle < kNumProfileToggles ? mProfileToggles[toggle] : 0;
}

// The value is stored as given, whereas ReadOptions reduces it to 0 or 1: a 2 set here comes back
// as 1 after a save and load.
void Dossier::SetProfileToggle(std::uint32_t toggle, std::uint8_t value) {
    KQASSERT(toggle < kNumProfileToggles);
    if (toggle < kNumProfileToggles) mProfileToggles[toggle] = value;
}
