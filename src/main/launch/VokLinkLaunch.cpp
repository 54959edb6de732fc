/*
 * Drives a networked game from launch flags as a small state machine on the message bus. Begin
 * reads the flags, takes the host, direct client or Live client path, and registers the handlers
 * that path needs; everything later happens in those handlers and in Update. Two countdowns, for
 * the launch and for the next search, move only when Update is called, so it must keep running
 * after Begin succeeds. The flags mLaunched, mJoining and mEnded are set once and not cleared
 * here, which keeps repeated messages from launching, joining or failing twice. The destructor
 * takes the recorded handlers off the bus.
 */
#include "main/launch/VokLinkLaunch.h"

#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/startup/VokStartup.h"
#include "frame/system/IKQSystemDirectory.h"
#include "main/VokGameMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/info/VokOnlineGameInfoMgr.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/sets/KQGEClientSet.h"
#include "platform/input/InputDevices.h"
#include "platform/input/PadScriptDevices.h"
#include "state/IVokDataMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

constexpr std::uint8_t kLinkPlayerSetupScreen = 25;
constexpr std::int32_t kLobbyConfig_Coop = 2;
constexpr const char* kDefaultTeamCharacters = "mp_blue_team.cms";

// The first controller plays, as a title screen's start press would let it.
void ActivateFirstPlayer(VokStateMgr& state) {
    // A player who is already active is left alone, so calling this on a state that has been set
    // up changes nothing.
    if (state.GetActivePlayerCount() != 0) return;
    state.ActivatePlayer(0);
    state.ActivateControllersOfActivePlayers();
}

// Host and client differ only in the mode. The phase and screen are fixed, and the status part is
// read from the current state and packed back in, so the change does not disturb it.
void ChangeState(VokStateMgr& state, std::uint8_t mode) {
    const std::uint8_t status = IVokStateMgr::GetGameStateStatus(state.GetGameState());
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, mode, kLinkPlayerSetupScreen, status));
    });
}

// The pad script that plays as pad 0, when the run has one.
plat::PadScriptDevices* ScriptedPad() { return dynamic_cast<plat::PadScriptDevices*>(&plat::GetInputDevices()); }

}  // namespace

// The bus keeps handlers that point at this object, so each recorded id must come off before the
// object goes. The bus itself may already be gone, hence the test.
VokLinkLaunch::~VokLinkLaunch() {
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint32_t i = 0; i < mWatchedCount; ++i) bus->UnregisterProcessor(mWatched[i], this);
}

// A client flag is enough here; whether its address or mission is usable is found out in Begin. A
// server flag without a mission does not start a link launch.
bool VokLinkLaunch::Wanted(const VokStateMgr& state) {
    return state.IsLaunchFlagSet(kLaunchFlag_Client) ||
           (state.IsLaunchFlagSet(kLaunchFlag_Server) && state.IsLaunchFlagSet(kLaunchFlag_Mission));
}

bool VokLinkLaunch::Begin(VokStateMgr& state) {
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->Update();
    // Set before the branch below because BeginHost reads mLive, while the two clients have
    // separate methods.
    mLive = state.IsLaunchFlagSet(kLaunchFlag_Live);
    const bool client = state.IsLaunchFlagSet(kLaunchFlag_Client);
    // The client flag is tested first, so a line with both client and server flags runs as a
    // client. A failed path returns before the pad script is held, since no game start would come
    // to resume it.
    if (!(client ? (mLive ? BeginLiveClient(state) : BeginClient(state)) : BeginHost(state))) return false;
    // The lobby may last any number of frames: a pad script waits for the game.
    if (plat::PadScriptDevices* pad = ScriptedPad()) {
        pad->Hold();
        Watch(kMsgID_GameStarting, &VokLinkLaunch::HandleGameStarting, KQSenderRights::Host());
    }
    return true;
}

// Register through here rather than directly, because the destructor removes only the ids recorded
// in mWatched. Its twelve places must stay enough for one run: the fullest path, a Live client
// still signing in with a pad script, uses seven (two for the search, one for the sign-in, three
// in Join, one for the game start).
void VokLinkLaunch::Watch(std::uint16_t id, void (VokLinkLaunch::*handler)(KQGameMessage*), KQSenderRights rights) {
    KQGameMessageHandler<VokLinkLaunch>::Register(this, id, handler, rights);
    if (mWatchedCount < sizeof mWatched / sizeof mWatched[0]) mWatched[mWatchedCount++] = id;
}

bool VokLinkLaunch::ParseIpv4(const char* text, std::uint8_t bytes[4]) {
    if (!text) return false;
    unsigned parts[4];
    char tail = 0;
    if (std::sscanf(text, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        // Three digits still allow 256 to 999. The bytes before a bad part are already written by
        // then, so callers must not use the array after a false return.
        if (parts[i] > 255) return false;
        bytes[i] = static_cast<std::uint8_t>(parts[i]);
    }
    return true;
}

bool VokLinkLaunch::BeginHost(VokStateMgr& state) {
    mMission = VokGameMgr::FindLaunchMission(state.GetMissionFileName());
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    // Tested before anything is changed, so a mission that cannot be found leaves the network mode
    // and the game's settings as they were.
    if (mMission.IsEmpty() || !netMgr) return false;
    if (mLive)
        netMgr->SetOnlineGame();
    else
        netMgr->SetSystemLinkGame();
    ActivateFirstPlayer(state);
    // The consoles play the mission together, or under its game type.
    VokGameInfo& game = state.GetLocalGameInfo();
    game.SetLobbyConfig(LobbyConfigOf(mMission));
    // A ranked Live game rates its players when it ends.
    if (mLive && state.IsLaunchFlagSet(kLaunchFlag_Ranked)) game.SetUploadScoresToLive(true);
    // Voice chat as the host's screen would set it; the joining consoles take it with the
    // game's settings.
    if (const std::int32_t voice = VokGetHostOptions().voiceSetting; voice >= 0) game.SetVoiceSetting(voice);
    // The squads' characters (one set for both), unless a server script chose them.
    IVokDataMgr* data = IVokDataMgr::Get();
    // The default is used only when the data manager knows that set; otherwise a squad without a
    // file keeps its empty name.
    const bool haveDefault = data && data->GetMPCharacterModelSetIndex(kDefaultTeamCharacters) != kNullDataIndex;
    for (std::uint32_t squad : {0u, 1u})
        if (game.GetTeamCMSFile(squad).IsEmpty() && haveDefault) game.SetTeamCMSFile(squad, kDefaultTeamCharacters);
    mGame.SetUpHostedGame(false);
    // Watched before the lobby can open on either route below, so the first player to enter is not
    // missed.
    Watch(kMsgID_PlayersListUpdated, &VokLinkLaunch::HandlePlayersListUpdated);
    if (mLive) {
        // The session is advertised by the signed-in host: the lobby opens once the sign-in
        // has ended (without one, nobody can find the game).
        const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
        if (online && online->IsLogonInProgress()) {
            Watch(kMsgID_LogonComplete, &VokLinkLaunch::HandleLogonComplete);
            KQChannelLine(0, "VokLinkLaunch: hosting ", mMission.CStr(), " on Xbox Live once signed in");
            // Success with no lobby yet: HandleLogonComplete opens it. When no sign-in is running,
            // the lobby opens at once, even offline, after a warning.
            return true;
        }
        if (!online || !online->IsOnline())
            KQChannelWarning(0, "VokLinkLaunch: -live -server without a Live sign-in: the game cannot be found");
    }
    OpenLobby(state);
    return true;
}

void VokLinkLaunch::OpenLobby(VokStateMgr& state) {
    // The lobby: the setup server takes connections, with the mission already chosen.
    ChangeState(state, kGameStateMode_MultiplayerServer);
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [&](KQGameMessage* msg) {
        msg->AddPayload(mMission);
        msg->AddPayload(false);
    });
    KQChannelLine(0, "VokLinkLaunch: hosting ", mMission.CStr(), mLive ? " on Xbox Live" : " on system link",
                  ", waiting for a player to join");
}

std::int32_t VokLinkLaunch::LobbyConfigOf(const KQString& mission) {
    // A mission played under a game type is hosted as that game type's games are (a team
    // holdout as a team game, with its leaderboard); any other is played together, on one side.
    IVokDataMgr* data = IVokDataMgr::Get();
    // Any missing link gives the cooperative configuration: no data manager, an empty mission
    // name, no lobby entry, an empty game type name or an unknown game type. Host and searching
    // client both call this, so for the same mission and data they arrive at the same value and
    // the quick match can meet the hosted game.
    const MissionFile* lobby = data && !mission.IsEmpty() ? data->FindMissionLobby(mission) : nullptr;
    const GameTypeFile* gameType =
        lobby && !lobby->GetGTFName().IsEmpty() ? data->GetGameTypeByName(lobby->GetGTFName()) : nullptr;
    return gameType ? gameType->GetLobbyConfig() : kLobbyConfig_Coop;
}

bool VokLinkLaunch::BeginClient(VokStateMgr& state) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    std::uint8_t bytes[4];
    if (!netMgr || !ParseIpv4(state.GetServerAddress().CStr(), bytes)) {
        KQChannelWarning(0, "VokLinkLaunch: -client needs the host's IPv4 address, such as 127.0.0.1 (got \"",
                         state.GetServerAddress().CStr(), "\")");
        return false;
    }
    netMgr->SetSystemLinkGame();
    plat::Ipv4Endpoint endpoint{};
    for (int i = 0; i < 4; ++i) endpoint.address.bytes[i] = bytes[i];
    endpoint.port = netMgr->GetGamePort();
    const KQAddress host(kQDPOrderedReliable, kQDPHostReliablePort, endpoint);
    // The host must be selected before Join, whose state change starts the client side.
    netMgr->SetSelectedHost(state.GetServerAddress(), XNKEY{}, host);
    ActivateFirstPlayer(state);
    Join(state);
    return true;
}

// Shared by both client paths. The handlers are registered before the state change, so a password
// request or a refusal that follows it finds them in place.
void VokLinkLaunch::Join(VokStateMgr& state) {
    Watch(kMsgID_PasswordRequest, &VokLinkLaunch::HandlePasswordRequest);
    Watch(kMsgID_UserConnectFailed, &VokLinkLaunch::HandleConnectionEnded);
    Watch(kMsgID_UserDisconnected, &VokLinkLaunch::HandleConnectionEnded);
    ChangeState(state, kGameStateMode_MultiplayerClient);
}

bool VokLinkLaunch::BeginLiveClient(VokStateMgr& state) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (!netMgr || !netMgr->GetOnlineInfoMgr()) return false;
    mMission = VokGameMgr::FindLaunchMission(state.GetMissionFileName());
    if (mMission.IsEmpty()) {
        KQChannelWarning(0, "VokLinkLaunch: -live -client needs -mission for the game type it searches for");
        return false;
    }
    // A sign-in still under way is good enough, as the search can wait for it. Only a console that
    // is neither signed in nor signing in is turned away.
    if (!online || (!online->IsLogonInProgress() && !online->IsOnline())) {
        KQChannelWarning(0, "VokLinkLaunch: -live -client without a Live sign-in: no game can be searched for");
        return false;
    }
    netMgr->SetOnlineGame();
    ActivateFirstPlayer(state);
    // Both outcomes are watched before StartSearch can run, so an answer cannot arrive unheard.
    Watch(kMsgID_OnlineSearchResultsAvailable, &VokLinkLaunch::HandleSearchResults);
    Watch(kMsgID_OnlineSearchFailed, &VokLinkLaunch::HandleSearchFailed);
    if (online->IsOnline()) {
        StartSearch();
    } else {
        Watch(kMsgID_LogonComplete, &VokLinkLaunch::HandleLogonComplete);
    }
    return true;
}

void VokLinkLaunch::StartSearch() {
    // Counted when the search is sent, not when it is answered. HandleLogonComplete reads a
    // nonzero count as "already searching", and HandleSearchFailed compares it with the limit.
    ++mSearches;
    const std::int32_t gameType = LobbyConfigOf(mMission);
    KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(kSearchQuickMatch));
        msg->AddPayload(static_cast<int>(gameType));
    });
}

void VokLinkLaunch::HandleLogonComplete(KQGameMessage*) {
    VokStateMgr* state = VokStateMgr::Get();
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    // One handler serves host and client, and a sign-in message may come after either has moved
    // on; these flags make such a late one do nothing.
    if (!state || mLaunched || mEnded || mJoining) return;
    if (!state->IsLaunchFlagSet(kLaunchFlag_Client)) {
        // OpenLobby puts the state in this mode, so a second sign-in message does not open the
        // lobby again or resend the locked mission.
        if (IVokStateMgr::GetGameStateMode(state->GetGameState()) == kGameStateMode_MultiplayerServer) return;
        if (!online || !online->IsOnline())
            KQChannelWarning(0, "VokLinkLaunch: the Live sign-in failed: the hosted game cannot be found");
        // A failed sign-in still opens the host's lobby, whereas the client below ends its run,
        // having nothing to search with.
        OpenLobby(*state);
        return;
    }
    if (mSearches != 0) return;
    if (!online || !online->IsOnline()) {
        Fail("VokLinkLaunch: the Live sign-in failed: no game can be searched for");
        return;
    }
    StartSearch();
}

void VokLinkLaunch::HandleSearchResults(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokLinkLaunch::HandleSearchResults";
    if (mJoining || mEnded || !KQHasPayloads(msg, {kClassID_KQInt}, kWho)) return;
    // The first payload names the kind of search; results of a kind other than the quick match
    // sent by StartSearch are not this object's.
    if (msg->GetPayloadInt(0) != static_cast<int>(kSearchQuickMatch)) return;
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    VokOnlineGameInfoMgr* found = netMgr ? netMgr->GetOnlineInfoMgr() : nullptr;
    VokStateMgr* state = VokStateMgr::Get();
    const KQGameInfoMgr::InfoRec* record = nullptr;
    // Stops at the first record in use. With no info manager the loop does not run, and record
    // stays null.
    for (std::int32_t i = 0; found && i < found->GetNumGameInfos() && !record; ++i) {
        const KQGameInfoMgr::InfoRec* at = found->GetRecord(i);
        if (at && at->InUse()) record = at;
    }
    if (!record || !state) {
        // An answer without a usable record counts as a failed search and takes the same retry
        // route.
        HandleSearchFailed(msg);
        return;
    }
    // The session's host on this console's game port, under the session's key.
    const KQGameHostAddress& session = record->mHost.mHostAddress;
    // A record can only have come through netMgr, so the pointer needs no second test here.
    const KQAddress host(kQDPOrderedReliable, netMgr->GetGamePort(), kQDPHostReliablePort, session.mAddress,
                         session.mKeyID);
    netMgr->SetSelectedHost(record->mHost.mName, session.mKey, host);
    // Set before Join so that further results, failures and retries are ignored while the
    // connection is made.
    mJoining = true;
    KQChannelLine(0, "VokLinkLaunch: joining the Xbox Live game \"", record->mHost.mName.CStr(), "\"");
    Join(*state);
}

void VokLinkLaunch::HandleSearchFailed(KQGameMessage*) {
    if (mJoining || mEnded) return;
    // The failure of the 15th search ends the run. Earlier ones wait 60 updates each, so there are
    // at most 14 retries.
    if (mSearches >= kSearchTries) {
        Fail("VokLinkLaunch: the quick match found no Xbox Live game to join");
        return;
    }
    // The host's session may not be advertised yet: the search goes again a little later.
    mSearchCountdown = kSearchRetryFrames;
}

void VokLinkLaunch::Fail(const char* line) {
    // The first ending wins: a later failure neither prints another line nor stops the game again.
    if (mEnded) return;
    mEnded = true;
    KQChannelWarning(0, line);
    VokSetExitStatus(kExitStatusFailure);
    mGame.Stop();
}

void VokLinkLaunch::HandlePlayersListUpdated(KQGameMessage* msg) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (mLaunched || !netMgr) return;
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    bool remote = false;
    // The last index is itself a valid slot, hence <=. Empty slots in between are skipped, and the
    // scan ends at the first remote player.
    for (std::int32_t index = 0; index <= netMgr->GetLastPlayerIndex() && !remote; ++index) {
        const KQPlayer* player = netMgr->IsPlayerActiveAt(index) ? netMgr->GetPlayerAt(index) : nullptr;
        // A remote player has another system's id that also lies within the wire range; ids above
        // kVokLastWireSystem do not trigger the launch.
        remote = player && player->GetSystemID() != local && player->GetSystemID() <= kVokLastWireSystem;
    }
    if (!remote) return;
    // The player list can change again during the countdown. This flag keeps such a change from
    // assigning sides anew or restarting the delay.
    mLaunched = true;
    // The players take their sides as the lobby would have assigned them: in a team game the
    // two squads in turn, in slot order (the host's player on Blue), since a team game goes
    // on only while both sides have players; in any other game all on the one side. The
    // assignments reach the records before the launch frames later.
    const bool teams = LobbyConfigOf(mMission) == kLobbyMultiplayerTeam;
    std::int32_t side = kPlayerSquad_Blue;
    for (std::int32_t index = 0; index <= netMgr->GetLastPlayerIndex(); ++index) {
        if (!netMgr->IsPlayerActiveAt(index)) continue;
        const std::uint8_t player = netMgr->GetPlayerIDAt(index);
        KQSendMessage(kMsgID_MPTeamAssignment, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* team) {
            team->AddPayload(static_cast<unsigned char>(player));
            team->AddPayload(side);
        });
        // The side turns only after an active player. In a team game with slots 0, 2 and 3 filled,
        // they get Blue, Gold and Blue.
        if (teams) side = side == kPlayerSquad_Blue ? kPlayerSquad_Gold : kPlayerSquad_Blue;
    }
    mLaunchCountdown = kLaunchDelayFrames;
    KQChannelLine(0, "VokLinkLaunch: a player has joined, launching ", mMission.CStr());
}

void VokLinkLaunch::Update() {
    // Zero means no search is waiting. The joining and ended tests come after the decrement, so a
    // countdown left over from before still runs out but sends nothing.
    if (mSearchCountdown != 0 && --mSearchCountdown == 0 && !mJoining && !mEnded) StartSearch();
    // Set to 10, the countdown reaches zero on the tenth update and launches there. It then stays
    // at zero, so later updates return at the first test.
    if (mLaunchCountdown == 0 || --mLaunchCountdown != 0) return;
    mGame.StartLaunchMission(mMission, KQString(), kGameStateMode_MultiplayerServer);
}

void VokLinkLaunch::HandlePasswordRequest(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokLinkLaunch::HandlePasswordRequest";
    if (!KQHasPayloads(msg, {kClassID_KQChar}, kWho)) return;
    // The unsigned cast rules out a negative index, leaving only the upper bound to test before
    // GetPassword.
    const auto type = static_cast<std::uint8_t>(msg->GetPayloadChar(0));
    // The launch line's password answers; the network set sends only its proof.
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // A request of an unknown type, or one that comes without a rules manager, is still answered,
    // with an empty password.
    const KQString password = rules && type < IVokRulesMgr::kPasswordType_Count ? rules->GetPassword(type) : KQString();
    KQSendMessage(kMsgID_PasswordReply, KQMessageRoute::SendLocal(), [&](KQGameMessage* reply) {
        reply->AddPayload(type);
        reply->AddPayload(password);
    });
}

void VokLinkLaunch::HandleGameStarting(KQGameMessage* msg) {
    plat::PadScriptDevices* pad = ScriptedPad();
    // A second start message finds the script no longer held and leaves it playing where it is.
    if (!pad || !pad->IsHeld()) return;
    pad->Resume();
    KQChannelLine(0, "VokLinkLaunch: the game has started, the input script plays from its frame 0");
}

void VokLinkLaunch::HandleConnectionEnded(KQGameMessage* msg) {
    if (mEnded) return;
    mEnded = true;
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    // The host's reason when it refused this console, else the transport's.
    std::int16_t reason = msg->GetPayloadCount() > 0 && msg->GetPayload(0)->GetClassID() == kClassID_KQShort
                              ? msg->GetPayloadShort(0)
                              : std::int16_t{kDisconnect_Unknown};
    const auto* set = netMgr ? dynamic_cast<const KQGEClientSet*>(netMgr->GetNetworkSet()) : nullptr;
    // A negative value means the client set recorded no refusal. A recorded one replaces the
    // message's reason, so the printed line says why the host turned this console away.
    if (set && set->GetRefusalReason() >= 0) reason = set->GetRefusalReason();
    KQString text(msg->GetMessageID() == kMsgID_UserConnectFailed ? "VokLinkLaunch: could not join the host: "
                                                                   : "VokLinkLaunch: the connection to the host ended: ");
    KQGEAppendDisconnectionText(reason, &text);
    KQChannelWarning(0, text.CStr());
    // Set before the game is stopped, so that the run ends with the failure status.
    VokSetExitStatus(kExitStatusFailure);
    mGame.Stop();
}
