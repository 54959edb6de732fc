// The data manager's saved-game store and the dossiers (player profiles) it holds: one per
// split-screen player, the single-player profile and the profile the profile screens
// create or edit, and the state manager's saved games in the same store.
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "state/datamgr/VokDataMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// The string-table texts of a player without a dossier and of a new dossier's name, and
// what stands for them when no string table holds them.
constexpr std::int32_t kNoDossierNameId = IKQStringTable::MakeId(14, 696);
constexpr std::int32_t kNewDossierNameId = IKQStringTable::MakeId(14, 905);
constexpr const char16_t* kNoDossierName = u"No Profile";
constexpr const char16_t* kNewDossierName = u"Recruit";

// The bytes of a dossier entry's contents, for its size on the device.
constexpr std::uint32_t kDossierContentsSize = Dossier::kContentsSize;

// The text is set on each path: a missing table, or a table that answers false for the id, puts
// the fallback in, so callers need no check of their own.
void StringText(std::int32_t id, const char16_t* fallback, KQUnicodeString& text) {
    const IKQStringTable* table = IKQStringTable::Get();
    if (!table || !table->GetText(id, text)) text = fallback;
}

void LogCode(const char* line, std::uint32_t code) { KQChannelLine(0, line, code); }

}  // namespace

// ------------------------------------------------------------------------- the store

KQXSavedGame* VokDataMgr::GetSavedGame(std::uint32_t index) {
    // The index is unsigned, so a -1 from FindSavedGame passed on here becomes 4294967295 and gets
    // null like any other index past the end.
    if (index >= mDossierStore.GetNumSavedGames()) return nullptr;
    // The store lists its entries by value; callers may read and keep the record.
    return const_cast<KQXSavedGame*>(&mDossierStore.GetSavedGame(index));
}

// Returns true only when the store reports success; an index past the end is logged and refused.
// Indexes taken before this call may name other entries after it, because the list is read anew
// once the entry is deleted.
bool VokDataMgr::DeleteSavedGameEntry(std::uint32_t index) {
    if (index >= mDossierStore.GetNumSavedGames()) {
        KQChannelLine(0, "VokDataMgr::DeleteSavedGameEntry: no entry ", index);
        return false;
    }
    const std::uint32_t result = mDossierStore.DeleteSavedGame(index);
    mDossierStore.RefreshList();
    return result == kSavedGame_Success;
}

std::uint32_t VokDataMgr::GetMaxSaveSizeOnDisk() const {
    return static_cast<std::uint32_t>(mDossierStore.SizeNeeded(kMaxSaveContentSize));
}

// The comparison comes before the subtraction because both counts are unsigned. With 10 blocks
// needed and 7 free the result is 3; with 7 needed and 10 free it is 0, where a plain subtraction
// would wrap to 4294967289 + 4.
std::uint32_t VokDataMgr::GetMissingBlocks(std::uint32_t size) const {
    const std::uint32_t needed = BlocksFor(size);
    const std::uint32_t free = mDossierStore.GetFreeBlocks();
    return needed > free ? needed - free : 0;
}

// Searches the list as it was last read, without a refresh, unlike DeleteSavedGame. A null name
// and a name not found both come back as a negative index.
std::int32_t VokDataMgr::FindSavedGame(const char16_t* name, std::uint32_t kind) {
    if (!name) return -1;
    return mDossierStore.FindByNameAndType(name, static_cast<std::int32_t>(kind));
}

// While slot 0 has no dossier this is a fixed size. After that the store works out the size on the
// device from the constant contents size, so the figure doesn't depend on what a profile holds.
std::uint32_t VokDataMgr::GetDossierSize() const {
    if (!mDossier[0]) return kDefaultDossierSize;
    return static_cast<std::uint32_t>(mDossierStore.SizeNeeded(kDossierContentsSize));
}

// True asks for the blocks of one dossier, false for those of the largest saved game;
// GetMissingDossierBlocks reads the flag the same way.
std::uint32_t VokDataMgr::GetDossierBlocks(bool dossierSize) const {
    return BlocksFor(dossierSize ? GetDossierSize() : GetMaxSaveSizeOnDisk());
}

std::uint32_t VokDataMgr::GetMissingDossierBlocks(bool dossierSize) const {
    return GetMissingBlocks(dossierSize ? GetDossierSize() : GetMaxSaveSizeOnDisk());
}

// ------------------------------------------------------------------------- saved games

std::uint32_t VokDataMgr::CreateSavedGame(std::int32_t kind, const char16_t* name, std::int32_t sizeLimit) {
    // No picture: the display manager does not make saved-game images here.
    return mDossierStore.OpenForWrite(kind, name, nullptr, sizeLimit);
}

// Saved games go through the store in a fixed order: CreateSavedGame, then WriteSavedGame, then
// CloseSavedGame. No handle is passed between the calls, so the store itself has to know which
// entry is open.
std::uint32_t VokDataMgr::WriteSavedGame(const void* data, std::uint32_t length) {
    return mDossierStore.WriteRecord(data, length);
}

std::uint32_t VokDataMgr::CloseSavedGame() { return mDossierStore.Close(); }

// The reading counterpart of CreateSavedGame: ReadSavedGame follows, and CloseSavedGame ends it.
// The index must come from the current list.
std::uint32_t VokDataMgr::OpenSavedGame(std::uint32_t storeIndex) { return mDossierStore.OpenForRead(storeIndex); }

std::uint32_t VokDataMgr::ReadSavedGame(std::uint8_t** data, std::uint32_t* length) {
    return mDossierStore.ReadRecord(data, length);
}

// Refreshes twice: first so that the index found belongs to the present list, then so that the
// list no longer shows the deleted entry. A null name gives the same code as an unknown one, and
// otherwise the store's own code is returned, not a bool as in DeleteSavedGameEntry.
std::uint32_t VokDataMgr::DeleteSavedGame(const char16_t* name, std::int32_t kind) {
    mDossierStore.RefreshList();
    const std::int32_t index = name ? mDossierStore.FindByNameAndType(name, kind) : -1;
    if (index < 0) return kDossier_NoSuchEntry;
    const std::uint32_t result = mDossierStore.DeleteSavedGame(static_cast<std::uint32_t>(index));
    mDossierStore.RefreshList();
    return result;
}

// ------------------------------------------------------------------------- dossiers

std::int32_t VokDataMgr::FindDossierEntry(const Dossier& dossier) {
    // The link between a dossier and its entry is the name plus the profile type, not a stored
    // index, so it holds when entries move in the list.
    return mDossierStore.FindByNameAndType(dossier.GetName().CStr(), kSavedGameType_Profile);
}

// Stores the name in the platform options, where CheckForDefaultPlayerFile looks it up to load the
// single-player profile. The options take a narrow string, hence the conversion here and the
// reverse one there.
void VokDataMgr::RememberDefaultDossier(const KQUnicodeString& name) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return;
    KQString narrow;
    narrow.Set(name.CStr());
    PlatformOptions& options = state->GetPlatformOptions();
    options.SetDefaultDossierName(narrow);
    if (!options.Save()) KQChannelLine(0, "VokDataMgr: could not save the platform options");
}

std::int32_t VokDataMgr::LoadDossier(std::uint8_t playerSlot, std::uint32_t storeIndex) {
    KQASSERT_TEXT(playerSlot < kMaxSplitScreenViews, "playerNdx < kMaxSplitScreenViews");
    // Stops a slot out of range before it is used as an index into mDossier, in case the assertion
    // lets execution go on.
    if (playerSlot >= kMaxSplitScreenViews) return kSavedGame_Failed;
    // Clears an earlier failure of the default profile. A failure of this load is told through the
    // result and the log, not through this flag.
    mDossierLoadFailed = false;
    // The former dossier goes before the load is tried, so after a failed load the slot holds the
    // new object and not the previous profile.
    delete mDossier[playerSlot];
    mDossier[playerSlot] = new Dossier;
    const std::uint32_t result = mDossier[playerSlot]->Load(storeIndex, mDossierStore, playerSlot);
    if (result != kSavedGame_Success) LogCode("VokDataMgr::LoadDossier. Unable to load dossier: ", result);
    // The player is named after the profile, loaded or not.
    if (VokStateMgr* state = VokStateMgr::Get())
        state->GetLocalPlayerInfo(playerSlot).SetName(mDossier[playerSlot]->GetName().CStr());
    return static_cast<std::int32_t>(result);
}

std::int32_t VokDataMgr::SaveDossier(std::uint8_t playerSlot) {
    Dossier* dossier = GetDossier(playerSlot);
    if (!dossier) {
        KQChannelLine(0, "VokDataMgr::SaveDossier. No dossier for player ", static_cast<std::uint32_t>(playerSlot));
        return kSavedGame_Failed;
    }
    mDossierStore.RefreshList();
    const std::uint32_t result = dossier->Save(mDossierStore);
    if (result != kSavedGame_Success) LogCode("VokDataMgr::SaveDossier. Unable to save dossier: ", result);
    return static_cast<std::int32_t>(result);
}

void VokDataMgr::GetDossierName(KQUnicodeString& name, std::uint8_t playerSlot) {
    if (playerSlot != kNoPlayerSlot) {
        // kNoPlayerSlot is a valid question and skips this. A real slot is expected to have a
        // dossier; if it has none, the text for no dossier is still filled in below.
        KQASSERT_TEXT(GetDossier(playerSlot), "mDossier[playerNdx]");
        if (const Dossier* dossier = GetDossier(playerSlot)) {
            name = dossier->GetName();
            return;
        }
    }
    StringText(kNoDossierNameId, kNoDossierName, name);
}

void VokDataMgr::GetSinglePlayerDossierName(KQUnicodeString& name) {
    KQASSERT_TEXT(mSinglePlayerDossier, "mSinglePlayerDossier");
    if (mSinglePlayerDossier) name = mSinglePlayerDossier->GetName();
    else StringText(kNoDossierNameId, kNoDossierName, name);
}

// This is the text for the name of a new dossier, not the name that RememberDefaultDossier puts in
// the platform options.
void VokDataMgr::GetDefaultDossierName(KQUnicodeString& name) { StringText(kNewDossierNameId, kNewDossierName, name); }

// A result of 0 can mean model index 0, no player slot or no dossier; callers can't tell these
// apart.
std::uint8_t VokDataMgr::GetDossierSetting(std::uint8_t playerSlot) {
    if (playerSlot == kNoPlayerSlot) return 0;
    KQASSERT_TEXT(GetDossier(playerSlot), "mDossier[playerNdx]");
    const Dossier* dossier = GetDossier(playerSlot);
    return dossier ? dossier->GetCharacterModelIdx() : 0;
}

void VokDataMgr::SetDossierSetting(std::uint8_t playerSlot, std::uint8_t value) {
    if (playerSlot == kNoPlayerSlot) return;
    KQASSERT_TEXT(GetDossier(playerSlot), "mDossier[playerNdx]");
    if (Dossier* dossier = GetDossier(playerSlot)) dossier->SetCharacterModelIdx(value);
}

std::int32_t VokDataMgr::CreateNewDossier(const char16_t* name) {
    // The edit and single-player pointers may share one object. The single-player pointer must be
    // cleared before the delete, or it would point at freed memory.
    if (mSinglePlayerDossier == mActiveEditDossier) mSinglePlayerDossier = nullptr;
    delete mActiveEditDossier;
    mActiveEditDossier = new Dossier;
    KQUnicodeString text;
    text = name ? name : u"";
    // No picture: the display manager does not make saved-game images here.
    const std::uint32_t result = mActiveEditDossier->Create(mDossierStore, text, nullptr);
    // On failure the new object stays the edit dossier and the load-failed flag keeps its value;
    // only a successful creation clears the flag.
    if (result != kSavedGame_Success) {
        LogCode("VokDataMgr::CreateNewDossier. Unable to create new dossier: ", result);
    } else {
        mDossierLoadFailed = false;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t VokDataMgr::LoadEditDossier(std::uint32_t storeIndex) {
    mDossierLoadFailed = false;
    // A shared object is still the single-player profile, so it is kept and only the edit pointer
    // moves on. CreateNewDossier differs: there the shared object is deleted.
    if (mActiveEditDossier != mSinglePlayerDossier) delete mActiveEditDossier;
    mActiveEditDossier = new Dossier;
    const std::uint32_t result = mActiveEditDossier->Load(storeIndex, mDossierStore, kNoPlayerSlot);
    if (result != kSavedGame_Success) LogCode("VokDataMgr::LoadEditDossier. Unable to load dossier: ", result);
    // The single-player profile is edited in place, never as a second copy.
    if (mSinglePlayerDossier && mSinglePlayerDossier->GetName() == mActiveEditDossier->GetName()) {
        // If the single-player profile is "Recruit" and the entry loaded is also "Recruit", the
        // fresh copy is dropped and both pointers end on the one object. Code that deletes through
        // either pointer must therefore compare the two first.
        delete mActiveEditDossier;
        mActiveEditDossier = mSinglePlayerDossier;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t VokDataMgr::SaveEditDossier(const char16_t* name) {
    KQASSERT_TEXT(mActiveEditDossier, "mActiveEditDossier");
    if (!mActiveEditDossier) {
        KQChannelLine(0, "VokDataMgr::SaveEditDossier. No dossier is being edited");
        return kSavedGame_Failed;
    }
    mDossierStore.RefreshList();
    KQUnicodeString newName;
    if (name) newName = name;
    // A null pointer means the dossier is saved without a new name; RenameEditDossier is the
    // caller here that passes one.
    const std::uint32_t result = mActiveEditDossier->Save(mDossierStore, name ? &newName : nullptr);
    if (result != kSavedGame_Success) LogCode("VokDataMgr::SaveEditDossier. Unable to save dossier: ", result);
    return static_cast<std::int32_t>(result);
}

std::int32_t VokDataMgr::RenameEditDossier(const char16_t* name, std::uint32_t storeIndex) {
    KQASSERT_TEXT(mActiveEditDossier, "mActiveEditDossier");
    if (!mActiveEditDossier || !name) {
        KQChannelLine(0, "VokDataMgr::RenameEditDossier. No dossier is being edited");
        return kSavedGame_Failed;
    }
    if (storeIndex >= mDossierStore.GetNumSavedGames()) {
        KQChannelLine(0, "VokDataMgr::RenameEditDossier. No entry ", storeIndex);
        return kSavedGame_Failed;
    }
    // The old entry by name: saving lists the store anew and its index may move.
    const KQUnicodeString oldEntry = mDossierStore.GetSavedGame(storeIndex).GetNameCopy();
    const std::int32_t oldKind = mDossierStore.GetSavedGame(storeIndex).GetType();
    // Taken before the save, which is given the new name. It serves both to undo a failed rename
    // and to recognise a separate single-player copy of the same profile.
    const KQUnicodeString oldName = mActiveEditDossier->GetName();

    // The new entry first: the old one goes only once the profile is safe under its new name.
    const std::int32_t result = SaveEditDossier(name);
    if (result != kSavedGame_Success) {
        // With the save failed, the profile in memory gets its old name back, and the old entry
        // has not been touched.
        mActiveEditDossier->Rename(oldName);
        mDossierStore.RefreshList();
        return result;
    }
    mDossierStore.RefreshList();
    // Renaming "Recruit" to "Scout" saves "Scout", then finds "Recruit" again by name and deletes
    // it. If the name is unchanged, deleting it would remove the profile just saved, so this is
    // skipped.
    if (!(oldEntry == mActiveEditDossier->GetName())) {
        const std::int32_t old = mDossierStore.FindByNameAndType(oldEntry.CStr(), oldKind);
        if (old >= 0) DeleteSavedGameEntry(static_cast<std::uint32_t>(old));
    }

    // Renaming the single-player profile: it is the edit dossier from now on, and the
    // platform options remember the new name.
    if (mSinglePlayerDossier && mSinglePlayerDossier->GetName() == oldName) {
        // A separate single-player object still carries the old name and is replaced by the edit
        // dossier. A shared object was renamed along with the save.
        if (mSinglePlayerDossier != mActiveEditDossier) {
            delete mSinglePlayerDossier;
            mSinglePlayerDossier = mActiveEditDossier;
        }
    }
    // True both for a profile that was shared from the start and for one just replaced above, so
    // either way the options follow the new name.
    if (mSinglePlayerDossier == mActiveEditDossier) RememberDefaultDossier(mActiveEditDossier->GetName());
    mDossierStore.RefreshList();
    return result;
}

// Hands the edit dossier over as the single-player profile. Afterwards nothing is being edited,
// and SaveEditDossier fails until another dossier is created or loaded.
void VokDataMgr::SelectEditDossier() {
    KQASSERT_TEXT(mActiveEditDossier, "mActiveEditDossier");
    if (!mActiveEditDossier) {
        KQChannelLine(0, "VokDataMgr::SelectEditDossier. No dossier is being edited");
        return;
    }
    // When both pointers are the same object there is nothing to replace, and deleting it would
    // destroy the profile being selected.
    if (mSinglePlayerDossier && mSinglePlayerDossier != mActiveEditDossier) delete mSinglePlayerDossier;
    mSinglePlayerDossier = mActiveEditDossier;
    RememberDefaultDossier(mSinglePlayerDossier->GetName());
    mActiveEditDossier = nullptr;
}

bool VokDataMgr::DeleteDossier(std::uint32_t storeIndex) {
    const std::int32_t index = static_cast<std::int32_t>(storeIndex);
    // Only the dossiers whose entry is the one deleted go with it.
    if (mActiveEditDossier && FindDossierEntry(*mActiveEditDossier) == index) {
        // One object behind both pointers is deleted once, with both cleared, so the single-player
        // test below finds null and skips it.
        if (mActiveEditDossier == mSinglePlayerDossier) mSinglePlayerDossier = nullptr;
        delete mActiveEditDossier;
        mActiveEditDossier = nullptr;
    }
    if (mSinglePlayerDossier && FindDossierEntry(*mSinglePlayerDossier) == index) {
        if (mActiveEditDossier == mSinglePlayerDossier) mActiveEditDossier = nullptr;
        delete mSinglePlayerDossier;
        mSinglePlayerDossier = nullptr;
    }
    // The entry goes last, because the lookups above need it still in the list to match names to
    // the index.
    return DeleteSavedGameEntry(storeIndex);
}

// ------------------------------------------------------------------------- the default profile

void VokDataMgr::Update() {
    KQManager::Update();
    // The check sets this flag on every path, so it runs in the first update only, whether or not
    // a profile was loaded.
    if (!mDefaultPlayerFileChecked) CheckForDefaultPlayerFile();
}

void VokDataMgr::CheckForDefaultPlayerFile() {
    VokStateMgr* state = VokStateMgr::Get();
    PlatformOptions* options = state ? &state->GetPlatformOptions() : nullptr;
    // Becomes true only inside the branch where options is not null, so the save at the end needs
    // no null test of its own.
    bool save = false;
    if (options && !options->GetDefaultDossierName().IsEmpty()) {
        KQUnicodeString name;
        name.Set(options->GetDefaultDossierName().CStr());
        mDossierStore.RefreshList();
        const std::int32_t index = mDossierStore.FindByNameAndType(name.CStr(), kSavedGameType_Profile);
        if (index < 0) {
            KQChannelLine(0, "VokDataMgr::CheckForDefaultPlayerFile. Unable to load dossier.");
            mDossierLoadFailed = true;
            // The remembered name is cleared and saved, so that the next start does not look for
            // the absent profile again.
            options->SetDefaultDossierName(KQString());
            save = true;
        } else {
            KQASSERT_TEXT(mSinglePlayerDossier == nullptr, "mSinglePlayerDossier == NULL");
            if (mActiveEditDossier != mSinglePlayerDossier) delete mSinglePlayerDossier;
            mSinglePlayerDossier = new Dossier;
            const std::uint32_t result =
                mSinglePlayerDossier->Load(static_cast<std::uint32_t>(index), mDossierStore, kNoPlayerSlot);
            if (result != kSavedGame_Success) {
                LogCode("VokDataMgr::CheckForDefaultPlayerFile. Unable to load dossier: ", result);
                mDossierLoadFailed = true;
                options->SetDefaultDossierName(KQString());
                save = true;
                // Unlike LoadDossier, a failed load leaves no object behind: the pointer returns
                // to null, and GetSinglePlayerDossierName then falls back to the text for no
                // dossier.
                delete mSinglePlayerDossier;
                mSinglePlayerDossier = nullptr;
            }
        }
    }
    if (save && !options->Save()) KQChannelLine(0, "VokDataMgr: could not save the platform options");
    mDefaultPlayerFileChecked = true;
}
