// VokScriptObjectives: the responses that drive the objective list on the players' screens, set the
// companies' scores and award decorations to soldiers.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "data/script/ScriptData.h"
#include "frame/messages/KQMessageIDs.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptSend.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/DecorationRecord.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"

using vok_script::CompanyOf;
using vok_script::SendToAll;
using vok_script::SendToSystems;

namespace {

constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbySolo = 3;
constexpr std::int32_t kLobbyTeam = 4;
constexpr std::uint16_t kNoGameType = 0xFFFF;
// The colours of the squads' objective markers: kMPSquadBlue up to kMPSquadCount.
constexpr std::int32_t kSquadColourCount = 3;

// The decoration of the latest award response, for the award step; process-wide.
std::int32_t sCurrentDecoration = 5;

// The values index kObjectiveMessages, so their order must match the order of its rows: kComplete
// is 2 and picks the third row.
enum class Change { kAdd, kRemove, kComplete, kFail };

// One row serves both forms of a response. The plain form takes the ID and the verb; the company
// form also uses the response name, for the trace of a company that was not found.
struct ObjectiveMessage {
    std::uint16_t mID;
    const char* mVerb;      // of the trace
    const char* mResponse;  // the company form's name
};

// Rows stand in the order of Change, and nothing checks this. A new kind of change needs its
// enumerator and its row at the same position, or the wrong message goes out.
const ObjectiveMessage kObjectiveMessages[] = {
    {kMsgID_ObjectiveAdd, "Add", "ObjectiveAddForCompany"},
    {kMsgID_ObjectiveRemove, "Remove", "ObjectiveRemoveForCompany"},
    {kMsgID_ObjectiveComplete, "Complete", "ObjectiveCompleteForCompany"},
    {kMsgID_ObjectiveFail, "Fail", "ObjectiveFailedForCompany"},
};

// Completed and failed objectives show their box (the same box either way).
void ShowBox(VokScriptMgr& s, Change change, std::int32_t objective, const std::uint64_t* mask) {
    // A failure is noted before the script data is looked at, so it counts even when the objective
    // has no record there and no box appears.
    if (change == Change::kFail) s.NoteFailedObjective(objective);
    if (change != Change::kComplete && change != Change::kFail) return;
    const ScriptData* data = s.GetScriptData();
    KQASSERT(data);
    if (!data) return;
    // An objective without a record gets no box, but its message has already gone out, because
    // both callers send before they call ShowBox.
    const ScriptObjective* record = data->FindObjective(objective);
    if (record) s.ShowObjectiveMessageBox(record, change == Change::kComplete, mask);
}

// Takes one argument, the objective, and addresses everyone: the message goes through SendToAll
// and ShowBox gets a null mask in place of a set of systems.
bool Objective(VokScriptMgr& s, Change change) {
    const ObjectiveMessage& m = kObjectiveMessages[static_cast<int>(change)];
    const std::int32_t objective = s.PopInt();
    KQChannelLine(0, "Script Trace: ", m.mVerb, " Objective ", objective);
    SendToAll(m.mID, [objective](KQGameMessage* msg) { msg->AddPayload(static_cast<int>(objective)); });
    ShowBox(s, change, objective, nullptr);
    return true;
}

// The company is popped before the objective. Both pops come ahead of the lookup, so a company
// that is not found still uses up both arguments; it then leaves only a trace, with no message,
// noted failure or box.
bool ObjectiveForCompany(VokScriptMgr& s, Change change) {
    const ObjectiveMessage& m = kObjectiveMessages[static_cast<int>(change)];
    const std::int32_t companyID = s.PopInt();
    const std::int32_t objective = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(companyID, unit)) {
        KQChannelLine(0, "Scripting response ", m.mResponse, " could not find company ", companyID);
        return true;
    }
    KQChannelLine(0, "Script Trace: ", m.mVerb, " Objective ", objective, " for company ", companyID);
    // The lookup yields a unit ID, not a company number. CompanyOf turns it into the company,
    // whose systems then bound both the message and the box.
    const KQSystemIDSet systems = ScriptCompanySystems(CompanyOf(unit));
    SendToSystems(m.mID, systems, [objective](KQGameMessage* msg) { msg->AddPayload(static_cast<int>(objective)); });
    // ShowBox takes a pointer to a plain 64-bit mask, since null is its form for everyone; the
    // system set is therefore copied into a local whose address can be passed.
    const std::uint64_t mask = systems;
    ShowBox(s, change, objective, &mask);
    return true;
}

// The receivers index a table of the three squad colours: a colour outside it is not sent.
bool ObjectiveColorSet(VokScriptMgr& s) {
    const std::int32_t colour = s.PopInt();
    const std::int32_t objective = s.PopInt();
    // With three colours, 0, 1 and 2 pass, while -1 and 3 are traced and dropped. The test has to
    // stay signed and come before the send, which casts the colour to unsigned.
    if (colour < 0 || colour >= kSquadColourCount) {
        KQChannelLine(0, "Scripting response ObjectiveColorSet was given colour ", colour, ", which is not sent");
        return true;
    }
    SendToAll(kMsgID_ChangeObjectiveColor, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objective));
        msg->AddPayload(static_cast<unsigned int>(colour));
    });
    return true;
}

// Serves actors and vehicles alike: the lookup and the message are the same, and kind and response
// only word the trace. The target is popped first, then the objective, and the message carries the
// looked-up object ID rather than the script's number.
bool ObjectiveTargetObject(VokScriptMgr& s, const char* kind, const char* response) {
    const std::int32_t target = s.PopInt();
    const std::int32_t objective = s.PopInt();
    std::uint32_t object = 0;
    if (!s.LookupObject(target, object)) {
        KQChannelLine(0, "Scripting Error: ", kind, " ", target, " not found for response ", response, ".");
        return true;
    }
    SendToAll(kMsgID_ObjectiveSetTargetFromScripting, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(objective));
        msg->AddPayload(static_cast<unsigned int>(object));
    });
    return true;
}

bool ObjectiveTargetZone(VokScriptMgr& s) {
    std::int32_t zone = s.PopInt();
    const std::int32_t objective = s.PopInt();
    // The lookup reads and writes the same variable, which is why zone is not const. The loop
    // below compares against the value it holds after this call.
    s.LookupZone(zone, zone);
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    KQASSERT(setup && "setup");
    if (!setup) return true;
    for (std::uint32_t i = 0; i < setup->GetNumZones(); ++i) {
        const SetupFileZoneEntry& entry = setup->GetZone(i);
        // Zones are matched by script ID, but the message carries the matching entry's mVeskId.
        // The first match ends the search, so a duplicate script ID further on is ignored; without
        // a match nothing is sent.
        if (entry.mScriptId != zone) continue;
        SendToAll(kMsgID_ObjectiveSetTargetZoneFromScripting, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<int>(objective));
            msg->AddPayload(static_cast<unsigned int>(entry.mVeskId));
        });
        return true;
    }
    return true;
}

bool ObjectiveClearTarget(VokScriptMgr& s) {
    const std::int32_t objective = s.PopInt();
    SendToAll(kMsgID_ObjectiveClearTargetFromScripting,
              [objective](KQGameMessage* msg) { msg->AddPayload(static_cast<int>(objective)); });
    return true;
}

// 45 sets the score; 46 and 47 step the company's current one, which the host's handler of the
// score message has already changed for an earlier step of the same run.
bool CompanyScore(VokScriptMgr& s, std::int32_t step, const char* response) {
    // Only the setting form has a score on the stack, above the company. The stepping forms must
    // not pop here, or they would take the company ID as a score.
    std::int32_t score = step == 0 ? s.PopInt() : 0;
    const std::int32_t companyID = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(companyID, unit)) {
        KQChannelLine(0, "Scripting response ", response, " could not find company ", companyID);
        return true;
    }
    const std::uint32_t company = CompanyOf(unit);
    if (step != 0) {
        const VokRulesMgr* rules = VokRulesMgr::Get();
        // Stepping needs the current score, so without rules or a record for the company nothing
        // is sent. Setting skips this block and needs neither.
        const Company* record = rules && company < rules->GetNumberOfCompanies() ? rules->GetCompany(company) : nullptr;
        if (!record) return true;
        // The message carries the resulting total, not the step: from a score of 12, response 46
        // sends 13 and 47 sends 11. The total is not clamped, so stepping down from 0 sends -1.
        score = record->GetScore() + step;
    }
    SendToAll(kMsgID_SetCompanyScore, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<int>(score));
    });
    return true;
}

// Decorations go to soldiers of single-player games and of co-operative games without a game type;
// the lobby configuration tells only in a multiplayer game (a single-player game's description
// keeps whatever lobby it was made with).
bool GameAwardsDecorations() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state || !state->InMultiplayerMode()) return true;
    const VokGameInfo* game = state->GetGameDescription();
    // A missing game description counts as lobby 0, which matches none of the tested values and so
    // allows the award.
    const std::int32_t lobby = game ? game->GetLobbyConfig() : 0;
    if (lobby == kLobbySolo || lobby == kLobbyTeam) return false;
    if (lobby != kLobbyCoop) return true;
    const IVokDataMgr* data = IVokDataMgr::Get();
    // In a co-operative lobby an index of 0xFFFF allows decorations and any other index, such as
    // 0, refuses them. Without a data manager they are allowed.
    return !data || data->GetCurrentGameTypeIndex() == kNoGameType;
}

// Receives only the soldier's object ID, so that it can also be handed to ForEachMemberOfPlatoon
// as a callback. The decoration comes from sCurrentDecoration, which both award responses set
// before they get here.
void AwardStep(std::uint32_t objectID) {
    const std::int32_t decoration = sCurrentDecoration;
    if (!GameAwardsDecorations()) return;
    if (const VokRulesMgr* rules = VokRulesMgr::Get()) {
        const VokRulesMgr::Decoration pair{objectID, decoration};
        for (std::uint32_t i = 0; i < rules->GetNumberOfDecorations(); ++i) {
            // The same soldier and decoration already listed in the rules means there is nothing
            // to send. A different decoration for that soldier, or the same one for another
            // soldier, still goes through.
            if (rules->GetDecoration(i) == pair) return;
        }
    }
    // Decorations above 3 are given once per soldier across missions.
    if (decoration < 0 || decoration > 3) {
        const IVokObjectMgr* objects = IVokObjectMgr::Get();
        const ISimHuman* human = objects ? objects->GetSimHuman(objectID) : nullptr;
        const DecorationRecord* record = human ? human->GetDecorationRecord() : nullptr;
        // Decoration 2 never reaches this check, while 5 is refused once the soldier's record
        // counts one. Negative values are checked too. A soldier without a record is treated as
        // not having the decoration yet.
        if (record && record->GetCount(decoration) != 0) return;
    }
    KQSendMessage(kMsgID_AwardDecoration, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objectID));
        msg->AddPayload(static_cast<int>(decoration));
    });
}

bool AwardDecoration(VokScriptMgr& s) {
    const std::int32_t actor = s.PopInt();
    // The shared value is set before the lookup, so it changes even when the actor is not found.
    sCurrentDecoration = s.PopInt();
    std::uint32_t object = 0;
    if (!s.LookupObject(actor, object)) {
        KQChannelLine(0, "Script Error: Actor ", actor, " not found for response AwardDecoration");
        return true;
    }
    KQChannelLine(0, "Script Trace: Awarding decoration ", sCurrentDecoration, " to actor ", actor);
    AwardStep(object);
    return true;
}

bool AwardDecorationPlatoon(VokScriptMgr& s) {
    const std::int32_t platoon = s.PopInt();
    sCurrentDecoration = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(platoon, unit)) {
        KQChannelLine(0, "Scripting response AwardDecorationPlatoon could not find platoon ", platoon);
        return true;
    }
    KQChannelLine(0, "Script Trace: Awarding decoration ", sCurrentDecoration, " to platoon ", platoon);
    // Each member goes through AwardStep separately, so one who already has the decoration is
    // skipped without stopping the award for the others.
    VokScriptMgr::ForEachMemberOfPlatoon(unit, &AwardStep);
    return true;
}

}  // namespace

// Maps a response ID to its handler, or to null for an ID that is not listed here. The lambdas
// capture nothing, which lets them convert to plain function pointers while fixing the extra
// arguments: 122 becomes ObjectiveForCompany with kComplete. Each handler pops its own arguments
// and returns true whether or not it sent anything.
VokScriptResponseFn FindObjectiveResponse(std::int32_t id) {
    switch (id) {
    case 54: return [](VokScriptMgr& s) { return Objective(s, Change::kAdd); };
    case 55: return [](VokScriptMgr& s) { return Objective(s, Change::kRemove); };
    case 56: return [](VokScriptMgr& s) { return Objective(s, Change::kComplete); };
    case 57: return [](VokScriptMgr& s) { return Objective(s, Change::kFail); };
    case 120: return [](VokScriptMgr& s) { return ObjectiveForCompany(s, Change::kAdd); };
    case 121: return [](VokScriptMgr& s) { return ObjectiveForCompany(s, Change::kRemove); };
    case 122: return [](VokScriptMgr& s) { return ObjectiveForCompany(s, Change::kComplete); };
    case 123: return [](VokScriptMgr& s) { return ObjectiveForCompany(s, Change::kFail); };
    case 253: return &ObjectiveColorSet;
    case 254: return [](VokScriptMgr& s) { return ObjectiveTargetObject(s, "Actor", "ObjectiveSetTargetActor"); };
    case 268: return [](VokScriptMgr& s) { return ObjectiveTargetObject(s, "Vehicle", "ObjectiveSetTargetVehicle"); };
    case 269: return &ObjectiveTargetZone;
    case 270: return &ObjectiveClearTarget;
    case 45: return [](VokScriptMgr& s) { return CompanyScore(s, 0, "CompanyScoreSet"); };
    case 46: return [](VokScriptMgr& s) { return CompanyScore(s, 1, "CompanyScoreIncrement"); };
    case 47: return [](VokScriptMgr& s) { return CompanyScore(s, -1, "CompanyScoreDecrement"); };
    case 58: return &AwardDecoration;
    case 100: return &AwardDecorationPlatoon;
    default: return nullptr;
    }
}
