// ProfileEdit: the profile editor "EDIT_PROFILE": renames the edit dossier, chooses its
// soldier's appearance among the character model sets, sets its five option flags, deletes
// it, or confirms it as the active profile. Opened by the profile selection.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "effects/ui/UIHuman.h"
#include "presentation/shell/VokSceneContainer.h"

class ActorData;
class BarrelList;
class Dossier;
class KQTextComponent;
class OptionsList;
class ProfileSelection;
class TextInputCircle;

class ProfileEdit : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 47;
    // The pages.
    static constexpr std::int32_t kModeMain = 0;
    static constexpr std::int32_t kModeAppearance = 1;
    static constexpr std::int32_t kModeExtras = 2;
    static constexpr std::int32_t kModeRename = 3;
    static constexpr std::int32_t kModeOptions = 4;
    static constexpr std::int32_t kModeEmpty = 5;
    static constexpr std::int32_t kNumModes = 6;
    static constexpr std::uint32_t kPageTitles[kNumModes] = {0xE003DC, 0xE003DD, 0xE003DE, 0xE004B3, 0xE004B5, 0xE004B4};

    static constexpr std::uint32_t kMenuEntries = 6;
    static constexpr std::uint32_t kFirstMenuText = 0xE004AB;
    static constexpr std::uint32_t kFirstAppearanceName = 0xE004B0;
    static constexpr std::int32_t kAppearances = 3;
    static constexpr std::uint32_t kPreviewSlots = 3;
    static constexpr std::uint32_t kOptionRows = 5;
    static constexpr std::uint32_t kOptionOn = 0xE00262;
    static constexpr std::uint32_t kOptionOff = 0xE00263;
    static constexpr std::uint32_t kFourthOptionOn = 0xE004B6;
    static constexpr std::uint32_t kFourthOptionOff = 0xE004B7;
    static constexpr std::uint32_t kDeleteText = 0xE000A6;
    static constexpr std::uint32_t kDeleteLabel = 0xE00422;
    static constexpr std::uint32_t kResetLabel = 0xE00425;
    static constexpr std::uint32_t kNextSetLabel = 0xE00442;

    ProfileEdit() = default;
    ~ProfileEdit() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    std::int32_t GetMode() const { return mMode; }
    std::int32_t GetAppearance() const { return mAppearance; }
    std::int32_t GetCommittedModelSet() const { return mCommittedModelSet; }
    std::int32_t GetBrowsedModelSet() const { return mBrowsedModelSet; }
    std::int32_t GetProfileSaveIndex() const { return mProfileSaveIndex; }
    // What preview slot c shows: its model set and appearance, -1 for both when it is empty,
    // and the character file its soldier was given (empty when none).
    std::int32_t GetPreviewModelSet(std::uint32_t slot) const { return slot < kPreviewSlots ? mPreviewSets[slot] : -1; }
    std::int32_t GetPreviewAppearance(std::uint32_t slot) const { return slot < kPreviewSlots ? mPreviewLooks[slot] : -1; }
    KQString GetPreviewCharacterFile(std::uint32_t slot) const {
        return slot < kPreviewSlots ? mPreviewCharacters[slot].fileName : KQString();
    }

private:
    void BuildMainMenu();
    void ShowSinglePreview();
    void ShowThreeUpPreviews(std::int32_t modelSet);
    bool ShowPreview(std::uint32_t slot, std::int32_t modelSet, std::int32_t appearance);
    // Drops the slot's actor data and, unless the screen is going away (its soldiers may be
    // gone already), lets go of the slot's soldier.
    void ReleasePreview(std::uint32_t slot, bool unload = true);
    void DrawAppearanceNames();
    void SetMode(std::int32_t mode);
    void RefreshMode();
    void GoToMainPage();
    void ShowOptions(const Dossier& dossier);
    void StoreOptions();
    void ToggleOption(std::int32_t row);
    void ConfirmProfile();
    void Rename();
    void DeleteProfile();
    void StepAppearance(std::int32_t by);
    void Leave(const char* screen);

    std::int32_t mMode = kModeMain;
    std::int32_t mAppearance = 0;
    std::int32_t mCommittedModelSet = 0;
    std::int32_t mBrowsedModelSet = 0;
    std::int32_t mProfileSaveIndex = 0;
    ProfileSelection* mProfileSelection = nullptr;
    ActorData* mPreviewActors[kPreviewSlots] = {};
    // The characters the preview soldiers were given (they keep a pointer to them).
    UICharacter mPreviewCharacters[kPreviewSlots];
    std::int32_t mPreviewSets[kPreviewSlots] = {-1, -1, -1};
    std::int32_t mPreviewLooks[kPreviewSlots] = {-1, -1, -1};
    BarrelList* mMainBox = nullptr;
    KQComponent* mAppearanceBox = nullptr;
    KQComponent* mExtrasBox = nullptr;
    KQComponent* mFlag = nullptr;
    TextInputCircle* mTextEnter = nullptr;
    OptionsList* mOptions = nullptr;
    KQTextComponent* mSetName = nullptr;
    KQTextComponent* mNames[kAppearances] = {};
};
