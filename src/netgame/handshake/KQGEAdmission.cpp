/*
 * Decides on the host whether a console gets in, in two steps. The client information is checked
 * first and moves the user to PendingPassword or PendingEntry; the player records, taken only in
 * PendingEntry, then make it Connected. The records are counted against the game's maximum again,
 * because the player count can change between the steps. A failed check disconnects with its
 * reason and leaves the function at once, so the order of the checks decides which reason the user
 * gets.
 */
#include "netgame/handshake/KQGEAdmission.h"

#include "core/debug/KQDebugger.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "state/IVokRulesMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

void Refuse(VokNetworkMgr& netMgr, std::uint8_t user, const char* text, std::int16_t reason) {
    KQChannelLine(0, "Network ID: ", static_cast<int>(user), text);
    netMgr.Disconnect(user, static_cast<std::uint8_t>(reason));
}

// Null without a state manager; callers then skip the lock and online place checks and use
// kGame_MaxPlayers as the limit.
const VokGameInfo* HostedGame() {
    VokStateMgr* state = VokStateMgr::Get();
    return state ? &state->GetLocalGameInfo() : nullptr;
}

}  // namespace

bool KQGEPlacesExceeded(std::int32_t publicUsers, std::int32_t privateUsers, std::int32_t playersInGame,
                        std::int32_t filledPrivate, std::int32_t publicPlaces, std::int32_t privatePlaces) {
    // With 6 players, 2 of them in private places, and 1 public and 1 invited user arriving, 1 + 6
    // - 2 = 5 public and 1 + 2 = 3 private places are in use. That fits 5 and 4; one more public
    // user makes 6 > 5.
    const std::int32_t publicInUse = publicUsers + playersInGame - filledPrivate;
    const std::int32_t privateInUse = privateUsers + filledPrivate;
    return publicInUse > publicPlaces || privateInUse > privatePlaces;
}

void KQGEAdmitClient(VokNetworkMgr& netMgr, std::uint8_t user, const KQGEClientInfoMessage& info) {
    if (netMgr.IsGameLocal() || !IVokRulesMgr::Get()->IsServer()) {
        Refuse(netMgr, user, " bad game state", kDisconnect_Unknown);
        return;
    }
    if (info.GetGameCode() != netMgr.GetGameCode()) {
        Refuse(netMgr, user, " disconnected for bad GameID", kDisconnect_BadClientVersion);
        return;
    }
    if (KQGEIsOlderVersion(info.GetVersion(), netMgr.GetRequiredVersion())) {
        // ToString reuses one buffer: one version per insertion.
        KQChannelWrite(0, [&](KQDebugger& out) {
            out << "Network ID: " << static_cast<int>(user) << " disconnected for having a bad version (Had: ";
            out << info.GetVersion().ToString();
            out << " Required: ";
            out << netMgr.GetRequiredVersion().ToString();
            out << ")\n";
        });
        netMgr.Disconnect(user, kDisconnect_BadClientVersion);
        return;
    }
    const VokGameInfo* game = HostedGame();
    if (game && game->IsFlagSet(kGameInfoFlag_ServerLocked)) {
        Refuse(netMgr, user, " disconnected due to locked server", kDisconnect_ServerLocked);
        return;
    }
    const std::int32_t maxPlayers = game ? game->GetMaxPlayers() : kGame_MaxPlayers;
    // Filling the game exactly is allowed, only going past the limit is refused: with a maximum of
    // 16, 12 + 4 passes and 13 + 4 does not.
    if (netMgr.IsSystemLinkGame() && netMgr.GetPlayerCount() + info.GetNumberOfUsers() > maxPlayers) {
        Refuse(netMgr, user, " disconnected due to max players in game exceeded", kDisconnect_GameFull);
        return;
    }
    if (netMgr.IsOnlineGame() && game) {
        const VokRulesMgr* rules = VokRulesMgr::Get();
        std::int32_t publicUsers = 0, privateUsers = 0;
        for (std::int32_t i = 0; i < info.GetNumberOfUsers(); ++i) {
            // Without a rules manager nobody counts as invited, and each user takes a public
            // place.
            const bool invited = rules && rules->IsInvitedFriend(info.GetUserID(static_cast<std::uint32_t>(i)));
            ++(invited ? privateUsers : publicUsers);
        }
        if (KQGEPlacesExceeded(publicUsers, privateUsers, netMgr.GetPlayerCount(), game->GetPrivatePlayersFilled(),
                               game->GetMaxPublicPlayers(), game->GetMaxPrivatePlayers())) {
            Refuse(netMgr, user, "disconnected due to max slots in game exceeded", kDisconnect_GameFull);
            return;
        }
    }
    const bool password = !IVokRulesMgr::Get()->MatchesPassword(0, "");
    netMgr.SetConnectionState(user, password ? kUserConnectState_PendingPassword : kUserConnectState_PendingEntry,
                              KQArray<KQObject*>());
}

bool KQGEArePlayerRecordsValid(const KQArray<KQObject*>& records) {
    if ((records.Size() == 0) || records.Size() > kMaxPlayersPerConsole) return false;
    std::uint8_t controllers = 0;
    for (std::uint32_t i = 0; i < records.Size(); ++i) {
        const auto* record = dynamic_cast<const VokPlayerInfo*>(records.Get(i));
        if (!record || record->GetControllerIdx() > 3) return false;
        // The range test above comes before this shift. A second record on controller 1 finds the
        // bit 1 << 1 = 2 already set and fails the whole array.
        const auto bit = static_cast<std::uint8_t>(1u << record->GetControllerIdx());
        if (controllers & bit) return false;
        controllers = static_cast<std::uint8_t>(controllers | bit);
    }
    return true;
}

void KQGEEnterClientPlayers(VokNetworkMgr& netMgr, std::uint8_t user, const KQArray<KQObject*>& records) {
    // Entering sets the state to Connected, so a repeated message stops here and cannot enter the
    // same players twice; one sent while the password is still pending stops here too. The message
    // is ignored and the user is not disconnected for it.
    if (netMgr.GetConnectionState(user) != kUserConnectState_PendingEntry) {
        KQChannelLine(0, "Network ID: ", static_cast<int>(user), " sent its players outside its entry, ignored");
        return;
    }
    if (!KQGEArePlayerRecordsValid(records)) {
        Refuse(netMgr, user, " sent player records that no console holds", kDisconnect_Unknown);
        return;
    }
    const VokGameInfo* game = HostedGame();
    const std::int32_t maxPlayers = game ? game->GetMaxPlayers() : kGame_MaxPlayers;
    if (netMgr.GetPlayerCount() + static_cast<std::int32_t>(records.Size()) > maxPlayers) {
        Refuse(netMgr, user, " disconnected due to max players in game exceeded", kDisconnect_GameFull);
        return;
    }
    // The records name the players as the host knows them: this connection's system.
    for (std::uint32_t i = 0; i < records.Size(); ++i) {
        // The static_cast relies on KQGEArePlayerRecordsValid, which has tested the class of each
        // record.
        auto* record = static_cast<VokPlayerInfo*>(records.Get(i));
        record->SetNetManagerIndex(kInvalidPlayerIndex);
        record->SetSystemID(user);
    }
    // Comes last, since the records are passed on with the state change and must carry the host's
    // values by then.
    netMgr.SetConnectionState(user, kUserConnectState_Connected, records);
}
