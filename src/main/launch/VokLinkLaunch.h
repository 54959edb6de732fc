// VokLinkLaunch: a system-link game started from the launch line, where the front end would
// pick it: "-server -mission <name>" hosts the lobby with the mission locked and launches it
// for every console once a remote player has entered; "-client <IPv4 address>" joins that
// host, answers its password request with "-password", and ends the run failed when the
// connection is refused or lost. A pad script's frames count from the game's start on
// either console, as they count from start-up in a game played alone. With "-live" the
// consoles meet through the Live service instead: the host waits for its sign-in, then hosts
// an online game (which the Live manager advertises as a match session); the client, signed
// in, runs a quick match for the mission's game type and joins the first game it finds.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/messages/KQMessageRights.h"

class KQGameMessage;
class VokGameMgr;
class VokStateMgr;

class VokLinkLaunch {
public:
    explicit VokLinkLaunch(VokGameMgr& game) : mGame(game) {}
    ~VokLinkLaunch();
    VokLinkLaunch(const VokLinkLaunch&) = delete;
    VokLinkLaunch& operator=(const VokLinkLaunch&) = delete;

    // A launch line of "-client", or of "-server" with "-mission".
    static bool Wanted(const VokStateMgr& state);
    // False (with its line) when the line names no mission or no host that can be played.
    bool Begin(VokStateMgr& state);

    // The host's launch, some frames after a remote player entered.
    void Update();

    void HandlePlayersListUpdated(KQGameMessage* msg);
    void HandlePasswordRequest(KQGameMessage* msg);
    void HandleConnectionEnded(KQGameMessage* msg);
    // The game's clock starts: a pad script held since start-up plays from here.
    void HandleGameStarting(KQGameMessage* msg);
    // The Live sign-in ended; the online search found games, or none.
    void HandleLogonComplete(KQGameMessage* msg);
    void HandleSearchResults(KQGameMessage* msg);
    void HandleSearchFailed(KQGameMessage* msg);

    // The lobby configuration ("game type") a launched mission is hosted with, which a quick
    // match for it asks for.
    static std::int32_t LobbyConfigOf(const KQString& mission);

    // The dotted IPv4 text as four bytes; false for anything else.
    static bool ParseIpv4(const char* text, std::uint8_t bytes[4]);

private:
    bool BeginHost(VokStateMgr& state);
    bool BeginClient(VokStateMgr& state);
    // The host's lobby opens; the client connects to the selected host.
    void OpenLobby(VokStateMgr& state);
    void Join(VokStateMgr& state);
    bool BeginLiveClient(VokStateMgr& state);
    void StartSearch();
    // A failed online client ends its run failed, with the line.
    void Fail(const char* line);
    void Watch(std::uint16_t id, void (VokLinkLaunch::*handler)(KQGameMessage*), KQSenderRights rights = {});

    VokGameMgr& mGame;
    KQString mMission;
    static constexpr std::uint32_t kLaunchDelayFrames = 10;
    bool mLaunched = false;
    std::uint32_t mLaunchCountdown = 0;
    bool mEnded = false;
    bool mLive = false;
    // An online client searches again until a game is found, for at most kSearchTries.
    static constexpr std::uint32_t kSearchRetryFrames = 60;
    static constexpr std::uint32_t kSearchTries = 15;
    std::uint32_t mSearches = 0;
    std::uint32_t mSearchCountdown = 0;
    bool mJoining = false;
    std::uint16_t mWatched[12] = {};
    std::uint32_t mWatchedCount = 0;
};
