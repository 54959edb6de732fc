// MainScreen: the main menu "MAIN": a barrel of five entries (options, single player,
// multiplayer, the online features, profiles) whose confirming controller becomes the one
// active player, the profile question, the version line, the check of the content packages
// on the first entry into the shell, the new-content offer, the denied-reason notices and a
// friend's join accepted from the online service. Back never leaves it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"
#include "screens/VokScreenDialogs.h"

class BarrelList;

class MainScreen : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 36;
    static constexpr std::uint32_t kEntries = 5;
    static constexpr std::uint32_t kEntryIDs[kEntries] = {0xE004A7, 0xE004A8, 0xE004A9, 0xE003FD, 0xE004AA};
    static constexpr std::uint32_t kOnlineEntry = 3;
    static constexpr std::uint32_t kOnlineSignIn = 0xE003FD;
    static constexpr std::uint32_t kOnlineSigningIn = 0xE003FE;
    static constexpr std::uint32_t kOnlineSignedIn = 0xE003FF;
    static constexpr std::uint32_t kProfileQuestion = 0xE003BD;
    static constexpr std::uint32_t kValidatingText = 0xE003BE;
    static constexpr std::uint32_t kOneCorruptText = 0xE003BF;
    static constexpr std::uint32_t kManyCorruptText = 0xE003C0;
    static constexpr std::uint32_t kDisconnectText = 0xE003B9;
    static constexpr std::uint32_t kCableText = 0xE003A5;
    // The dialog modes: which question the open dialog asks.
    static constexpr std::int32_t kModeProfile = 3;
    static constexpr std::int32_t kModeJoin = 8;
    static constexpr std::int32_t kModeDamagedContent = 9;
    static constexpr std::int32_t kModeNewContent = 11;
    // The validation states.
    static constexpr std::int32_t kValidationDone = 0;
    static constexpr std::int32_t kValidationRunning = 1;
    static constexpr std::int32_t kValidationNotStarted = 2;

    MainScreen() = default;
    ~MainScreen() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Finish() override;
    void Show(bool visible) override;
    void ReleaseRenderNode() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override {}
    void OnBack() override;
    void SetButtonLegend() override;

    void BuildMenu();
    // The controller becomes the one active player, with the current profile's options.
    void ActivatePlayer(std::uint32_t controller);
    // One package a frame while the validation runs.
    void ValidateContentStep();
    void StartJoin();
    void JoinFoundGame();
    void ShowServerDeniedReason(std::int32_t reason);
    // The string id of a network denied reason.
    static std::uint32_t GetDeniedText(std::int32_t reason);

    void HandleXboxConnectionStatus(KQGameMessage* msg);
    void HandleOnlineSearchResults(KQGameMessage* msg);
    void HandleLogonComplete(KQGameMessage* msg);
    void HandleLogoffComplete(KQGameMessage* msg);
    void HandleCannotJoinOnlineGame(KQGameMessage* msg);
    void HandleGameStateChanged(KQGameMessage* msg);

    void SetCableNoticeDue() { mCableNoticeDue = true; }
    std::int32_t GetDialogMode() const { return mDialogMode.Get(); }
    std::int32_t GetRememberedItem() const { return mRememberedItem; }
    std::int32_t GetValidationState() const { return mValidationState; }
    const KQArray<KQString>& GetInvalidContent() const { return mInvalidContent; }
    BarrelList* GetMainBox() const { return mMainBox; }
    // The version line's text for a rules version word.
    static KQUnicodeString VersionText(std::uint32_t version);

private:
    void OnEntry(std::uint32_t entry, std::uint32_t controller);
    void RemoveInvalidContent();
    void FocusMainBox();

    BarrelList* mMainBox = nullptr;
    screens::DialogMode mDialogMode;
    std::int32_t mRememberedItem = 1;
    std::int32_t mValidationState = kValidationNotStarted;
    KQArray<KQString> mInvalidContent;
    std::uint32_t mFailedPackageId = 0;
    bool mLeftClient = false;
    bool mDisconnectNoticeDue = false;
    bool mCableNoticeDue = false;
};
