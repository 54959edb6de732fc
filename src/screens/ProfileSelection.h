// ProfileSelection: the single-player profile screen "SELECT_PROFILE": pages through the
// profiles (the saved games of kind 0), creates one from a typed name, deletes the shown one
// and hands it to the profile editor; back to "SINGLE_PLAYER" or "MAIN", whichever opened it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "effects/ui/UIHuman.h"
#include "presentation/shell/VokSceneContainer.h"

class ActorData;
class KQTextComponent;
class TextInputCircle;

class ProfileSelection : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 46;
    // The modes: browsing, typing a new name, the storage question of a failed creation.
    static constexpr std::int32_t kModeBrowse = 0;
    static constexpr std::int32_t kModeEnterName = 1;
    static constexpr std::int32_t kModeStorage = 2;

    static constexpr std::uint32_t kTitleBrowse = 0xE003DA;
    static constexpr std::uint32_t kTitleEnterName = 0xE003DB;
    static constexpr std::uint32_t kNewProfileName = 0xE0051F;
    static constexpr std::uint32_t kExistsText = 0xE000A9;
    static constexpr std::uint32_t kReservedText = 0xE000AA;
    static constexpr std::uint32_t kSpacesText = 0xE000AB;
    static constexpr std::uint32_t kEmptyText = 0xE000AC;
    static constexpr std::uint32_t kDeleteText = 0xE000A6;
    static constexpr std::uint32_t kNoSpaceText = 0xE00379;
    static constexpr std::uint32_t kCannotSaveText = 0xE0039D;
    static constexpr std::uint32_t kAcceptLabelBrowse = 0xE0042B;
    static constexpr std::uint32_t kAcceptLabelEnter = 0xE0041F;
    static constexpr std::uint32_t kNameCheckPassed = 0;

    ProfileSelection() = default;
    ~ProfileSelection() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    // The text id that refuses a typed name, kNameCheckPassed when the name may be made
    // (the existing-name question is asked apart): empty, "Q" / "C" or a quick-mission or
    // campaign prefix, spaces only.
    static std::uint32_t CheckName(const KQUnicodeString& name);

    std::int32_t GetMode() const { return mMode; }
    std::uint32_t GetNumProfiles() const { return mProfileNames.Size(); }
    std::int32_t GetCurrentProfile() const { return mCurrentProfile; }
    const KQUnicodeString& GetEnteredName() const { return mEnteredName; }
    bool ReturnsToSinglePlayer() const { return mReturnToSinglePlayer; }
    // The saved-game index of the shown profile, 0 when none is listed.
    std::int32_t GetShownProfileSaveIndex() const {
        return mProfileSaveIndices.Size() > 0 ? mProfileSaveIndices[static_cast<std::uint16_t>(mCurrentProfile)] : 0;
    }

    void HandleIgnored(KQGameMessage* msg) { (void)msg; }
    // The character file the preview was last given (the shown profile's look), empty before.
    const KQString& GetPreviewCharacterFile() const { return mPreviewCharacter.fileName; }

private:
    void BuildProfileList();
    void ShowCurrentProfile();
    void UpdatePreview();
    void RefreshMode();
    void GoToBrowsing();
    void ValidateName();
    void AcceptName();
    void CreateDossier();
    void DeleteShownProfile();
    void Step(std::int32_t by);
    void Leave(const char* screen);

    KQArray<KQUnicodeString> mProfileNames;
    KQArray<std::int32_t> mProfileSaveIndices;
    KQUnicodeString mEnteredName;
    KQUnicodeString mNewProfileName;
    std::int32_t mMode = kModeBrowse;
    KQComponent* mMainBox = nullptr;
    TextInputCircle* mTextEnter = nullptr;
    KQTextComponent* mProfName = nullptr;
    KQTextComponent* mCountText = nullptr;
    KQTextComponent* mPictures = nullptr;
    KQTextComponent* mMovies = nullptr;
    std::int32_t mCurrentProfile = 0;
    std::int32_t mCreateResult = 0;
    bool mReturnToSinglePlayer = false;
    bool mNewFromList = false;
    // The actor description of the preview, made on the first show, and its character.
    ActorData* mActorData = nullptr;
    UICharacter mPreviewCharacter;
};
