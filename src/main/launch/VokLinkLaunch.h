// VokLinkLaunch: a system-link game started from the launch line, where the front end would
// pick it: "-server -mission <name>" hosts the lobby with the mission locked and launches it
// for every console once a remote player has entered; "-client <IPv4 address>" joins that
// host, answers its password request with "-password", and ends the run failed when the
// connection is refused or lost. A pad script's frames count from the game's start on
// either console, as they count from start-up in a game played alone.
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

    // The dotted IPv4 text as four bytes; false for anything else.
    static bool ParseIpv4(const char* text, std::uint8_t bytes[4]);

private:
    bool BeginHost(VokStateMgr& state);
    bool BeginClient(VokStateMgr& state);
    void Watch(std::uint16_t id, void (VokLinkLaunch::*handler)(KQGameMessage*), KQSenderRights rights = {});

    VokGameMgr& mGame;
    KQString mMission;
    static constexpr std::uint32_t kLaunchDelayFrames = 10;
    bool mLaunched = false;
    std::uint32_t mLaunchCountdown = 0;
    bool mEnded = false;
    std::uint16_t mWatched[6] = {};
    std::uint32_t mWatchedCount = 0;
};
