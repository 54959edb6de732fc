// MPWaitingLobby: "WAITING_LOBBY", the roster a client that joined a game in play sees while
// it waits to enter: every player with squad colour, host, local, guest and observer marks
// and a status, the lobby kind and the game's elapsed time; X as in the game lobby.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class VokPlayerInfo;

class MPWaitingLobby : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 59;
    static constexpr std::int32_t kRows = 16;
    // The status texts: out (marked, no respawn), joining (a waiting system), observing, playing.
    static constexpr std::uint32_t kStatusOut = 0xE004B8, kStatusJoining = 0xE004B9, kStatusObserving = 0xE004BA,
                                   kStatusPlaying = 0xE004BB;

    struct WaitingLobbyRow {
        KQComponent* mHost = nullptr;
        KQComponent* mLocal = nullptr;
        KQTextComponent* mPlayer = nullptr;
        KQComponent* mGuestIcon = nullptr;
        KQTextComponent* mGuest = nullptr;
        KQTextComponent* mStatus = nullptr;
        KQComponent* mObserve = nullptr;
    };

    ~MPWaitingLobby() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnDelete() override;

    void HandleRosterChanged(KQGameMessage* msg);
    void HandleHostGameInfo(KQGameMessage* msg);

    // "%02d:%02d" of minutes and seconds, from an hour "%02d:%02d:%02d".
    static KQUnicodeString ElapsedText(std::int32_t seconds);
    // The status text of a player.
    static std::uint32_t StatusOf(const VokPlayerInfo& player);

    void RefreshRows();
    void RefreshInfoLines();
    const WaitingLobbyRow& GetRow(std::int32_t i) const { return mRows[i]; }
    KQTextComponent* GetInfoLine(std::int32_t i) const { return mInfo[i]; }

private:
    void FillRow(WaitingLobbyRow& row, const VokPlayerInfo& player);
    void UnregisterShownHandlers();

    KQContainer* mMainArea = nullptr;
    WaitingLobbyRow mRows[kRows];
    KQTextComponent* mInfo[2] = {};
};
