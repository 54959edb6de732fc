// SPQuickMission: the single-player quick mission "QUICK_MISSION": a game type, then one of
// its missions, then a difficulty, and the mission starts; or a saved quick mission ("Q_")
// continued or deleted. Four pages inside "SIDE_BOX".
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class BarrelList;
class MissionFile;
class VokInfoList;

class SPQuickMission : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 41;
    static constexpr std::int32_t kModeMaps = 0;
    static constexpr std::int32_t kModeDifficulty = 1;
    static constexpr std::int32_t kModeGameTypes = 2;
    static constexpr std::int32_t kModeSaves = 3;
    enum class Question { None, DeleteSave, Storage };

    static constexpr std::uint32_t kTitleMaps = 0xE003D5;
    static constexpr std::uint32_t kTitleDifficulty = 0xE003D6;
    static constexpr std::uint32_t kTitleGameTypes = 0xE003D7;
    static constexpr std::uint32_t kTitleSaves = 0xE003D4;
    static constexpr std::uint32_t kVehicleTypeText = 0xE0027A;
    static constexpr std::uint32_t kMissionTypeText = 0xE00275;
    static constexpr std::uint32_t kNormalText = 0xE003D8;
    static constexpr std::uint32_t kHardText = 0xE003D9;
    static constexpr std::uint32_t kDeleteText = 0xE000A6;
    static constexpr std::uint32_t kNoSpaceText = 0xE00379;
    static constexpr std::uint32_t kDeviceGoneText = 0xE003A0;
    static constexpr std::uint32_t kDeviceGoneArgument = 0xE003A1;
    static constexpr std::uint32_t kLoadFailedText = 0xE00377;
    static constexpr std::uint32_t kLoadFailedArgument = 0xE0039E;
    static constexpr std::uint32_t kNewMissionLabel = 0xE00423;
    static constexpr const char* kDevOnlyText = "Empty-Dev Only";
    static constexpr const char* kSavePicture = "s01_airfield_prototype.kqb";
    static constexpr std::int32_t kCaptionWidth = 174;
    static constexpr std::uint16_t kNullEntry = 0xFFFF;
    // The load result of a save whose header does not read or is of another kind.
    static constexpr std::int32_t kLoadDamaged = 7;

    SPQuickMission() = default;
    ~SPQuickMission() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    // A mission kept off the normal lists: its file name or a display name holds "empty",
    // "Empty" or "EMPTY".
    static bool IsTestMission(const MissionFile& mission);
    // The part of a quick-mission save's name that names its mission: from its first "_"
    // to its second, both kept (the first within the first 123 characters); empty when
    // there is no such part.
    static KQString MissionKey(const KQUnicodeString& saveName);
    // A mission's picture; the save picture without a mission or when it names none.
    static KQString PictureOf(const MissionFile* mission);

    std::int32_t GetMode() const { return mMode; }
    Question GetPendingQuestion() const { return mPendingQuestion; }
    std::int32_t GetSelectedMap() const { return mSelectedMap; }
    std::uint16_t GetSelectedGameType() const { return mSelectedGameType; }
    std::int32_t GetSelectedDifficulty() const { return mSelectedDifficulty; }
    std::int32_t GetLoadError() const { return mLoadError; }
    const KQArray16<std::uint16_t>& GetMissionIds() const { return mMissionIds; }
    const KQArray16<std::uint16_t>& GetGameTypeIds() const { return mGameTypeIds; }
    std::uint16_t GetMissionTypeEntry() const { return mSPMissionTypeEntry; }
    std::uint32_t GetNumSaves() const;
    // Chooses an entry of the game-type page and builds its map page (as the page's A does).
    void ChooseGameType(std::uint16_t entry);

private:
    void BuildSavedList();
    void BuildGameTypes();
    void BuildMaps();
    void BuildDifficulty();
    void SetMode(std::int32_t mode);
    void RefreshMode();
    void StartNewMission();
    void ActivateSender(const KQGameMessage* msg);
    void LoadShownSave();
    void RefuseLoad(std::int32_t error, const char* why);
    void DeleteShownSave();
    void AskStorageQuestion();
    std::int32_t ShownSaveIndex() const;

    KQArray16<std::uint16_t> mMissionIds;
    KQArray16<std::uint16_t> mGameTypeIds;
    KQUnicodeString mSavedGameCaption;
    KQComponent* mSideBox = nullptr;
    VokInfoList* mMapList = nullptr;
    BarrelList* mList = nullptr;
    VokInfoList* mSaveList = nullptr;
    std::int32_t mSelectedDifficulty = 0;
    std::int32_t mSelectedMap = 0;
    std::uint16_t mSelectedGameType = kNullEntry;
    std::uint16_t mSPMissionTypeEntry = 0;
    std::int32_t mMode = kModeGameTypes;
    Question mPendingQuestion = Question::None;
    std::int32_t mLoadError = 0;
    std::int32_t mBlocksNeeded = 0;
};
