// The host's score table: one statistics record per soldier slot of the player-side
// companies, the companies' scores and places, and their broadcasts to the clients.
#include <algorithm>
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// These numbers are compared with what GetLobbyConfig reports, so they must match the values the
// game description uses.
constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbySolo = 3;
constexpr std::int32_t kLobbyTeam = 4;
// The text between the killer's and the victim's names.
constexpr std::int32_t kKillTextTable = 14;
constexpr std::int32_t kKillTextEntry = 410;

// Yields 0 when there is no game description. That matches none of the lobby constants above, so
// callers then take their default path.
std::int32_t LobbyConfig() {
    const VokGameInfo* info = IVokStateMgr::Get()->GetGameDescription();
    return info ? info->GetLobbyConfig() : 0;
}

// Both tests are needed: the lobby number alone does not make a solo game outside multiplayer
// mode. The answer decides whether a table column stands for a company or for a platoon member.
bool SoloGame() { return IVokStateMgr::Get()->InMultiplayerMode() && LobbyConfig() == kLobbySolo; }

// The facts may be read only when this returns true; it fails when there is no object manager or
// the manager does not supply them.
bool SoldierFacts(std::int32_t id, VokSoldierFacts& facts) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects && objects->GetSoldierFacts(id, facts);
}

}  // namespace

// --- Records of soldiers.

bool VokRulesMgr::ShooterPlace(std::int32_t soldier, std::uint32_t& row, std::uint32_t& column) const {
    // Maps a soldier to his cell of the table. Only companies of allegiance 0 have cells, and the
    // row is the company's squad number. In a solo game the column is the company's index,
    // otherwise the soldier's index in his platoon: member 2 of company 3 gets column 3 in solo
    // and column 2 elsewhere. On false, row and column must not be used.
    Placement place;
    if (!FindSoldier(soldier, place)) return false;
    const Company* company = mCompanyList[place.mCompany];
    if (company->GetAllegiance() != 0) return false;
    const std::int32_t squad = company->GetSquad();
    // The sign is tested before the cast below, since a negative squad would turn into a huge
    // unsigned row.
    if (squad < 0 || squad >= static_cast<std::int32_t>(kShooterSquadRows)) return false;
    row = static_cast<std::uint32_t>(squad);
    column = SoloGame() ? place.mCompany : place.mPlatoonMember;
    return column < kShooterColumns;
}

// Null means the soldier has no cell, which is normal for soldiers outside the player-side
// companies. Callers that raise events or note opponents rely on it to skip such soldiers.
ShooterData* VokRulesMgr::FindShooterRecord(std::int32_t soldier) {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    return ShooterPlace(soldier, row, column) ? &mShooters->At(row, column) : nullptr;
}

// Never fails: a soldier without a cell gets the record at row 0, column 0. Code that must tell
// the two cases apart has to use FindShooterRecord.
ShooterData& VokRulesMgr::GetShooterRecordOf(std::int32_t soldier) {
    ShooterData* record = FindShooterRecord(soldier);
    return record ? *record : mShooters->At(0, 0);
}

// Counts flags that MarkPresentRecords sets; until that has run for the row, the flags may not
// reflect the companies.
std::uint32_t VokRulesMgr::CountPresentRecords(std::uint32_t row) const {
    std::uint32_t count = 0;
    for (std::uint32_t c = 0; c < kShooterColumns; ++c)
        if (mShooters->At(row, c).IsFlagSet(kShooterFlag_Present)) ++count;
    return count;
}

// Event 0 is a shot and event 10 a throw. In this file the blast version of events 0 to 7 is the
// gunfire number plus 10.
void VokRulesMgr::RecordShot(std::int32_t soldier, bool thrown) {
    if (ShooterData* record = FindShooterRecord(soldier)) record->Raise(thrown ? 10 : 0);
}

// Kinds above kItemUse_Item are not counted. Of the rest, kItemUse_Item itself counts as a throw
// and every lower kind as a shot.
void VokRulesMgr::CountItemUse(const ISimHuman* soldier, std::uint8_t kind) {
    if (!soldier || kind > kItemUse_Item) return;
    RecordShot(static_cast<std::int32_t>(soldier->GetGameObjectID()), kind == kItemUse_Item);
}

void VokRulesMgr::RecordHit(const ISimHuman* victim, const ISimHuman* attacker, bool killed, bool byTeammate,
                            bool headshot, bool explosion) {
    if (!victim) return;
    // A blast's thrower is credited as a marksman is: his kills are his score's second half.
    const std::int32_t other = attacker ? static_cast<std::int32_t>(attacker->GetGameObjectID()) : kForceNoObject;
    // The flags go on by position: killed, byTeammate and headshot arrive as first, second and
    // third, and a mode other than 0 means a blast.
    RecordCasualty(static_cast<std::int32_t>(victim->GetGameObjectID()), other, killed, byTeammate, headshot,
                   explosion ? 1 : 0);
}

// Books one hit on both sides: the victim's record gets the hit taken, the shooter's gets the hit
// and, if it killed, the kill. For a gunfire headshot that kills an enemy player, the victim
// raises 9 and the shooter raises 1, 8, 2 and 6. A blast that kills a captive raises 18 for the
// victim and only 15 for the shooter.
void VokRulesMgr::RecordCasualty(std::int32_t victim, std::int32_t other, bool first, bool second, bool third,
                                 std::int32_t mode) {
    const bool gunfire = mode == 0;
    // The hit taken does not follow the plus-10 pattern: its pair is 9 and 18. It is raised before
    // the shooter is looked up, so it counts even when nobody can be credited.
    if (ShooterData* record = FindShooterRecord(victim)) record->Raise(gunfire ? 9 : 18);
    ShooterData* shooter = other == kForceNoObject ? nullptr : FindShooterRecord(other);
    if (!shooter) return;
    VokSoldierFacts facts;
    // Without facts the victim counts as neither captive nor player, so the shooter still gets the
    // ordinary hit and kill.
    const bool known = SoldierFacts(victim, facts);
    const bool captive = known && facts.mCaptive;
    // The teammate test comes first, so a captive on the shooter's own side is booked as a
    // teammate. Hitting any other captive raises nothing here; only killing him does.
    if (second) {
        shooter->Raise(gunfire ? 3 : 13);
    } else if (!captive) {
        shooter->Raise(gunfire ? 1 : 11);
        if (gunfire && third) shooter->Raise(8);
    }
    if (!first) return;
    if (second) {
        shooter->Raise(gunfire ? 4 : 14);
    } else if (captive) {
        shooter->Raise(gunfire ? 5 : 15);
    } else {
        // A player kill needs a victim who is not AI controlled and whose player is still found.
        // It is raised in addition to the ordinary kill, not in place of it.
        const bool player = known && !facts.mAIControlled && FindPlayer(facts.mPlayer) != nullptr;
        shooter->Raise(gunfire ? 2 : 12);
        if (player) shooter->Raise(gunfire ? 6 : 16);
    }
}

// Only the attacker is credited. Here first marks a destroying hit and second a friendly target:
// destroying an enemy vehicle by gunfire raises 1 and 7, a friendly one by blast raises 13 and 14.
void VokRulesMgr::RecordShooterEvent(std::int32_t vehicle, std::int32_t attacker, bool first, bool second,
                                     std::int32_t mode) {
    (void)vehicle;
    ShooterData* record = attacker == kForceNoObject ? nullptr : FindShooterRecord(attacker);
    if (!record) return;
    const bool gunfire = mode == 0;
    record->Raise(second ? (gunfire ? 3 : 13) : (gunfire ? 1 : 11));
    if (first) record->Raise(second ? (gunfire ? 4 : 14) : (gunfire ? 7 : 17));
}

// --- Refresh, places and presence.

void VokRulesMgr::RefreshSoldier(std::int32_t soldier, const Company& company) {
    // When the soldier's facts can't be had, lives, dead flag and name keep their last values,
    // while score and squad are still brought up to date from the company.
    ShooterData* record = FindShooterRecord(soldier);
    if (!record) return;
    VokSoldierFacts facts;
    if (SoldierFacts(soldier, facts)) {
        // The current life is added once it is lost: two lives used and a dead soldier give 3. The
        // clamp keeps the sum within the record's 16 bits instead of letting it wrap.
        const std::int32_t lives = facts.mLivesUsed + (facts.mDead ? 1 : 0);
        record->SetLives(static_cast<std::uint16_t>(std::clamp(lives, 0, 0xFFFF)));
        record->SetFlag(kShooterFlag_Dead, facts.mDead);
        record->SetName(facts.mName);
    }
    record->SetCompanyScore(company.GetScore());
    record->SetSquad(company.GetSquad());
    record->SetFlag(kShooterFlag_Changed, true);
}

// Copies the live state into the table, so it has to run before a send if the clients are to get
// current figures.
void VokRulesMgr::RefreshShooterRecords() {
    const bool solo = SoloGame();
    const std::int32_t lobby = LobbyConfig();
    for (const Company* company : mCompanyList) {
        const Platoon* platoon = company->GetPlatoon(0);
        if (!platoon) continue;
        if (solo) {
            // In solo each company owns one column, so only the first member of its first platoon
            // is copied; further members would overwrite the same record.
            if (platoon->GetNumberOfMembers() > 0) RefreshSoldier(platoon->GetMemberID(0), *company);
            continue;
        }
        // Outside solo the blue squad is always refreshed, the gold squad only in a team lobby,
        // and companies of other squads are passed over.
        if (company->GetSquad() != kSquad_Blue && !(lobby == kLobbyTeam && company->GetSquad() == kSquad_Gold)) continue;
        for (std::uint32_t m = 0; m < platoon->GetNumberOfMembers(); ++m) RefreshSoldier(platoon->GetMemberID(m), *company);
    }
    if (lobby == kLobbyCoop && mEndGameResult == 1) {
        // Uses the count as a column limit, which works because MarkPresentRecords fills a squad's
        // row from column 0 without gaps. With three present, columns 0 to 2 are marked as
        // winners.
        const std::uint32_t present = CountPresentRecords(0);
        for (std::uint32_t c = 0; c < present && c < kShooterColumns; ++c)
            mShooters->At(0, c).SetFlag(kShooterFlag_Won, true);
    }
}

// Places are worked out only on a multiplayer server, and only for solo and team lobbies;
// otherwise the stored places stay as they were.
void VokRulesMgr::ComputePlaces() {
    if (!IVokStateMgr::Get()->InMultiplayerServerMode()) return;
    const std::int32_t lobby = LobbyConfig();
    if (lobby == kLobbySolo) {
        struct Entry {
            std::int32_t score;
            std::uint32_t company;
        };
        Entry entries[kShooterColumns];
        std::uint32_t count = 0;
        // The column limit also guards the size of entries. Companies without players are left
        // out, so they neither take a place nor push others down.
        for (std::uint32_t c = 0; c < mCompanyList.Size() && c < kShooterColumns; ++c)
            if (mCompanyList[c]->HasPlatoonWithPlayers()) entries[count++] = Entry{mCompanyList[c]->GetScore(), c};
        std::stable_sort(entries, entries + count, [](const Entry& a, const Entry& b) { return a.score > b.score; });
        std::uint16_t place = 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Equal scores share a place and the next lower score takes the following number: 50,
            // 50, 30 gives places 1, 1, 2.
            if (i > 0 && entries[i].score != entries[i - 1].score) ++place;
            mShooters->At(kSquad_None, entries[i].company).SetPlace(place);
        }
    } else if (lobby == kLobbyTeam) {
        const Company* squads[2] = {nullptr, nullptr};
        for (const Company* company : mCompanyList) {
            const std::int32_t squad = company->GetSquad();
            // The squad number indexes the array directly, so blue and gold must be 0 and 1. The
            // first company found for each squad speaks for it.
            if ((squad == kSquad_Blue || squad == kSquad_Gold) && !squads[squad]) squads[squad] = company;
        }
        // With only one of the two squads there is nothing to compare, and the earlier places
        // remain.
        if (!squads[0] || !squads[1]) return;
        const std::uint16_t blue = squads[0]->GetScore() > squads[1]->GetScore() ? 1 : 2;
        const std::uint16_t gold = blue == 1 ? 2 : 1;
        // The squad's place is written to every column, present or not: blue at 30 against gold at
        // 20 puts 1 along the blue row and 2 along the gold row.
        for (std::uint32_t c = 0; c < kShooterColumns; ++c) {
            mShooters->At(kSquad_Blue, c).SetPlace(blue);
            mShooters->At(kSquad_Gold, c).SetPlace(gold);
        }
    }
}

// Covers all kShooterRows, whereas ClearChangedBits goes through the squad rows only.
void VokRulesMgr::ResetShooterRecords() {
    for (std::uint32_t r = 0; r < kShooterRows; ++r)
        for (std::uint32_t c = 0; c < kShooterColumns; ++c) mShooters->At(r, c).Reset();
}

// Only sets flags and never takes one back, so a record marked earlier stays marked after its
// players are gone until something else clears it.
void VokRulesMgr::MarkPresentRecords() {
    const bool solo = SoloGame();
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i) {
        const Company* company = mCompanyList[i];
        if (!company->HasPlatoonWithPlayers()) continue;
        if (solo) {
            // Solo records lie in the kSquad_None row with the company index as column, the same
            // cell ComputePlaces writes to.
            if (i < kShooterColumns) mShooters->At(kSquad_None, i).SetFlag(kShooterFlag_Present, true);
            continue;
        }
        const std::int32_t squad = company->GetSquad();
        const Platoon* platoon = company->GetPlatoon(0);
        if (squad < 0 || squad >= static_cast<std::int32_t>(kShooterSquadRows) || !platoon) continue;
        for (std::uint32_t c = 0; c < platoon->GetNumberOfMembers() && c < kShooterColumns; ++c)
            mShooters->At(static_cast<std::uint32_t>(squad), c).SetFlag(kShooterFlag_Present, true);
    }
}

void VokRulesMgr::ClearChangedBits() {
    for (std::uint32_t r = 0; r < kShooterSquadRows; ++r)
        for (std::uint32_t c = 0; c < kShooterColumns; ++c) mShooters->At(r, c).SetFlag(kShooterFlag_Changed, false);
}

// --- Broadcasts.

namespace {

// The score table's payloads: its class id, then the table.
void AddScoreTable(KQGameMessage* msg, VokShooterTable* table) {
    // The order matters: HandleDownloadScoreBoardStats looks for the table at payload 1, behind
    // the class id.
    msg->AddPayload(static_cast<unsigned short>(kClassID_VokShooterTable));
    msg->AddPayload(static_cast<KQObject*>(table));
}

}  // namespace

// Places are computed first so that the table goes out with them. Soldier data is not refreshed
// here; SendScoresNow does that before each call.
void VokRulesMgr::SendScores(std::uint8_t channel) {
    ComputePlaces();
    KQSendMessage(kMsgID_DownloadScoreBoardStats, KQMessageRoute::MasterSendScope3(channel, true),
                  [&](KQGameMessage* table) { AddScoreTable(table, mShooters); });
    // The waiting consoles get the table alone.
    if (channel == kSystemChannel_Waiting) return;
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i) {
        KQSendMessage(kMsgID_SetCompanyScore, KQMessageRoute::MasterSendScope3(channel), [&](KQGameMessage* msg) {
            // The company is named by its index in mCompanyList, so host and clients must hold
            // their companies in the same order.
            msg->AddPayloadULong(i);
            msg->AddPayload(static_cast<int>(mCompanyList[i]->GetScore()));
        });
    }
}

// Serves a single system: the route covers all channels, and the destination set on the message
// narrows it to the one asked for.
void VokRulesMgr::SendScoreTable(KQSystemIDValue only) {
    ComputePlaces();
    KQSendMessage(kMsgID_DownloadScoreBoardStats, KQMessageRoute::MasterSend(kSystemChannel_All, true),
                  [&](KQGameMessage* table) {
        AddScoreTable(table, mShooters);
        table->SetDestinationSystem(only);
    });
}

void VokRulesMgr::SendScoresNow() {
    // Only the master of the simulation channel sends, since its records are the ones clients
    // copy; a single-player game has nobody to send to.
    if (!IsMaster(kSystemChannel_Sim) || IVokStateMgr::Get()->InSinglePlayerMode()) return;
    RefreshShooterRecords();
    SendScores(kSystemChannel_Sim);
    if (!HasWaitingSystems()) return;
    RefreshShooterRecords();
    SendScores(kSystemChannel_Waiting);
    ClearChangedBits();
}

// --- Messages.

void VokRulesMgr::HandleDownloadScoreBoardStats(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleDownloadScoreBoardStats";
    // The table is taken from the host alone (as the registration says), and only on a
    // client; the payload was read into its own copy and replaces this console's table
    // only now.
    if (!msg->IsIncoming() || IsMaster(kSystemChannel_Sim)) {
        KQChannelLine(0, kWho, " - dropping message");
        return;
    }
    const auto* table = static_cast<const VokShooterTable*>(msg->GetPayloadChecked(1, kClassID_VokShooterTable));
    if (!table) {
        KQHasPayloads(msg, {kClassID_KQUShort, kClassID_VokShooterTable}, kWho);
        return;
    }
    // Copies record by record into the existing table, so the table object stays the same and
    // pointers to its records remain valid.
    for (std::uint32_t r = 0; r < kShooterRows; ++r)
        for (std::uint32_t c = 0; c < kShooterColumns; ++c) mShooters->At(r, c) = table->At(r, c);
}

void VokRulesMgr::HandleSetCompanyScore(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSetCompanyScore";
    std::int64_t index = 0;
    std::int64_t score = 0;
    if (!PayloadInteger(msg, 0, index) || !PayloadInteger(msg, 1, score)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQInt}, kWho);
        return;
    }
    // The range is checked on the 64-bit value, before the cast below could fold a large index
    // into a valid one.
    if (index < 0 || index >= mCompanyList.Size()) {
        KQChannelLine(0, kWho, " - no company ", index, ", ignored");
        return;
    }
    Company* company = mCompanyList[static_cast<std::uint32_t>(index)];
    company->SetScore(static_cast<std::int32_t>(score));
    // The score is read back from the company, so the line shows what was stored rather than what
    // was sent.
    KQChannelLine(0, "SetCompanyScore: index - ", index, " Name - ", company->GetName().CStr(), " Score: ",
                  company->GetScore());
}

void VokRulesMgr::HandleSynchData(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleSynchData";
    if (!IsServer()) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Scores are handed out only during the action and post-action phases; a request at another
    // time is dropped without an answer.
    if (!state->InActionPhase() && !state->InPostActionPhase()) return;
    KQSystemIDValue system = 0;
    if (!ReadSystemID(msg, system, kWho)) return;
    if (!KQPlayerIDSet::IsStorableID(system)) return;  // a journal system keeps no score
    // A console asks for itself.
    if (msg->IsIncoming() && msg->GetSender() != system) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(msg->GetSender()), " asked for system ",
                      static_cast<int>(system), ", ignored");
        return;
    }
    // Refreshing first gives the asking console the state of this moment. The changed bits are
    // cleared only after the send call.
    RefreshShooterRecords();
    SendScoreTable(system);
    ClearChangedBits();
}

void VokRulesMgr::HandleAvatarKill(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAvatarKill";
    if (!IsServer()) return;
    std::int64_t deadID = 0;
    std::int64_t killerID = 0;
    if (!PayloadInteger(msg, 0, deadID) || !PayloadInteger(msg, 1, killerID)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho);
        return;
    }
    const auto deadGuy = static_cast<std::int32_t>(deadID);
    const auto killer = static_cast<std::int32_t>(killerID);
    VokSoldierFacts dead;
    if (!SoldierFacts(deadGuy, dead)) {
        KQChannelLine(0, kWho, " - no soldier ", deadGuy, ", ignored");
        return;
    }
    // Done before the killer is looked up, so a player's death is noted even when the killer is
    // unknown and the handler stops below.
    if (!dead.mAIControlled && dead.mPlayer != kPlayerID_Undefined) mDeadPlayers.AddPlayer(KQPlayerID(dead.mPlayer));
    VokSoldierFacts killerFacts;
    if (!SoldierFacts(killer, killerFacts)) {
        KQChannelLine(0, kWho, " - no killer ", killer, ", ignored");
        return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state->InMultiplayerMode()) {
        KQUnicodeString text;
        // Widening goes through unsigned char because plain char may be signed: byte 0xE9 has to
        // become 0x00E9, not 0xFFE9.
        for (const char* c = killerFacts.mName.CStr(); *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
        KQUnicodeString between;
        // Without a string table the middle text stays empty and the line is just the two names.
        if (const IKQStringTable* strings = IKQStringTable::Get())
            strings->GetText(IKQStringTable::MakeId(kKillTextTable, kKillTextEntry), between);
        text += between;
        for (const char* c = dead.mName.CStr(); *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
        KQSendMessage(kMsgID_LocalTextChat, KQMessageRoute::SendLocal(), [&](KQGameMessage* chat) {
            chat->AddPayload(static_cast<unsigned char>(GetLocalPlayerID(state->GetFirstActivePlayerNdx()).GetByte()));
            chat->AddPayload(static_cast<char>(0));
            chat->AddPayload(text);
            chat->AddPayload(static_cast<char>(0));
        });
    }
    const std::int32_t lobby = LobbyConfig();
    // Opponents are noted only on the server of a solo or team game, the modes in which player
    // companies compete.
    if (!state->InMultiplayerServerMode() || (lobby != kLobbySolo && lobby != kLobbyTeam)) return;
    // The opponent tables hold game-object ids: each record that has a slot notes the other.
    if (ShooterData* record = FindShooterRecord(deadGuy)) record->AddThreat(static_cast<std::uint32_t>(killer));
    if (ShooterData* record = FindShooterRecord(killer)) record->AddTarget(static_cast<std::uint32_t>(deadGuy));
}

// --- The console command.

void VokRulesMgr::SetPlayerScoreCommand(const char* argument) {
    if (!argument || !*argument) {
        KQWriteChannel0("setPlayerScore will set the first Player Company score to the indicated value\n");
        KQWriteChannel0("setPlayerScore parm1 \n");
        KQWriteChannel0("parm1 - score to be set to the first player company\n");
        return;
    }
    // Picks the first company that has players. The new score travels in the message SendScores
    // also uses, so HandleSetCompanyScore applies it instead of this command writing to the
    // company.
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i) {
        if (!mCompanyList[i]->HasPlatoonWithPlayers()) continue;
        const bool sent = KQSendMessage(kMsgID_SetCompanyScore, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                                        [&](KQGameMessage* msg) {
            msg->AddPayloadULong(i);
            // The atoi call reads leading digits and gives 0 for text without any, so "12x" sets
            // 12 and "abc" sets 0.
            msg->AddPayload(static_cast<int>(std::atoi(argument)));
        });
        if (!sent) return;
        return;
    }
}

namespace {

// The manager is fetched at each call, and the command does nothing while there is none. A missing
// argument is passed on as null, which makes the command print its usage.
void SetPlayerScore(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SetPlayerScoreCommand(argc > 1 && argv ? argv[1] : nullptr);
}

KQConsoleFunction gSetPlayerScoreFunction("setPlayerScore", SetPlayerScore, 0, false);

}  // namespace
