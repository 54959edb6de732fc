// Platoon leaders: the election over the lobby's votes, the host's choice of leaders when
// the mission's soldiers exist or a leader leaves, and every console's record of them.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "sim/IVokObjectMgr.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// The text after a new leader's name.
constexpr std::int32_t kLeaderTextTable = 14;
constexpr std::int32_t kLeaderTextEntry = 411;

// The answer is false when there is no object manager or when the manager has no facts to give for
// the id. The callers then skip the member, so the facts are read only after a true answer.
bool SoldierFacts(std::int32_t id, VokSoldierFacts& facts) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects && objects->GetSoldierFacts(id, facts);
}

}  // namespace

// Counts one vote for each non-null player and returns the ID byte of the candidate with the most
// votes, or kPlayerID_Undefined when no vote names a living one. In single-player mode the list is
// not looked at: the first active local player is the answer.
std::uint8_t VokRulesMgr::ElectPlatoonLeader(const VokPlayerInfo* const* players, std::uint32_t count) const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state->InSinglePlayerMode()) return GetLocalPlayerID(state->GetFirstActivePlayerNdx()).GetByte();
    struct Tally {
        std::uint8_t candidate;
        std::uint32_t votes;
    };
    // The array starts uninitialised; entries marks how much of it is filled, and each loop stops
    // there.
    Tally tally[kMaxHumanPlayers];
    std::uint32_t entries = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!players[i]) continue;
        const std::uint8_t vote = players[i]->GetPlatoonLeaderVote();
        if (vote == kPlayerID_Undefined) continue;
        std::uint32_t e = 0;
        while (e < entries && tally[e].candidate != vote) ++e;
        // A candidate not met before gets a new entry with zero votes, and the increment below
        // then counts this first vote like any later one.
        if (e == entries) {
            // With the table full, a vote for yet another candidate is dropped, while votes for
            // the listed ones still count.
            if (entries == kMaxHumanPlayers) continue;
            tally[entries++] = Tally{vote, 0};
        }
        ++tally[e].votes;
    }
    std::uint8_t winner = kPlayerID_Undefined;
    std::uint32_t best = 0;
    for (std::uint32_t e = 0; e < entries; ++e) {
        // The comparison is strict, so in a tie the candidate voted for first keeps the lead.
        // Votes for 5, 7, 7, 5 fill the table as 5 with two votes and 7 with two, and a living 5
        // wins.
        if (tally[e].votes > best) {
            best = tally[e].votes;
            winner = tally[e].candidate;
        }
        // A dead candidate cannot lead: the walk goes on as if nobody had led so far.
        if (winner != kPlayerID_Undefined && mDeadPlayers.IncludesPlayer(KQPlayerID(winner))) {
            best = 0;
            winner = kPlayerID_Undefined;
        }
    }
    return winner;
}

bool VokRulesMgr::IsPlatoonLeader(std::uint32_t company, std::uint32_t platoon, KQPlayerID player) const {
    // A company index past the list, or a platoon the company does not have, gives null here and
    // so the answer false.
    const Platoon* found = company < mCompanyList.Size() ? mCompanyList[company]->GetPlatoon(platoon) : nullptr;
    return found && found->GetLeaderPlayer().GetByte() == player.GetByte();
}

bool VokRulesMgr::IsLocalPlayerPlatoonLeader(std::uint32_t company, std::uint32_t platoon,
                                             std::uint32_t controller) const {
    return IsPlatoonLeader(company, platoon, GetLocalPlayerID(controller));
}

// Changes no platoon itself. The new leader enters the record in HandleUpdatePlatoonLeader, when
// the message is handled. A soldier of -1 means that no soldier of the leader was found.
void VokRulesMgr::SendPlatoonLeader(std::uint32_t company, std::uint32_t platoon, std::uint8_t leader,
                                    std::int32_t soldier) {
    UpdatePlatoonLeaderData* data = UpdatePlatoonLeaderData::Create();
    data->SetCompanyIndex(static_cast<std::int32_t>(company));
    data->SetPlatoonIndex(static_cast<std::int32_t>(platoon));
    data->SetLeaderPlayer(KQPlayerID(leader));
    data->SetLeaderMember(soldier);
    KQSendMessage(kMsgID_UpdatePlatoonLeader, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<KQObject*>(data));
    });
    // Gives up the reference taken by Create. It has to come after the send, because the lambda
    // above still uses the raw pointer.
    data->Release();
}

// Server only. With a leaving player the votes of the rest of that player's squad decide first;
// without one, or when the vote names nobody, a random living player's soldier of the platoon is
// taken. The result goes out through SendPlatoonLeader.
void VokRulesMgr::ChooseNewPlatoonLeader(std::uint32_t company, std::uint32_t platoon, std::uint8_t leaving) {
    if (!IsServer()) return;
    const Platoon* found = company < mCompanyList.Size() ? mCompanyList[company]->GetPlatoon(platoon) : nullptr;
    if (!found) return;
    std::uint8_t candidate = kPlayerID_Undefined;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (leaving != kPlayerID_Undefined && network) {
        const VokPlayerInfo* left = FindPlayer(leaving);
        const VokPlayerInfo* squad[kMaxHumanPlayers];
        std::uint32_t count = 0;
        // The last player index is itself a valid slot, hence the inclusive bound; slots may be
        // empty. The count check keeps squad within its array.
        for (std::int32_t i = 0; i <= network->GetLastPlayerIndex() && count < kMaxHumanPlayers; ++i) {
            const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
            if (!player || player->GetPlayerID() == leaving || player->GetPlayerID() == kPlayerID_Undefined) continue;
            // When the leaving player's record is already gone, the squad is unknown and every
            // other player's vote counts.
            if (left && player->GetSquad() != left->GetSquad()) continue;
            squad[count++] = player;
        }
        candidate = ElectPlatoonLeader(squad, count);
    }
    // The platoon's living players' soldiers, the leaving player's excepted.
    std::uint8_t players[kMaxHumanPlayers];
    // Runs parallel to players: entry i of both arrays describes the same soldier.
    std::int32_t soldiers[kMaxHumanPlayers];
    std::uint32_t listed = 0;
    for (std::uint32_t t = 0; t < found->GetNumberOfFireTeams(); ++t) {
        const FireTeam* team = found->GetFireTeam(t);
        for (std::uint32_t m = 0; m < team->GetNumberOfMembers() && listed < kMaxHumanPlayers; ++m) {
            VokSoldierFacts facts;
            // SoldierFacts stands first, so the facts are not read when it fails.
            if (!SoldierFacts(team->GetMemberID(m), facts) || facts.mAIControlled || facts.mDead) continue;
            if (facts.mPlayer == kPlayerID_Undefined || facts.mPlayer == leaving) continue;
            players[listed] = facts.mPlayer;
            soldiers[listed++] = team->GetMemberID(m);
        }
    }
    std::int32_t chosen = -1;
    if (candidate == kPlayerID_Undefined) {
        if (listed == 1) chosen = 0;
        if (listed > 1) {
            // With three soldiers listed the range is 0 to 2. A result outside the list falls back
            // to entry 0, so the index is good for both arrays.
            chosen = gRandom.IntRange(0, static_cast<std::int32_t>(listed) - 1);
            if (chosen < 0 || chosen >= static_cast<std::int32_t>(listed)) chosen = 0;
        }
    } else {
        // The elected player must also have a living soldier in this platoon. If not, chosen stays
        // -1 and nothing is sent; there is no random choice in place of a vote that named
        // somebody.
        for (std::uint32_t i = 0; i < listed && chosen < 0; ++i)
            if (players[i] == candidate) chosen = static_cast<std::int32_t>(i);
    }
    if (chosen < 0) return;
    SendPlatoonLeader(company, platoon, players[chosen], soldiers[chosen]);
}

// Server only. Sends the leader of each platoon in the companies that have player systems,
// choosing one where none is set yet.
void VokRulesMgr::AnnouncePlatoonLeaders() {
    if (!IsServer()) return;
    // While this is set, HandleUpdatePlatoonLeader writes the chat line even for a leader that did
    // not change. It is cleared at the end, so updates handled later are announced only on a
    // change.
    mForceAnnounce = 1;
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c) {
        if (GetCompanyPlayerSystems(c, kSystemChannel_Sim) == kSystemIDSet_Empty) continue;
        const Company* company = mCompanyList[c];
        for (std::uint32_t p = 0; p < company->GetNumberOfPlatoons(); ++p) {
            const Platoon* platoon = company->GetPlatoon(p);
            const std::uint8_t leader = platoon->GetLeaderPlayer().GetByte();
            if (leader == kPlayerID_Undefined) {
                // Nobody is leaving, so this call holds no vote and picks at random among the
                // platoon's living players' soldiers.
                ChooseNewPlatoonLeader(c, p, kPlayerID_Undefined);
                continue;
            }
            // A leader whose player record is gone is passed over: nothing is sent and no new
            // leader is chosen here.
            if (!FindPlayer(leader)) continue;
            KQASSERT(IVokStateMgr::Get()->InMultiplayerMode());
            // The leader's soldier: the member that is a soldier of the leader's system.
            std::int32_t soldier = -1;
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams() && soldier < 0; ++t) {
                const FireTeam* team = platoon->GetFireTeam(t);
                for (std::uint32_t m = 0; m < team->GetNumberOfMembers() && soldier < 0; ++m) {
                    VokSoldierFacts facts;
                    // Compares the system part of the IDs, not the whole byte, and the loops stop
                    // at the first match.
                    if (SoldierFacts(team->GetMemberID(m), facts) && !facts.mAIControlled &&
                        facts.mPlayer != kPlayerID_Undefined &&
                        KQPlayerID(facts.mPlayer).mSystemID == KQPlayerID(leader).mSystemID)
                        soldier = team->GetMemberID(m);
                }
            }
            // Sent even when soldier is still -1, so the leading player is made known without a
            // soldier.
            SendPlatoonLeader(c, p, leader, soldier);
        }
    }
    mForceAnnounce = 0;
}

// Stores the leader and the leader's soldier in the platoon, then writes a chat line when the
// leader is new or AnnouncePlatoonLeaders is running. Bad payloads are logged and leave the
// records as they were.
void VokRulesMgr::HandleUpdatePlatoonLeader(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleUpdatePlatoonLeader";
    const auto* data =
        static_cast<const UpdatePlatoonLeaderData*>(msg->GetPayloadChecked(0, kClassID_UpdatePlatoonLeaderData));
    if (!data) {
        KQChannelLine(0, kWho, " - missing parameters");
        return;
    }
    // Tested while the values are still signed: cast to unsigned, -1 would turn into 4294967295.
    if (data->GetCompanyIndex() < 0 || data->GetPlatoonIndex() < 0) {
        KQChannelLine(0, kWho, " - no platoon ", data->GetCompanyIndex(), "/", data->GetPlatoonIndex(), ", ignored");
        return;
    }
    const auto companyIndex = static_cast<std::uint32_t>(data->GetCompanyIndex());
    Platoon* platoon = companyIndex < mCompanyList.Size()
                           ? mCompanyList[companyIndex]->GetPlatoon(static_cast<std::uint32_t>(data->GetPlatoonIndex()))
                           : nullptr;
    if (!platoon) {
        KQChannelLine(0, kWho, " - no platoon ", data->GetCompanyIndex(), "/", data->GetPlatoonIndex(), ", ignored");
        return;
    }
    const KQPlayerID leader = data->GetLeaderPlayer();
    // Has to be worked out before SetLeaderPlayer overwrites the old leader.
    const bool changed = platoon->GetLeaderPlayer().GetByte() != leader.GetByte();
    platoon->SetLeaderPlayer(leader);
    platoon->SetLeaderMember(data->GetLeaderMember());
    // The soldier has been stored by now, so a new soldier for the same leader is recorded without
    // a chat line.
    if (!changed && !mForceAnnounce) return;
    const VokPlayerInfo* record = FindPlayer(leader.GetByte());
    // A leader without a player record, the undefined ID included, is stored but not announced.
    if (!record) return;
    KQUnicodeString text;
    const KQString name = record->GetDisplayName();
    // Each byte becomes one UTF-16 unit. The step through unsigned char keeps bytes above 0x7F
    // from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* c = name.CStr(); *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    KQUnicodeString after;
    // Without a string table the text added stays empty and the line holds the name alone.
    if (const IKQStringTable* strings = IKQStringTable::Get())
        strings->GetText(IKQStringTable::MakeId(kLeaderTextTable, kLeaderTextEntry), after);
    text += after;
    KQSendMessage(kMsgID_RemoteTextChat, KQMessageRoute::MasterSend(kSystemChannel_Chat), [&](KQGameMessage* chat) {
        chat->AddPayload(static_cast<unsigned char>(leader.GetByte()));
        chat->AddPayload(static_cast<char>(1));
        chat->AddPayload(text);
        chat->AddPayload(static_cast<char>(0));
        chat->SetDestinationSet(GetChatDestinationSet(leader, 1, true));
    });
}
