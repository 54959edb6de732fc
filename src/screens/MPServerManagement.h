// MPServerManagement: "MANAGE_SERVER", the host's management of a running multiplayer game:
// mode 0 kicks a player of another console and locks the server, mode 1 locks the teams and
// moves a player on to the next team or to observing; every request goes under the semaphore.
#pragma once

#include <cstdint>

#include "presentation/root/IVokManagementScreen.h"
#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class VokGameInfo;
class VokPlayerInfo;

class MPServerManagement : public VokSceneContainer, public IVokManagementScreen {
public:
    static constexpr std::uint8_t kUIClassID = 62;
    static constexpr std::int32_t kRows = 16;
    static constexpr std::uint32_t kRefreshMs = 2000;
    enum Mode : std::int32_t { kServerMode = 0, kPlayersMode = 1 };
    static constexpr std::uint32_t kTitleServer = 0xE004A2, kTitlePlayers = 0xE004A3;
    static constexpr std::uint32_t kKickQuestion = 0xE002F5;
    static constexpr std::uint32_t kOfText = 0xE00055;
    static constexpr std::uint32_t kLegendLockServer = 0xE0043C, kLegendUnlockServer = 0xE0043D;
    static constexpr std::uint32_t kLegendKick = 0xE0043B;
    static constexpr std::uint32_t kLegendLockTeams = 0xE0043E, kLegendUnlockTeams = 0xE0043F;
    static constexpr std::uint32_t kLegendMove = 0xE0042D;

    struct ManagementRow {
        KQTextComponent* mName = nullptr;
        KQComponent* mGuestIcon = nullptr;
        KQTextComponent* mGuestName = nullptr;
        KQComponent* mObserve = nullptr;
        KQComponent* mHost = nullptr;
        KQComponent* mRowBack = nullptr;
        std::int32_t mRowColour = 14;
        std::int32_t mPlayerSlot = -1;
    };
    struct ManagedPlayer {
        std::int32_t mSlot = -1;
        std::uint8_t mPlayerID = 0xFF;
        bool mInUse = false;
    };

    ~MPServerManagement() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnXButton() override;

    void SetMode(std::int32_t mode) override { mMode = mode; }
    std::int32_t GetMode() const { return mMode; }

    void HandleAssignment(KQGameMessage* msg);
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);

    // The listed players afresh from the network's slots, in squad order.
    void BuildPlayerList();
    void AddPlayer(std::uint8_t playerID);
    void RemovePlayer(std::uint8_t playerID);
    // The rows, the counts and the legend from the listed players.
    void Refresh();
    // The answer YES to the kick question.
    void KickSelectedPlayer();
    // The host's move of a player to the next state of the rotation.
    void ChooseTeam(std::uint8_t playerID);

    const ManagementRow& GetRow(std::int32_t i) const { return mRows[i]; }
    const ManagedPlayer& GetPlayer(std::int32_t i) const { return mPlayers[i]; }
    std::int32_t GetSelectedRow() const { return mSelectedRow; }
    std::int32_t GetNumPlayersShown() const { return mNumPlayersShown; }

private:
    const VokGameInfo* Local() const;
    bool TeamsLocked() const;
    bool InAction() const;
    bool OffersA() const;
    void BuildRows();
    void FillRow(ManagementRow& row, const VokPlayerInfo& player);
    void Highlight(std::int32_t row, bool on);
    void SetLegend();
    void RegisterShownHandlers();
    void UnregisterShownHandlers();
    // A request to the host's rules manager under the server semaphore.
    template <typename Fill>
    void SendBracketed(std::uint16_t id, Fill&& fill);
    std::int32_t SlotOf(std::uint8_t playerID) const;
    static std::uint32_t NowMs();

    std::int32_t mMode = kServerMode;
    KQTextComponent* mPlayersInGame = nullptr;
    KQTextComponent* mNumberBlue = nullptr;
    KQTextComponent* mNumberGold = nullptr;
    KQComponent* mObserversIcon = nullptr;
    ManagementRow mRows[kRows];
    std::int32_t mSelectedRow = -1;
    std::int32_t mNumPlayersShown = 0;
    std::uint32_t mLastRefresh = 0;
    ManagedPlayer mPlayers[kRows];
};
