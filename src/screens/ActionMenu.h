// ActionMenu: the pause menu "ACTION_MENU" over a running mission: resume, the online item,
// quit, console, camera, save, load, end mission and the host's server management, by mode.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "ui/component/KQContainer.h"

class BarrelList;
class KQTextComponent;

class ActionMenu : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 34;
    static constexpr std::int32_t kNoController = -1;
    static constexpr std::uint32_t kMaxItems = 13;

    // The item ids, in the order they can appear.
    static constexpr std::uint32_t kResume = 0xE003F9;
    static constexpr std::uint32_t kOnlineFeatures = 0xE003FF;
    static constexpr std::uint32_t kSignIn = 0xE003FD;
    static constexpr std::uint32_t kQuit = 0xE003FA;
    static constexpr std::uint32_t kConsole = 0xE003FB;
    static constexpr std::uint32_t kCameraToOther = 0xE00404;
    static constexpr std::uint32_t kCameraToDefault = 0xE00405;
    static constexpr std::uint32_t kSave = 0xE00400;
    static constexpr std::uint32_t kLoad = 0xE00401;
    static constexpr std::uint32_t kKickPlayers = 0xE00403;
    static constexpr std::uint32_t kManagePlayers = 0xE00402;
    static constexpr std::uint32_t kEndMission = 0xE003FC;
    // The questions' first lines.
    static constexpr std::uint32_t kQuitHostText = 0xE000ED;
    static constexpr std::uint32_t kQuitClientText = 0xE000EC;
    static constexpr std::uint32_t kQuitText = 0xE000E8;
    static constexpr std::uint32_t kEndHostText = 0xE000EE;
    static constexpr std::uint32_t kEndText = 0xE000E7;

    enum DialogMode : std::int32_t { kDialogNone = 0, kDialogQuit = 1, kDialogEnd = 2 };

    // What decides the list: the game's mode and the controlling player.
    struct Situation {
        bool singlePlayer = true;
        bool host = false;         // server and not client of a multiplayer game
        bool splitScreen = true;   // the network is local
        std::uint32_t activePlayers = 1;
        bool firstPersonOnly = false;
        bool vehicleMission = false;  // the mission's file name begins with "sp_vehicle_"
        bool signedIn = false;
        bool guest = false;
        bool defaultCameraView = true;
        bool gameEnded = false;
        bool saveOfKindExists = false;
    };
    struct Item {
        std::uint32_t id = 0;
        bool enabled = true;
    };
    // The list's items in order; answers their count.
    static std::uint32_t BuildItems(const Situation& situation, Item (&items)[kMaxItems]);
    // A mission file name (or path) whose file part begins with "sp_vehicle_".
    static bool IsVehicleMissionName(const char* fileName);

    ActionMenu() = default;
    ~ActionMenu() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;

    void HandleControllingPlayer(KQGameMessage* msg);
    void HandleLogoffComplete(KQGameMessage* msg);

    std::int32_t GetControllingPlayer() const { return mControllingPlayer; }
    std::int32_t GetDialogMode() const { return mDialogMode; }
    bool IsResumeOnClose() const { return mResumeOnClose; }
    const KQArray16<std::uint32_t>& GetItemIDs() const { return mItemIDs; }
    // Set by the save and load screen when it leaves the game for a loaded one.
    void SetOpeningScreen(bool on) { mOpeningScreen = on; }

private:
    Situation ReadSituation() const;
    void BuildList();
    void ShowPlayerLine();
    void ChooseItem(std::uint32_t id, const KQGameMessage* msg);
    void Ask(std::int32_t mode, std::uint32_t textID);
    void Answer();

    KQArray16<std::uint32_t> mItemIDs;
    KQArray16<bool> mItemEnabled;
    BarrelList* mList = nullptr;
    KQTextComponent* mPlayerName = nullptr;
    KQComponent* mGuestIcon = nullptr;
    KQComponent* mLiveIcon = nullptr;
    bool mResumeOnClose = true;
    std::int32_t mDialogMode = kDialogNone;
    bool mOpeningScreen = false;
    std::int32_t mControllingPlayer = kNoController;
};
