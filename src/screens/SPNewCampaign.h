// SPNewCampaign: the screen "NEW_CAMPAIGN" that starts a single-player campaign or goes on
// with a saved one: the saved campaigns paged one at a time, the name entry of a new one
// ("C_" kept in front), and the difficulty buttons that create, save and launch it.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class BarrelList;
class KQFont;
class TextInputCircle;
class VokInfoList;
struct VokSaveGameHeader;

class SPNewCampaign : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 40;
    static constexpr std::int32_t kModeEnterName = 0;
    static constexpr std::int32_t kModeDifficulty = 1;
    static constexpr std::int32_t kModeSaved = 2;
    enum class Question { None, DeleteSave, StartWithoutSave, ResumeChoice };

    static constexpr std::uint32_t kTitleSaved = 0xE003CF;
    static constexpr std::uint32_t kTitleEnterName = 0xE003D1;
    static constexpr std::uint32_t kTitleDifficulty = 0xE003D6;
    static constexpr std::uint32_t kDefaultName = 0xE002A1;
    static constexpr std::uint32_t kOverwriteText = 0xE000A8;
    static constexpr std::uint32_t kDeleteText = 0xE000A6;
    static constexpr std::uint32_t kNoSpaceText = 0xE00379;
    static constexpr std::uint32_t kCannotSaveText = 0xE0039D;
    static constexpr std::uint32_t kDeviceGoneText = 0xE003A0;
    static constexpr std::uint32_t kDeviceGoneArgument = 0xE003A1;
    static constexpr std::uint32_t kLoadFailedText = 0xE00377;
    static constexpr std::uint32_t kLoadFailedArgument = 0xE0039E;
    static constexpr std::uint32_t kResumeText = 0xE00370;
    static constexpr std::uint32_t kResumeLeft = 0xE00371;
    static constexpr std::uint32_t kResumeRight = 0xE00372;
    static constexpr const char* kSavePicture = "s01_airfield_prototype.kqb";
    static constexpr std::int32_t kCaptionWidth = 174;
    static constexpr std::uint16_t kPrefixLength = 2;
    // The load result of a save whose header or campaign state does not read.
    static constexpr std::int32_t kLoadDamaged = 7;

    SPNewCampaign() = default;
    ~SPNewCampaign() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override {}
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    void HandleStorageChanged(KQGameMessage* msg) { (void)msg; }
    void HandleSaveError(KQGameMessage* msg);

    // The text cut to the width in the font: characters dropped from the end with "..."
    // appended until it fits or fewer than five remain. Unchanged without a font.
    static KQUnicodeString FitTextToWidth(const KQUnicodeString& text, std::int32_t width, const KQFont* font);

    std::int32_t GetMode() const { return mMode; }
    Question GetPendingQuestion() const { return mPendingQuestion; }
    bool IsOverwriteAsked() const { return mConfirmOverwrite; }
    const KQUnicodeString& GetCampaignName() const { return mCampaignName; }
    std::int32_t GetSelectedDifficulty() const { return mSelectedDifficulty; }
    std::int32_t GetSaveError() const { return mSaveError; }
    std::uint32_t GetNumSaves() const;

private:
    void BuildSavedList();
    void SetDefaultName();
    void SetMode(std::int32_t mode);
    void RefreshMode();
    bool CampaignSaveExists(const KQUnicodeString& name);
    void StartNewCampaign();
    void AskStorageQuestion();
    void ContinueShownSave();
    void ResumeSavedMission();
    void ContinueNextMission();
    void DeleteShownSave();
    void RefuseLoad(std::int32_t error, const char* why);
    // The shown entry's index in the data manager's saved-game list, -1 when none.
    std::int32_t ShownSaveIndex() const;

    KQUnicodeString mSavedGameCaption;
    KQUnicodeString mCampaignName;
    KQUnicodeString mAcceptedName;
    BarrelList* mList = nullptr;
    VokInfoList* mInfoList = nullptr;
    TextInputCircle* mTextEnter = nullptr;
    std::int32_t mSelectedDifficulty = 0;
    std::int32_t mMode = kModeEnterName;
    Question mPendingQuestion = Question::None;
    std::int32_t mBlocksNeeded = 0;
    std::int32_t mSaveError = 0;
    bool mConfirmOverwrite = false;
};
