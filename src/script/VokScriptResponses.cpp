// The response table and its dispatch, with the responses of the families built so far: the
// script's own state (timers, flags, counters, variables, blocks, calls, stops, auto-end switches)
// and the end of the game. Every other id pops its listed arguments and reports itself unbuilt.
#include "script/VokScriptResponses.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/IVokNetworkMgr.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTable.h"
#include "script/VokScriptSend.h"
#include "script/VokScriptTriggers.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"

namespace {

using F = VokScriptResponseFamily;

// The index of a row is the response's script id, so an unused id keeps an empty row: dropping one
// would shift every later response. The letters give the arguments in the order the script pushes
// them, i for an int, f for a float and b for a bool, and handlers pop them from the last letter
// back. CallIfAndStop, "bi", therefore pops its int id first and its bool second. The family
// decides which finder FamilyResponse asks when Built has no case of its own.
const VokScriptResponseInfo kResponses[kScriptResponseCount] = {
    {"TimerStart", "if", F::kState},  // 0
    {"TimerStop", "i", F::kState},  // 1
    {"FlagSet", "ib", F::kState},  // 2
    {"CounterSet", "ii", F::kState},  // 3
    {"CounterIncrement", "i", F::kState},  // 4
    {"CounterDecrement", "i", F::kState},  // 5
    {"TeamVariableSet", "ii", F::kState},  // 6
    {"PlatoonVariableSet", "ii", F::kState},  // 7
    {"CompanyVariableSet", "ii", F::kState},  // 8
    {"ActorVariableSet", "ii", F::kState},  // 9
    {"VehicleVariableSet", "ii", F::kState},  // 10
    {"StopIfTrue", "b", F::kState},  // 11
    {"StopIfFalse", "b", F::kState},  // 12
    {"BlockRepeatOn", "", F::kState},  // 13
    {"BlockRepeatOff", "", F::kState},  // 14
    {"BlockEnable", "i", F::kState},  // 15
    {"BlockDisable", "i", F::kState},  // 16
    {"DisplayMessage", "i", F::kMessages},  // 17
    {"DisplayMessagePlayer", "ii", F::kMessages},  // 18
    {"DisplayMessageCompany", "ii", F::kMessages},  // 19
    {"MissionComplete", "i", F::kEnd},  // 20
    {"MissionFailed", "i", F::kEnd},  // 21
    {"EndGameForAll", "i", F::kEnd},  // 22
    {"", "", F::kNone},  // 23
    {"EndGameTeamVictory", "iii", F::kEnd},  // 24
    {"", "", F::kNone},  // 25
    {"ExecutePlanTeam", "ii", F::kPlans},  // 26
    {"ExecutePlanVehicle", "ii", F::kPlans},  // 27
    {"", "", F::kNone},  // 28
    {"AbortPlanTeam", "i", F::kPlans},  // 29
    {"AbortPlanVehicle", "i", F::kPlans},  // 30
    {"DisplayMessageBox", "if", F::kMessages},  // 31
    {"DisplayMessageBoxPlayer", "ifi", F::kMessages},  // 32
    {"DisplayMessageBoxCompany", "ifi", F::kMessages},  // 33
    {"", "", F::kAssertOnly},  // 34
    {"InvincibilityOnActor", "i", F::kUnits},  // 35
    {"InvincibilityOffActor", "i", F::kUnits},  // 36
    {"InvisibilityOnActor", "i", F::kUnits},  // 37
    {"InvisibilityOffActor", "i", F::kUnits},  // 38
    {"TeleportObject", "ii", F::kUnits},  // 39
    {"KillActor", "i", F::kUnits},  // 40
    {"ScriptAssert", "bi", F::kMessages},  // 41
    {"SetActorKit", "ii", F::kUnits},  // 42
    {"HideObject", "i", F::kWorld},  // 43
    {"ShowObject", "i", F::kWorld},  // 44
    {"CompanyScoreSet", "ii", F::kObjectives},  // 45
    {"CompanyScoreIncrement", "i", F::kObjectives},  // 46
    {"CompanyScoreDecrement", "i", F::kObjectives},  // 47
    {"", "", F::kNone},  // 48
    {"", "", F::kNone},  // 49
    {"ResetMapObject", "i", F::kWorld},  // 50
    {"", "", F::kNone},  // 51
    {"", "", F::kNone},  // 52
    {"DestroyMapObject", "iif", F::kWorld},  // 53
    {"ObjectiveAdd", "i", F::kObjectives},  // 54
    {"ObjectiveRemove", "i", F::kObjectives},  // 55
    {"ObjectiveComplete", "i", F::kObjectives},  // 56
    {"ObjectiveFailed", "i", F::kObjectives},  // 57
    {"AwardDecoration", "ii", F::kObjectives},  // 58
    {"", "", F::kNone},  // 59
    {"TeamAIOn", "i", F::kAIControl},  // 60
    {"TeamAIOff", "i", F::kAIControl},  // 61
    {"AccuracyModifierActor", "if", F::kAIControl},  // 62
    {"AccuracyModifierTeam", "if", F::kAIControl},  // 63
    {"AccuracyModifierPlatoon", "if", F::kAIControl},  // 64
    {"AccuracyModifierCompany", "if", F::kAIControl},  // 65
    {"InvincibilityOnTeam", "i", F::kUnits},  // 66
    {"InvincibilityOffTeam", "i", F::kUnits},  // 67
    {"InvincibilityOnPlatoon", "i", F::kUnits},  // 68
    {"InvincibilityOffPlatoon", "i", F::kUnits},  // 69
    {"InvincibilityOnCompany", "i", F::kUnits},  // 70
    {"InvincibilityOffCompany", "i", F::kUnits},  // 71
    {"InvisibilityOnTeam", "i", F::kUnits},  // 72
    {"InvisibilityOffTeam", "i", F::kUnits},  // 73
    {"InvisibilityOnPlatoon", "i", F::kUnits},  // 74
    {"InvisibilityOffPlatoon", "i", F::kUnits},  // 75
    {"InvisibilityOnCompany", "i", F::kUnits},  // 76
    {"InvisibilityOffCompany", "i", F::kUnits},  // 77
    {"UnlimitedAmmoOn", "", F::kCameras},  // 78
    {"UnlimitedAmmoOff", "", F::kCameras},  // 79
    {"ReplenishInventory", "i", F::kUnits},  // 80
    {"AutoEndNoPlayersOff", "", F::kState},  // 81
    {"AutoEndGameTimerOff", "", F::kState},  // 82
    {"", "", F::kNone},  // 83
    {"", "", F::kNone},  // 84
    {"CaptiveTeamOn", "i", F::kAIControl},  // 85
    {"CaptiveTeamOff", "i", F::kAIControl},  // 86
    {"", "", F::kNone},  // 87
    {"", "", F::kNone},  // 88
    {"HostageTeamOn", "i", F::kAIControl},  // 89
    {"HostageTeamOff", "i", F::kAIControl},  // 90
    {"FogSet", "iiiff", F::kCameras},  // 91
    {"FogOff", "", F::kCameras},  // 92
    {"AvatarSwitchOn", "", F::kWorld},  // 93
    {"AvatarSwitchOff", "", F::kWorld},  // 94
    {"", "", F::kNoEffect},  // 95
    {"", "", F::kNoEffect},  // 96
    {"", "", F::kAssertOnly},  // 97
    {"SpawnEffect", "i", F::kWorld},  // 98
    {"", "", F::kNone},  // 99
    {"AwardDecorationPlatoon", "ii", F::kObjectives},  // 100
    {"WeatherSet", "i", F::kCameras},  // 101
    {"SpottingDistanceSet", "f", F::kCameras},  // 102
    {"SpawnActor", "iiiiii", F::kSpawning},  // 103
    {"SpawnTeam", "ii", F::kSpawning},  // 104
    {"SpawnPlatoon", "ii", F::kSpawning},  // 105
    {"SpawnCompany", "i", F::kSpawning},  // 106
    {"Call", "i", F::kState},  // 107
    {"CallIfAndStop", "bi", F::kState},  // 108
    {"QueueLoopActorsInCompany", "ii", F::kLoops},  // 109
    {"QueueLoopActorsInPlatoon", "ii", F::kLoops},  // 110
    {"QueueLoopActorsInTeam", "ii", F::kLoops},  // 111
    {"QueueLoopCompanies", "i", F::kLoops},  // 112
    {"QueueLoopPlatoonsInCompany", "ii", F::kLoops},  // 113
    {"QueueLoopTeamsInPlatoon", "ii", F::kLoops},  // 114
    {"PlatoonAIOn", "i", F::kAIControl},  // 115
    {"PlatoonAIOff", "i", F::kAIControl},  // 116
    {"ConsoleCommand", "i", F::kMessages},  // 117
    {"", "", F::kNone},  // 118
    {"ZoneVariableSet", "ii", F::kState},  // 119
    {"ObjectiveAddForCompany", "ii", F::kObjectives},  // 120
    {"ObjectiveRemoveForCompany", "ii", F::kObjectives},  // 121
    {"ObjectiveCompleteForCompany", "ii", F::kObjectives},  // 122
    {"ObjectiveFailedForCompany", "ii", F::kObjectives},  // 123
    {"MarkCompanyWin", "ii", F::kEnd},  // 124
    {"MarkCompanyLose", "ii", F::kEnd},  // 125
    {"MarkCompanyDraw", "ii", F::kEnd},  // 126
    {"DestroyVehicle", "i", F::kWorld},  // 127
    {"HideMapObject", "i", F::kWorld},  // 128
    {"ShowMapObject", "i", F::kWorld},  // 129
    {"EndGameMovieSet", "i", F::kEnd},  // 130
    {"MapActorShow", "i", F::kCameras},  // 131
    {"MapActorShowCompany", "ii", F::kCameras},  // 132
    {"MapActorHide", "i", F::kCameras},  // 133
    {"MapActorHideCompany", "ii", F::kCameras},  // 134
    {"MapZoneShow", "ib", F::kCameras},  // 135
    {"MapZoneShowCompany", "ibi", F::kCameras},  // 136
    {"MapZoneHide", "i", F::kCameras},  // 137
    {"MapZoneHideCompany", "ii", F::kCameras},  // 138
    {"", "", F::kNoEffect},  // 139
    {"srPlatoonOrderCancel", "i", F::kPlans},  // 140
    {"VehicleLoadPlatoon", "ii", F::kPlans},  // 141
    {"VehicleUnload", "i", F::kPlans},  // 142
    {"ScreenOverlay", "", F::kCameras},  // 143
    {"LetterBoxOn", "", F::kCameras},  // 144
    {"LetterBoxOff", "", F::kCameras},  // 145
    {"CameraSwitch", "iif", F::kCameras},  // 146
    {"CameraReturn", "f", F::kCameras},  // 147
    {"TorchActorOn", "i", F::kAIControl},  // 148
    {"TorchActorOff", "i", F::kAIControl},  // 149
    {"TeleportAirVehicle", "iiif", F::kUnits},  // 150
    {"TeleportPlatoonToZone", "ii", F::kUnits},  // 151
    {"SingleThreatModeOn", "i", F::kAIControl},  // 152
    {"SingleThreatModeOff", "", F::kAIControl},  // 153
    {"ExecutePlanPlatoon", "ii", F::kPlans},  // 154
    {"AbortPlanPlatoon", "i", F::kPlans},  // 155
    {"", "", F::kNone},  // 156
    {"", "", F::kNone},  // 157
    {"", "", F::kNone},  // 158
    {"", "", F::kNone},  // 159
    {"", "", F::kNone},  // 160
    {"", "", F::kNone},  // 161
    {"", "", F::kNone},  // 162
    {"", "", F::kNone},  // 163
    {"", "", F::kNone},  // 164
    {"", "", F::kNone},  // 165
    {"SpawnZoneSetAdd", "ii", F::kLoops},  // 166
    {"SpawnZoneSetRemove", "ii", F::kLoops},  // 167
    {"SpawnZoneSetClear", "i", F::kLoops},  // 168
    {"QueueLoopSpawnZonesInSet", "ii", F::kLoops},  // 169
    {"InjureActor", "ii", F::kUnits},  // 170
    {"QueueLoopEffectsInSet", "ii", F::kLoops},  // 171
    {"EffectVariableSet", "ii", F::kState},  // 172
    {"", "", F::kNone},  // 173
    {"PlatoonRespawnBegin", "ii", F::kPlans},  // 174
    {"PlatoonOrderAssault", "iibf", F::kPlans},  // 175
    {"srPlatoonOrderDefend", "ii", F::kPlans},  // 176
    {"ObjectAllowExplosionDamage", "if", F::kWorld},  // 177
    {"ObjectAllowGunshotDamage", "if", F::kWorld},  // 178
    {"PrioritizeThreatCompanyVsPlatoon", "iii", F::kAIControl},  // 179
    {"PrioritizeThreatCompanyVsTeam", "iii", F::kAIControl},  // 180
    {"PrioritizeThreatCompanyVsActor", "iii", F::kAIControl},  // 181
    {"PrioritizeThreatPlatoonVsPlatoon", "iii", F::kAIControl},  // 182
    {"PrioritizeThreatPlatoonVsTeam", "iii", F::kAIControl},  // 183
    {"PrioritizeThreatPlatoonVsActor", "iii", F::kAIControl},  // 184
    {"PrioritizeThreatTeamVsPlatoon", "iii", F::kAIControl},  // 185
    {"PrioritizeThreatTeamVsTeam", "iii", F::kAIControl},  // 186
    {"PrioritizeThreatTeamVsActor", "iii", F::kAIControl},  // 187
    {"PrioritizeThreatActorVsPlatoon", "iii", F::kAIControl},  // 188
    {"PrioritizeThreatActorVsTeam", "iii", F::kAIControl},  // 189
    {"PrioritizeThreatActorVsActor", "iii", F::kAIControl},  // 190
    {"PrioritizeThreatCompanyReset", "i", F::kAIControl},  // 191
    {"PrioritizeThreatPlatoonReset", "i", F::kAIControl},  // 192
    {"PrioritizeThreatTeamReset", "i", F::kAIControl},  // 193
    {"PrioritizeThreatActorReset", "i", F::kAIControl},  // 194
    {"CameraOverrideOn", "", F::kWorld},  // 195
    {"CameraOverrideOff", "", F::kWorld},  // 196
    {"ActivatePhysics", "i", F::kWorld},  // 197
    {"BarrageActivate", "if", F::kCameras},  // 198
    {"BarrageDeactivate", "ib", F::kCameras},  // 199
    {"BarrageWalk", "if", F::kCameras},  // 200
    {"BarrageMove", "ii", F::kCameras},  // 201
    {"KillAllInZone", "i", F::kWorld},  // 202
    {"PlatoonOrderCharge", "ii", F::kPlans},  // 203
    {"PlatoonOrderPatrol", "ii", F::kPlans},  // 204
    {"PlatoonOrderSeek", "ii", F::kPlans},  // 205
    {"PlatoonRespawnSetLimit", "ii", F::kPlans},  // 206
    {"PlatoonRespawnSetMaxActive", "ii", F::kPlans},  // 207
    {"PlatoonRespawnSetTeamSize", "ii", F::kPlans},  // 208
    {"PlatoonRespawnSetPlan", "ii", F::kPlans},  // 209
    {"PlatoonRespawnEnd", "i", F::kPlans},  // 210
    {"PlayerDamageOnlyOn", "i", F::kUnits},  // 211
    {"PlayerDamageOnlyOff", "i", F::kUnits},  // 212
    {"SitePlayerInsertion", "i", F::kSpawning},  // 213
    {"SitePlayerInsertionB", "i", F::kSpawning},  // 214
    {"SitePlayerInsertionSet", "i", F::kSpawning},  // 215
    {"SitePlayerInsertionSetB", "i", F::kSpawning},  // 216
    {"SitePlayerRespawn", "i", F::kSpawning},  // 217
    {"SitePlayerRespawnB", "i", F::kSpawning},  // 218
    {"SitePlayerRespawnSet", "ib", F::kSpawning},  // 219
    {"SitePlayerRespawnSetB", "ib", F::kSpawning},  // 220
    {"", "iii", F::kAssertOnly},  // 221
    {"SpawnCompanyAllegiance", "ii", F::kSpawning},  // 222
    {"GeneratePlatoon", "iiiiiiii", F::kSpawning},  // 223
    {"GeneratePlatoonDefault", "iiii", F::kSpawning},  // 224
    {"DebugOutput", "i", F::kMessages},  // 225
    {"ActorSpeak", "ii", F::kMessages},  // 226
    {"InvincibilityOnVehicle", "i", F::kUnits},  // 227
    {"InvincibilityOffVehicle", "i", F::kUnits},  // 228
    {"AILazeCompleted", "i", F::kAIControl},  // 229
    {"WaitForKorrinEscortTeamOn", "i", F::kAIControl},  // 230
    {"WaitForKorrinEscortTeamOff", "i", F::kAIControl},  // 231
    {"ScreenOverlayB", "", F::kCameras},  // 232
    {"", "", F::kNoEffect},  // 233
    {"ActivateNavMeshSection", "i", F::kCameras},  // 234
    {"DeactivateNavMeshSection", "i", F::kCameras},  // 235
    {"MissionCompleteB", "i", F::kEnd},  // 236
    {"MissionFailedB", "i", F::kEnd},  // 237
    {"EndGameForAllB", "i", F::kEnd},  // 238
    {"EndGameTeamVictoryB", "iii", F::kEnd},  // 239
    {"IncapacitateActor", "i", F::kUnits},  // 240
    {"RespawnVehicle", "iii", F::kVehicleAI},  // 241
    {"srVehicleTargetPlayer", "i", F::kVehicleAI},  // 242
    {"VehicleSetTargetActor", "ii", F::kVehicleAI},  // 243
    {"VehicleSetTargetVehicle", "ii", F::kVehicleAI},  // 244
    {"VehicleSetTargetCompany", "ii", F::kVehicleAI},  // 245
    {"VehicleSetTargetPlatoon", "ii", F::kVehicleAI},  // 246
    {"VehicleSetTargetTeam", "ii", F::kVehicleAI},  // 247
    {"VehicleClearTarget", "i", F::kVehicleAI},  // 248
    {"VehicleClearTargetOrganization", "i", F::kVehicleAI},  // 249
    {"VehicleAllowFreeEngagement", "ib", F::kVehicleAI},  // 250
    {"VehicleSetFreeEngagementRange", "if", F::kVehicleAI},  // 251
    {"VehicleHuntMode", "ib", F::kVehicleAI},  // 252
    {"ObjectiveColorSet", "ii", F::kObjectives},  // 253
    {"ObjectiveSetTargetActor", "ii", F::kObjectives},  // 254
    {"HideObjectFade", "if", F::kWorld},  // 255
    {"ShowObjectFade", "if", F::kWorld},  // 256
    {"PlatoonOrderChargeLocation", "iif", F::kPlans},  // 257
    {"VehicleSetNavigationSet", "ii", F::kVehicleAI},  // 258
    {"VehicleSetReverseMovementAngle", "if", F::kVehicleAI},  // 259
    {"VehicleSetForwardMovementAngle", "if", F::kVehicleAI},  // 260
    {"VehicleSetTurnAnticipationTime", "if", F::kVehicleAI},  // 261
    {"VehicleSetDefaultAutoNavSpeed", "if", F::kVehicleAI},  // 262
    {"VehicleAllowAutoNavReverse", "ib", F::kVehicleAI},  // 263
    {"VehicleSetTargetLocation", "ii", F::kVehicleAI},  // 264
    {"VehicleClearTargetLocation", "i", F::kVehicleAI},  // 265
    {"VehicleSetTargetAimingOffset", "ifff", F::kVehicleAI},  // 266
    {"VehicleEnableItem", "iib", F::kVehicleAI},  // 267
    {"ObjectiveSetTargetVehicle", "ii", F::kObjectives},  // 268
    {"ObjectiveSetTargetZone", "ii", F::kObjectives},  // 269
    {"ObjectiveClearTarget", "i", F::kObjectives},  // 270
};

// FindSoloWinner compares this with the game description's lobby config, and a winner's name is
// looked up only when they are equal.
constexpr std::int32_t kSoloLobby = 3;
// The result of the end responses: 0 for all, 1 complete, 2 failed.
constexpr std::int32_t kResultForAll = 0;
// The same values are the payload of SendLocalResult. There they describe one company's outcome,
// so MarkCompany sends kResultForAll, 0, to a company that is marked as tied.
constexpr std::int32_t kResultComplete = 1;
constexpr std::int32_t kResultFailed = 2;

// Shared by all script managers, since it is one variable rather than a member. CloseEndGate is
// its only writer and only stores false, so once closed it stays closed for the life of the
// process, and MayEnd then refuses MissionEnd and TeamVictory.
bool sEndGateOpen = true;

using vok_script::SendToAll;
using vok_script::SendToSystems;

void SendNoHumanDamage() {
    SendToAll(kMsgID_SetNoHumanDamage, [](KQGameMessage* msg) { msg->AddPayload(true); });
}

// Reaches only the systems in the set, so two calls with different sets can give winners and
// losers different results for the same game.
void SendLocalResult(KQSystemIDSet systems, std::int32_t result) {
    // The cast fixes the payload type as plain int, so the choice of AddPayload overload does not
    // hang on how the platform defines std::int32_t.
    SendToSystems(kMsgID_SetLocalGameResult, systems, [result](KQGameMessage* msg) { msg->AddPayload(static_cast<int>(result)); });
}

}  // namespace

// Gives the systems of the players in a company, on the simulation channel. Without a rules
// manager the set is empty, so messages addressed with it have no receivers, and callers need no
// null check of their own.
KQSystemIDSet ScriptCompanySystems(std::uint32_t company) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules ? rules->GetCompanyPlayerSystems(company, kSystemChannel_Sim) : kSystemIDSet_Empty;
}

// Callers must test the result for null, as Perform does before it reads the family. An id without
// an entry has no argument list either.
const VokScriptResponseInfo* GetScriptResponseInfo(std::int32_t id) { return vok_script::TableEntry(kResponses, id); }

std::int32_t FindScriptResponse(const char* name) { return vok_script::TableID(kResponses, name); }

bool VokScriptMgr::IsEndGateOpen() { return sEndGateOpen; }
void VokScriptMgr::CloseEndGate() { sEndGateOpen = false; }

// A nested struct of static functions, so the handlers can reach the manager's private members
// without being declared in its header one by one. It holds no state; everything goes through the
// manager passed as s. Each handler must pop exactly the arguments its table row lists, on every
// path, and returns true to let the run go on or false to stop it.
struct VokScriptMgr::Responses {
    using Function = VokScriptResponseFn;

    // Runs one response by id. The checks go from the table inward: unknown ids fault, no-effect
    // ids succeed at once, built ids run their handler, and the rest have their arguments dropped
    // so that the script can carry on with a balanced stack.
    static bool Perform(VokScriptMgr& s, std::int32_t id) {
        const VokScriptResponseInfo* info = GetScriptResponseInfo(id);
        // The null test must come first, because the family is read through the pointer. Nothing
        // is popped here: an id without a row has no argument list, so the stack could not be
        // balanced anyway, and the false result stops the run.
        if (!info || info->mFamily == F::kNone) {
            s.Fault("a response the interpreter does not know");
            return false;
        }
        // Rows of this family list no arguments, so there is nothing to pop before reporting
        // success.
        if (info->mFamily == F::kNoEffect) return true;
        if (const Function response = Built(id)) return response(s);
        // Reached only when no handler was found. The values pushed for the response still have to
        // leave the stack, or the next response would take them for its own. Id 221, for example,
        // lists "iii" and has no handler, so three values are dropped before the assert below.
        PopArguments(s, *info);
        if (info->mFamily == F::kAssertOnly) {
            KQASSERT(false);
        } else {
            KQChannelLine(0, "Scripting response ", info->mName, " is not available yet: its arguments are dropped");
        }
        // A missing handler is reported but does not stop the run; the responses after it still
        // execute.
        return true;
    }

    // The response of the id in its family's own file.
    static Function FamilyResponse(std::int32_t id) {
        // Indexes the table without a range check, so the id must already have passed
        // GetScriptResponseInfo. Perform, which calls Built, guarantees that. The state and end
        // families have no finder and fall to the default, since their handlers are cases of
        // Built.
        switch (kResponses[id].mFamily) {
        case F::kMessages: return FindMessageResponse(id);
        case F::kObjectives: return FindObjectiveResponse(id);
        case F::kLoops: return FindLoopResponse(id);
        case F::kSpawning: return FindSpawningResponse(id);
        case F::kWorld: return FindWorldResponse(id);
        case F::kCameras: return FindCameraResponse(id);
        case F::kPlans: return FindPlanResponse(id);
        case F::kAIControl: return FindAIControlResponse(id);
        case F::kVehicleAI: return FindVehicleAIResponse(id);
        case F::kUnits: return FindUnitResponse(id);
        default: return nullptr;
        }
    }

    // Discards the arguments of a response that will not run.
    static void PopArguments(VokScriptMgr& s, const VokScriptResponseInfo& info) {
        // One PopInt per letter whatever its type, which relies on ints, floats and bools each
        // taking one stack entry. "ifff" gives four pops. The values are thrown away, so reading a
        // float as an int does no harm here.
        for (std::size_t n = std::strlen(info.mArgs); n > 0; --n) s.PopInt();
    }

    // Maps an id to its handler, or null if there is none. A case here wins over the family's
    // finder: ids 213 to 220 belong to the spawning family but are answered here, while 103 goes
    // on to FindSpawningResponse. The lambdas must stay without captures, because only those
    // convert to the plain function pointer that is returned.
    static Function Built(std::int32_t id) {
        switch (id) {
        case 0: return &TimerStart;
        case 1: return &TimerStop;
        case 2: return &FlagSet;
        case 3: return &CounterSet;
        case 4: return &CounterIncrement;
        case 5: return &CounterDecrement;
        // Teams, platoons and companies share the one map mUnitIDs; the word passed in is used
        // only in the trace line. A variable id used for a team is therefore the same entry when
        // it is used for a platoon or company.
        case 6: return [](VokScriptMgr& s) { return UnitVariableSet(s, "team"); };
        case 7: return [](VokScriptMgr& s) { return UnitVariableSet(s, "platoon"); };
        case 8: return [](VokScriptMgr& s) { return UnitVariableSet(s, "company"); };
        // Actors and vehicles likewise share mObjectIDs, and the word only changes the trace.
        case 9: return [](VokScriptMgr& s) { return ObjectVariableSet(s, "actor"); };
        case 10: return [](VokScriptMgr& s) { return ObjectVariableSet(s, "vehicle"); };
        // False stops the run, so the popped condition is inverted: a true condition returns false
        // and stops, a false one returns true and goes on. The next case returns the condition as
        // it is for the opposite effect.
        case 11: return [](VokScriptMgr& s) { return !s.PopBool(); };
        case 12: return [](VokScriptMgr& s) { return s.PopBool(); };
        // The assignment's own value, true, is also the result, so the run goes on.
        case 13: return [](VokScriptMgr& s) { return s.mKeepArmed = true; };
        // The assignment yields false, which on its own would stop the run; the negation turns it
        // into true. Removing it would make this response act as a stop as well.
        case 14: return [](VokScriptMgr& s) { return !(s.mKeepArmed = false); };
        // The comma discards what the call gives and returns true, so enabling blocks never stops
        // the current run.
        case 15: return [](VokScriptMgr& s) { return s.EnableBlocks(s.PopInt()), true; };
        case 16: return [](VokScriptMgr& s) { return s.DisableBlocks(s.PopInt()), true; };
        // Ids 20, 21 and 22 pass true as the overlay flag, and 236, 237 and 238 pass false. In all
        // else each pair is the same, so a change to one usually belongs in its partner too.
        case 20: return [](VokScriptMgr& s) { return MissionEnd(s, kResultComplete, true, "Script Trace: Mission complete!"); };
        case 21: return [](VokScriptMgr& s) { return MissionEnd(s, kResultFailed, true, "Script Trace: Mission failed!"); };
        case 22: return [](VokScriptMgr& s) { return MissionEnd(s, kResultForAll, true, "Script Trace: Ending game for all"); };
        case 236: return [](VokScriptMgr& s) { return MissionEnd(s, kResultComplete, false, "Script Trace: Mission complete!"); };
        case 237: return [](VokScriptMgr& s) { return MissionEnd(s, kResultFailed, false, "Script Trace: Mission failed!"); };
        case 238: return [](VokScriptMgr& s) { return MissionEnd(s, kResultForAll, false, "Script Trace: Ending game for all"); };
        case 24: return [](VokScriptMgr& s) { return TeamVictory(s, true); };
        case 239: return [](VokScriptMgr& s) { return TeamVictory(s, false); };
        // A one-way switch as far as responses go: this table has a response to turn the automatic
        // end off but none to turn it on again. The same holds for the game timer below.
        case 81: return [](VokScriptMgr& s) {
            s.mAutoEndOnNoPlayers = false;
            KQChannelLine(0, "Script Trace: Autoend on NoPlayers disabled");
            return true;
        };
        case 82: return [](VokScriptMgr& s) {
            s.mAutoEndOnGameTimer = false;
            KQChannelLine(0, "Script Trace: Autoend on GameTimer disabled");
            return true;
        };
        // Unlike CallIfAndStop, this returns true: the current run continues with its next
        // response, and the called blocks wait in the pending list.
        case 107: return [](VokScriptMgr& s) { return QueueCalls(s, s.PopInt()), true; };
        case 108: return &CallIfAndStop;
        // Zones and effects have a map each, so the same variable id may be used for both without
        // a clash.
        case 119: return [](VokScriptMgr& s) { return IndirectVariableSet(s, s.mZoneIDs, "zone"); };
        case 172: return [](VokScriptMgr& s) { return IndirectVariableSet(s, s.mEffectIDs, "effect"); };
        case 124: return [](VokScriptMgr& s) { return MarkCompany(s, "MarkCompanyWin", "winner", kResultComplete); };
        case 125: return [](VokScriptMgr& s) { return MarkCompany(s, "MarkCompanyLose", "loser", kResultFailed); };
        case 126: return [](VokScriptMgr& s) { return MarkCompany(s, "MarkCompanyDraw", "tied", kResultForAll); };
        case 130: return &EndGameMovieSet;
        // The bool says whether the argument is a zone, which may be named through a variable, or
        // a set of zones, whose id is taken as it stands.
        case 213: return [](VokScriptMgr& s) { return InsertionSite(s, kSite_InsertionZone, true, "SitePlayerInsertion"); };
        case 214: return [](VokScriptMgr& s) { return InsertionSite(s, kSite_InsertionZoneB, true, "SitePlayerInsertionB"); };
        case 215: return [](VokScriptMgr& s) { return InsertionSite(s, kSite_InsertionSet, false, "SitePlayerInsertionSet"); };
        case 216: return [](VokScriptMgr& s) { return InsertionSite(s, kSite_InsertionSetB, false, "SitePlayerInsertionSetB"); };
        case 217: return [](VokScriptMgr& s) { return RespawnSite(s, kSite_RespawnZone); };
        case 218: return [](VokScriptMgr& s) { return RespawnSite(s, kSite_RespawnZoneB); };
        case 219: return [](VokScriptMgr& s) { return RespawnSetSite(s, false); };
        case 220: return [](VokScriptMgr& s) { return RespawnSetSite(s, true); };
        case 223: return [](VokScriptMgr& s) { return GeneratePlatoonResponse(s, false); };
        case 224: return [](VokScriptMgr& s) { return GeneratePlatoonResponse(s, true); };
        default: return FamilyResponse(id);
        }
    }

    // ---- spawning and sites

    static std::int32_t ZoneThroughVariable(VokScriptMgr& s) {
        // The popped value serves both as the key and as the fallback, which relies on Lookup
        // leaving its output alone when the key is absent. If variable 900 is bound to zone 12,
        // popping 900 gives 12; popping 12, with no entry of its own, gives 12 again. Only one
        // level is followed.
        std::int32_t zone = s.PopInt();
        s.mZoneIDs.Lookup(zone, zone);
        return zone;
    }

    static bool InsertionSite(VokScriptMgr& s, Site site, bool zone, const char* name) {
        // The site is stored whether or not PreAction has fired. The check after it only adds a
        // line to the trace, and the run goes on.
        s.SetSite(site, zone ? ZoneThroughVariable(s) : s.PopInt());
        if (s.mPreActionFired) KQChannelLine(0, "Scripting Error: Response ", name, " attempted after PreAction.");
        return true;
    }

    static bool RespawnSite(VokScriptMgr& s, Site site) {
        s.SetSite(site, ZoneThroughVariable(s));
        return true;
    }

    static bool RespawnSetSite(VokScriptMgr& s, bool sideB) {
        // The bool is the last letter of "ib" and so lies on top of the stack. These two
        // statements cannot be swapped, or the set id would be read as the bool.
        s.SetRespawnSafe(sideB, s.PopBool());
        s.SetSite(sideB ? kSite_RespawnSetB : kSite_RespawnSet, s.PopInt());
        return true;
    }

    // Turns a popped string id into text. The text starts out empty and the result of
    // GetScriptString is not looked at, so an id for which nothing is written gives an empty
    // string.
    static KQString PopScriptString(VokScriptMgr& s) {
        KQString text;
        s.GetScriptString(s.PopInt(), text);
        return text;
    }

    // Serves both GeneratePlatoon, with eight arguments, and GeneratePlatoonDefault, with four.
    // The short form keeps the three file names set here, while the long form replaces them all
    // from the script before the four shared numbers are popped.
    static bool GeneratePlatoonResponse(VokScriptMgr& s, bool byDefault) {
        KQString modelSet("test_enemy.cms");
        KQString gameSet("test_enemy.cgs");
        KQString weaponSet("test_enemy.wsf");
        if (!byDefault) {
            // The strings were pushed after the numbers, so they come off first and in reverse:
            // weapon set, an unused value, game set, model set.
            weaponSet = PopScriptString(s);
            // This pop has to stay even though the value is dropped. Without it the game set would
            // be read from the unused entry, and every argument after that would be off by one.
            s.PopInt();  // not used
            gameSet = PopScriptString(s);
            modelSet = PopScriptString(s);
        }
        // Both forms end with the same four pops, which run from humans back to platoon. The call
        // below takes them in the opposite order, so keep the names matched when changing either.
        const std::int32_t humans = s.PopInt();
        const std::int32_t teams = s.PopInt();
        const std::int32_t company = s.PopInt();
        const std::int32_t platoon = s.PopInt();
        // A failure is only written to the trace. The response still returns true, so later
        // responses must not count on the platoon being there.
        if (s.GeneratePlatoon(platoon, company, teams, humans, modelSet, gameSet, weaponSet)) {
            KQChannelLine(0, byDefault ? "Script Trace: Default platoon spawned from script with "
                                       : "Script Trace: Platoon spawned from script with ",
                          humans, " human(s)");
        } else {
            KQChannelLine(0, "Scripting Error: Response ", byDefault ? "GeneratePlatoonDefault" : "GeneratePlatoon",
                          " failed");
        }
        return true;
    }

    // ---- the script's own state

    static bool TimerStart(VokScriptMgr& s) {
        Timer timer;
        // The duration is the second argument, so it is popped before the id. Filling the timer's
        // fields in declaration order instead would mix the two up.
        timer.duration = s.PopFloat();
        timer.id = s.PopInt();
        s.AddTimer(timer, true);
        return true;
    }

    static bool TimerStop(VokScriptMgr& s) {
        // The trace line after this is written without knowing whether a timer with that id was
        // running.
        s.RemoveTimers(s.PopInt());
        KQChannelLine(0, "Script Trace: Timer removed");
        return true;
    }

    static bool FlagSet(VokScriptMgr& s) {
        const bool value = s.PopBool();
        const std::int32_t id = s.PopInt();
        // The lookup only decides whether to trace. The first set of a flag is announced, later
        // ones change it silently, and Bind stores the value in both cases.
        if (s.mFlags.Find(id) == s.mFlags.End())
            KQChannelLine(0, "Script Trace: Initializing flag ", id, " to ", value ? "true" : "false");
        Bind(s.mFlags, id, value);
        return true;
    }

    static bool CounterSet(VokScriptMgr& s) {
        const std::int32_t value = s.PopInt();
        const std::int32_t id = s.PopInt();
        // As with flags, only the first set of an id is traced; the value is stored either way.
        if (s.mCounters.Find(id) == s.mCounters.End()) KQChannelLine(0, "Script Trace: Initializing counter ", id, " to ", value);
        Bind(s.mCounters, id, value);
        return true;
    }

    // Adds step to a counter, or creates the counter if the script has not set it yet. The name is
    // only for the trace line.
    static bool CounterStep(VokScriptMgr& s, std::int32_t step, const char* name) {
        const std::int32_t id = s.PopInt();
        const auto it = s.mCounters.Find(id);
        if (it != s.mCounters.End()) {
            // The step goes straight into the map's entry through the iterator, so no second
            // lookup or Bind is needed.
            it.GetValue() += step;
            return true;
        }
        KQChannelLine(0, "Script Trace: Initializing counter ", id, " with response ", name, ".");
        // A missing counter counts as zero, so it starts at the step itself: a first
        // CounterIncrement leaves 1 and a first CounterDecrement leaves -1.
        s.mCounters.Insert(id, step);
        return true;
    }
    static bool CounterIncrement(VokScriptMgr& s) { return CounterStep(s, 1, "CounterIncrement"); }
    static bool CounterDecrement(VokScriptMgr& s) { return CounterStep(s, -1, "CounterDecrement"); }

    // A variable is another key of the map with the source's value; a missing source is ignored.
    static bool UnitVariableSet(VokScriptMgr& s, const char* kind) {
        const std::int32_t source = s.PopInt();
        const std::int32_t variable = s.PopInt();
        std::uint32_t unit = 0;
        // Both arguments are already popped by now, so leaving early keeps the stack balanced. The
        // variable keeps whatever it held before.
        if (!s.mUnitIDs.Lookup(source, unit)) return true;
        if (s.mUnitIDs.Find(variable) == s.mUnitIDs.End())
            KQChannelLine(0, "Script Trace: Initializing ", kind, " variable ", variable, " to ", source);
        // The variable gets the unit the source has now, not a link to the source. If 5 maps to
        // unit 40, setting variable 7 from 5 makes 7 map to 40 as well, and binding 5 to something
        // else later leaves 7 at 40.
        Bind(s.mUnitIDs, variable, unit);
        return true;
    }

    // The counterpart of UnitVariableSet for game objects. The trace shows the object found, where
    // the unit version shows the source's script id.
    static bool ObjectVariableSet(VokScriptMgr& s, const char* kind) {
        const std::int32_t source = s.PopInt();
        const std::int32_t variable = s.PopInt();
        std::uint32_t object = 0;
        if (!s.mObjectIDs.Lookup(source, object)) return true;
        if (s.mObjectIDs.Find(variable) == s.mObjectIDs.End())
            KQChannelLine(0, "Script Trace: Initializing ", kind, " variable ", variable, " to game object ", object);
        Bind(s.mObjectIDs, variable, object);
        return true;
    }

    // Zone and effect variables hold a script id; a source that is itself a variable gives its
    // value (one level).
    static bool IndirectVariableSet(VokScriptMgr& s, KQMap<std::int32_t, std::int32_t>& map, const char* kind) {
        const std::int32_t popped = s.PopInt();
        const std::int32_t variable = s.PopInt();
        // A source of -1 leaves the variable as it is. The test is made on the popped value,
        // before any lookup, and after both pops so that the stack stays balanced.
        if (popped == -1) return true;
        // Starting from the popped id lets a plain zone or effect id through when the map has no
        // entry for it. With variable 7 bound to 3, a source of 7 stores 3, and a source of 3 with
        // no entry also stores 3. Storing the result rather than the variable's id keeps later
        // lookups to one level.
        std::int32_t source = popped;
        map.Lookup(popped, source);
        if (map.Find(variable) == map.End())
            KQChannelLine(0, "Script Trace: Initializing ", kind, " variable ", variable, " to ", kind, " ", source);
        Bind(map, variable, source);
        return true;
    }

    // Every TrigCall block of the id, armed or not, is queued after the runs already pending.
    static void QueueCalls(VokScriptMgr& s, std::int32_t id) {
        // The trigger is recognised by address: a block counts as a call block if its entry in
        // mTriggers is this same object.
        TriggerBase* const call = &TrigCall::Get();
        for (KQListIter<Block*> it = s.mBlocks.Begin(); !it.AtEnd(); ++it) {
            Block* block = *it;
            // The id alone is not enough, since a block with another trigger could carry the same
            // one. Blocks marked for deletion are passed over so that no new run is queued for
            // them.
            if (block->id != id || s.mTriggers[block->triggerType] != call || block->mDeletionPending) continue;
            // The count and the list entry belong together, one for each queued run. A block
            // called twice before it runs is in the list twice and has its count raised by two.
            // Nothing runs inside this loop, so the block list is not changed by script code while
            // it is being walked.
            ++block->pendingCount;
            s.mPendingBlocks.AddTail(block);
        }
    }

    // With a true condition the matching blocks are queued and the current run stops; with a false
    // one nothing is queued and the run goes on. The stop does not depend on a block being found,
    // so a true condition with an id that matches none still ends the run.
    static bool CallIfAndStop(VokScriptMgr& s) {
        const std::int32_t id = s.PopInt();
        if (!s.PopBool()) return true;
        QueueCalls(s, id);
        return false;
    }

    // ---- the end of the game

    static bool MayEnd(const VokScriptMgr& s) { return sEndGateOpen && !s.mGameEnded; }

    // The common last step of MissionEnd and TeamVictory. The damage message goes out to all
    // systems before the end of the game is begun.
    static void EnterEnd(VokScriptMgr& s, bool overlayFlag) {
        SendNoHumanDamage();
        s.BeginEndOfGame(overlayFlag);
    }

    // Ends the game with one result for everybody. The message box is shown without a system mask
    // here, unlike in TeamVictory, where each side has its own text.
    static bool MissionEnd(VokScriptMgr& s, std::int32_t result, bool overlayFlag, const char* trace) {
        const std::uint32_t text = static_cast<std::uint32_t>(s.PopInt());
        // The text id is popped before this test on purpose: a refused end must still take its
        // argument off the stack. Refusal is no error, so a script that asks for an end twice
        // simply carries on.
        if (!MayEnd(s)) return true;
        KQChannelLine(0, trace);
        s.ShowMessageBox(text);
        EnterEnd(s, overlayFlag);
        s.mGameResult = result;
        s.SayHowItEnded(result, text, result == kResultFailed ? "the mission's script ended it" : "the game ended for all");
        return true;
    }

    // The company index of a company script id, or false with the response's line.
    static bool FindCompany(const VokScriptMgr& s, std::int32_t scriptID, const char* response, std::uint32_t& company,
                            const Company*& record) {
        // The id is looked up in the shared unit map, so a company variable works here just like a
        // company's own id. An id that is missing, a missing rules manager and an index past the
        // last company all leave the record null and end in the same trace line.
        std::uint32_t unit = 0;
        const VokRulesMgr* rules = VokRulesMgr::Get();
        record = nullptr;
        if (s.mUnitIDs.Lookup(scriptID, unit) && rules) {
            // The index is written before it is checked, so callers may use it only when this
            // function returns true.
            company = ScriptCompanyOf(unit);
            if (company < rules->GetNumberOfCompanies()) record = rules->GetCompany(company);
        }
        if (!record) KQChannelLine(0, "Scripting response ", response, " was called for an unknown company");
        return record != nullptr;
    }

    // Ends the game with one company as winner and all other systems as losers. The arguments are
    // pushed as company, winners' text, losers' text, and so are popped the other way round.
    static bool TeamVictory(VokScriptMgr& s, bool overlayFlag) {
        const std::uint32_t losersText = static_cast<std::uint32_t>(s.PopInt());
        const std::uint32_t winnersText = static_cast<std::uint32_t>(s.PopInt());
        const std::int32_t scriptID = s.PopInt();
        if (!MayEnd(s)) return true;
        std::uint32_t company = 0;
        const Company* record = nullptr;
        // Checked before any message is sent, so an unknown company leaves the game running with
        // no side told that it has won or lost.
        if (!FindCompany(s, scriptID, "EndGameTeamVictory", company, record)) return true;
        KQChannelLine(0, "Script Trace: Ending game in victory for company ", record->GetName());
        const KQSystemIDSet winners = ScriptCompanySystems(company);
        const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
        const KQSystemIDSet all = systems ? systems->GetSystemIDSet(kSystemChannel_Sim, 1) : kSystemIDSet_Empty;
        // Every simulation system outside the winning company is a loser, including one that
        // belongs to no company. With systems 1111 and winners 0011 in binary, the losers are
        // 1100. Without a system directory the full set is empty, and so is this one.
        const KQSystemIDSet losers = all & ~winners;
        // ShowMessageBox takes the address of a 64-bit mask, so the sets are first copied into
        // locals that have one.
        const std::uint64_t winnersMask = winners;
        const std::uint64_t losersMask = losers;
        s.ShowMessageBox(winnersText, &winnersMask);
        s.ShowMessageBox(losersText, &losersMask);
        SendLocalResult(winners, kResultComplete);
        SendLocalResult(losers, kResultFailed);
        EnterEnd(s, overlayFlag);
        // Must be set before FindSoloWinner, which reads the company from the manager rather than
        // taking it as an argument.
        s.mWinnerCompany = static_cast<std::int32_t>(company);
        FindSoloWinner(s);
        return true;
    }

    // In a solo multiplayer game, the name of the player of the winning company.
    static void FindSoloWinner(VokScriptMgr& s) {
        bool found = false;
        const IVokStateMgr* state = IVokStateMgr::Get();
        const VokGameInfo* info = state ? state->GetGameDescription() : nullptr;
        const bool multiplayer = state && IVokStateMgr::IsMultiplayerModeValue(state->GetCurrentGameStateMode());
        // Every condition has to hold, and the earlier ones guard the later: the description is
        // dereferenced only after the null test, and the company is cast to unsigned only once it
        // is known not to be -1.
        if (s.mWinnerCompany != -1 && multiplayer && info && info->GetLobbyConfig() == kSoloLobby) {
            const KQSystemIDSet mask = ScriptCompanySystems(static_cast<std::uint32_t>(s.mWinnerCompany));
            const IVokNetworkMgr* network = IVokNetworkMgr::Get();
            // The last index is inclusive, hence the <= in the loop. Without a network manager it
            // is -1, so the loop body never runs and the null pointer is never used.
            const std::int32_t highest = network ? network->GetLastPlayerIndex() : -1;
            for (std::int32_t i = 0; i <= highest && !found; ++i) {
                const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
                // Slots without a player are skipped. The first player whose system is in the
                // winning company's set gives the name, and the found flag then ends the loop.
                if (!player || !KQSystemID::SetIncludesID(mask, player->GetSystemID())) continue;
                s.mWinnerName = player->GetDisplayName();
                found = true;
            }
            if (!found) KQChannelLine(0, "Solo victory granted to player who left the game");
        }
        // Runs for every way of finding nobody, including a game that is not a solo one, so that a
        // name from an earlier call cannot remain.
        if (!found) s.mWinnerName = KQString();
    }

    // Gives one company its result and text without ending the game: it neither asks MayEnd nor
    // calls EnterEnd. A script can thus mark several companies in turn, each with its own outcome.
    static bool MarkCompany(VokScriptMgr& s, const char* response, const char* word, std::int32_t result) {
        const std::uint32_t text = static_cast<std::uint32_t>(s.PopInt());
        const std::int32_t scriptID = s.PopInt();
        std::uint32_t company = 0;
        const Company* record = nullptr;
        if (!FindCompany(s, scriptID, response, company, record)) return true;
        KQChannelLine(0, "Script Trace: Marking ", record->GetName(), " as ", word);
        const KQSystemIDSet systems = ScriptCompanySystems(company);
        const std::uint64_t mask = systems;
        s.ShowMessageBox(text, &mask);
        SendLocalResult(systems, result);
        // Losing and tied companies are done once they have been told. Only a win goes on to
        // change the recorded winner.
        if (result != kResultComplete) return true;
        if (s.mWinnerCompany == -1) {
            s.mWinnerCompany = static_cast<std::int32_t>(company);
            FindSoloWinner(s);
        } else {
            // Two marked winners leave no single winner.
            s.mWinnerCompany = -1;
            s.mWinnerName = KQString();
        }
        return true;
    }

    static bool EndGameMovieSet(VokScriptMgr& s) {
        // The lambda below refers to this local rather than copying it, so the message has to be
        // filled before this function returns. Do not hand that lambda to anything that keeps it
        // for later.
        KQString name;
        s.GetScriptString(s.PopInt(), name);
        SendToAll(kMsgID_SetEndGameMovie, [&](KQGameMessage* msg) { msg->AddPayload(name); });
        return true;
    }
};

// The entry point for running a response. An installed function takes precedence over everything
// in this file, even the check for unknown ids, and so must itself pop its arguments and return
// whether the run goes on.
bool VokScriptMgr::PerformResponse(std::int32_t id) {
    if (const ResponseFunction installed = InstalledResponse(id)) return installed(*this);
    return Responses::Perform(*this, id);
}
