// SaveLoadScreen: "SAVE_LOAD", opened from the action menu during a mission: in save mode a
// name entry behind the kind's prefix, saved after an overwrite question and a timed "saving"
// box; in load mode the saves of the current kind, loaded or deleted after a question.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class KQXSavedGame;
class TextInputCircle;
class VokInfoList;

class SaveLoadScreen : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 37;
    enum Mode : std::int32_t { kModeNone = 0, kModeLoad = 1, kModeSave = 2 };
    enum Question : std::int32_t {
        kDialogNone = 0,
        kDialogDelete = 1,
        kDialogOverwrite = 2,
        kDialogLoad = 3,
        kDialogNoRoom = 4,
        kDialogSaveError = 5,
    };
    static constexpr std::uint32_t kSaveBoxMs = 1000;
    static constexpr std::uint32_t kDefaultSaveName = 0xE002A0;
    static constexpr std::uint32_t kSaveTitle = 0xE00400;
    static constexpr std::uint32_t kLoadTitle = 0xE00401;
    static constexpr std::uint32_t kDeleteText = 0xE000A6;
    static constexpr std::uint32_t kLoadQuestionText = 0xE000A7;
    static constexpr std::uint32_t kOverwriteText = 0xE000A8;
    static constexpr std::uint32_t kSavingText = 0xE0039C;
    static constexpr std::uint32_t kNoSpaceText = 0xE00379;
    static constexpr std::uint32_t kCannotSaveText = 0xE0039D;
    static constexpr std::uint32_t kSaveFailedText = 0xE0039B;
    static constexpr std::uint32_t kLoadFailedText = 0xE00377;
    static constexpr std::uint32_t kLoadFailedArgument = 0xE0039E;
    // The load result of a save whose header does not read or names another kind.
    static constexpr std::int32_t kLoadDamaged = 7;
    static constexpr std::uint16_t kPrefixLength = 2;

    SaveLoadScreen() = default;
    ~SaveLoadScreen() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void SetLoadMode(bool load) { mLoadMode = load; }
    void Initialize() override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Finish() override;
    void Show(bool visible) override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnDelete() override;
    void OnBack() override;
    void SetButtonLegend() override;

    void HandleSetDefaultSaveLocation(KQGameMessage* msg);
    void HandleSaveGame(KQGameMessage* msg);
    void HandleSaveError(KQGameMessage* msg);
    void HandleGameStateChanged(KQGameMessage* msg);

    // The kind of save this game makes and lists: 2 in a campaign, else 1.
    static std::int32_t CurrentKind();
    std::int32_t GetMode() const { return mMode; }
    std::int32_t GetDialogMode() const { return mDialogMode; }
    std::int32_t GetSaveError() const { return mSaveError; }
    bool IsSaveBoxUp() const { return mSaveBoxUp; }
    bool IsYShown() const { return mYShown; }
    const KQUnicodeString& GetSaveName() const { return mSaveName; }
    // The saves listed, as indices into the data manager's list.
    std::uint32_t GetListedCount() const;

private:
    void Reset();
    void ShowMode();
    void BuildList();
    std::uint32_t CountSaves(bool refresh) const;
    std::int32_t SelectedSave() const;
    bool IsSelectedDamaged() const;
    void CheckOverwrite();
    void StartSave();
    void DoSave();
    void LoadSave(std::int32_t index);
    void RefuseLoad(const char* why);
    void ContinueLoad();
    void ShowSaveResult();
    void SendIgnoreInput(bool on);

    TextInputCircle* mTextEnter = nullptr;
    VokInfoList* mGames = nullptr;
    std::int32_t mMode = kModeNone;
    bool mLoadMode = false;
    KQUnicodeString mEditName;
    KQUnicodeString mSaveName;
    KQUnicodeString mDefaultNames[3];
    std::int32_t mDefaultNameSet[3] = {-1, -1, -1};
    std::int32_t mSaveCountdown = -1;
    std::uint32_t mSaveBoxDeadline = 0;
    bool mSaveBoxUp = false;
    std::int32_t mSaveError = 0;
    std::int32_t mDialogMode = kDialogNone;
    std::int32_t mLoadIndex = -1;
    bool mYShown = false;
};
