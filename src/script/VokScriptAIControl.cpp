// The responses that change how the computer's soldiers think without ordering them: AI off and
// on for a fire team or platoon, accuracy, preferred and avoided threats, captives, hostages and
// soldiers waiting for an escort, the torched head, single-threat mode and a finished AI laze.
#include "behaviors/CaptiveBehaviors.h"
#include "behaviors/TeamStateChange.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptAI.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptSend.h"
#include "sim/IVokSimulationMgr.h"

namespace {

using namespace vok_script;

// Metres from the location's centre within which a laze point counts as the one completed.
constexpr float kLazeRadius = 10.0f;

// The member loops hand each member's id and nothing else: what a response gives every
// member waits here.
float gAccuracyModifier = 1.0f;
// True makes the threat preferred, false makes it avoided. PrioritizeThreat writes it before its
// member loop starts, and SetThreatPriority reads it for each member.
bool gThreatPriorityPreferred = true;
// Tells which of the two ids below counts. PrioritizeThreat writes just one of them, so the other
// may still hold the value of an earlier response.
bool gThreatPriorityIsUnit = true;
std::int32_t gThreatPriorityUnit = -1;
std::int32_t gThreatPriorityObject = -1;

// Has the plain function form that the member loops take, which is why the modifier arrives
// through gAccuracyModifier. A member without a human AI is passed over.
void SetAccuracyModifier(std::uint32_t objectID) {
    if (HumanAI* ai = HumanAIOf(objectID)) ai->GetAimState().SetAccuracyModifier(gAccuracyModifier);
}

// The two flags select one of four setters: preferred or avoided, each for a unit or for a single
// object. PrioritizeThreat must have set the flags and the matching id beforehand.
void SetThreatPriority(std::uint32_t objectID) {
    HumanAI* ai = HumanAIOf(objectID);
    if (!ai) return;
    HumanAIAwareness& awareness = ai->GetAwareness();
    if (gThreatPriorityPreferred) {
        if (gThreatPriorityIsUnit) awareness.SetPreferredUnit(gThreatPriorityUnit);
        else awareness.SetPreferredObject(gThreatPriorityObject);
    } else if (gThreatPriorityIsUnit) {
        awareness.SetAvoidedUnit(gThreatPriorityUnit);
    } else {
        awareness.SetAvoidedObject(gThreatPriorityObject);
    }
}

// Needs no waiting value, so unlike the two functions above it can run without any of the globals
// being set first.
void ResetThreatPriorities(std::uint32_t objectID) {
    if (HumanAI* ai = HumanAIOf(objectID)) ai->GetAwareness().ClearThreatPriorities();
}

// The member function for the actor, or for every member of the organisation.
void ForEach(Kind kind, std::uint32_t id, VokScriptMgr::MemberFunction function) {
    // For an actor the id is already a game object id, so the function is called on it directly.
    // For the other kinds it is a unit id, which the manager expands into its members' object ids.
    switch (kind) {
    case Kind::kCompany: VokScriptMgr::ForEachMemberOfCompany(id, function); break;
    case Kind::kPlatoon: VokScriptMgr::ForEachMemberOfPlatoon(id, function); break;
    case Kind::kTeam: VokScriptMgr::ForEachMemberOfTeam(id, function); break;
    default: function(id); break;
    }
}

// Actors are looked up among the objects, while companies, platoons and teams share the unit
// lookup. The id that comes back therefore means different things by kind and must go to ForEach
// with the same kind. Callers use it only after a true result.
bool Lookup(const VokScriptMgr& s, Kind kind, std::int32_t scriptID, std::uint32_t& id) {
    return kind == Kind::kActor ? s.LookupObject(scriptID, id) : s.LookupUnit(scriptID, id);
}

// ---- AI off and on

bool TeamAI(VokScriptMgr& s, bool on) {
    // The argument is popped before anything can fail, so an unknown team still leaves the
    // script's stack as the next response expects it.
    const std::int32_t team = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(team, unit)) {
        KQChannelLine(0, on ? "Scripting response TeamAIOn could not find team " : "Scripting response TeamAIOff could not find team ",
                      team);
        return true;
    }
    // Null when there is no AI manager, or when the manager has no AI for that company, platoon
    // and team.
    FireTeamAI* ai = FireTeamAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    // The assertion reports the missing AI; this return keeps the null pointer from being used if
    // execution goes on after it.
    if (!ai) return true;
    TeamStateChange change;
    // The value runs opposite to the flag: 0 switches the AI on and 1 switches it off.
    change.SetChange(TeamStateChange::kKind_AI, on ? 0 : 1, 0);
    bool done = false;
    Behavior* pushed = nullptr;
    // The state change is used as a plain function object here: it is executed at once from the
    // stack, and what it reports through done and pushed is not needed afterwards.
    change.ExecuteFireTeam(ai, done, pushed);
    KQChannelLine(0, on ? "Script Trace: Toggled ON team AI for " : "Script Trace: Toggled OFF team AI for ", ai->GetName());
    return true;
}

// Follows the same steps as TeamAI, but reaches the AI by company and platoon alone and switches
// it directly, without a state change object.
bool PlatoonAIEnabled(VokScriptMgr& s, bool on) {
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(platoon, unit)) {
        KQChannelLine(0, on ? "Scripting response PlatoonAIOn could not find platoon "
                            : "Scripting response PlatoonAIOff could not find platoon ",
                      platoon);
        return true;
    }
    PlatoonAI* ai = PlatoonAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    if (!ai) return true;
    if (on) ai->EnableAI();
    else ai->DisableAI();
    KQChannelLine(0, on ? "Script Trace: AI enabled for platoon " : "Script Trace: AI disabled for platoon ", platoon);
    return true;
}

// ---- accuracy and threats

bool Accuracy(VokScriptMgr& s, Kind kind, const char* missing) {
    // The modifier comes off the stack before the target, so these two pops must keep their order.
    // The global is written even if the target turns out to be unknown; the next accuracy response
    // overwrites it before its own loop runs.
    gAccuracyModifier = s.PopFloat();
    const std::int32_t target = s.PopInt();
    std::uint32_t id = 0;
    if (!Lookup(s, kind, target, id)) {
        KQChannelLine(0, missing, target);
        return true;
    }
    ForEach(kind, id, &SetAccuracyModifier);
    return true;
}

// What sets the twelve threat responses apart: the name used in error lines, who receives the
// priority, and what it is about. ThreatResponse fills it by position, so the field order matters.
struct ThreatForm {
    const char* response;
    Kind target;
    Kind threat;
};

// Returns true so that a caller can report and leave in one statement, with the same result as a
// response that succeeded.
bool NotFound(Kind kind, std::int32_t scriptID, const char* response) {
    KQChannelLine(0, "Scripting Error: ", WordOf(kind), scriptID, " not found for response ", response, ".");
    return true;
}

// Traced for response 184, platoon against actor, with mode 0: the target is found as a unit and
// the threat as an object, the threat's id goes to gThreatPriorityObject, and each platoon member
// with a human AI gets SetPreferredObject with that id. Both lookups come before the globals are
// touched, so a failed one leaves them as they were.
bool PrioritizeThreat(VokScriptMgr& s, const ThreatForm& form) {
    // Mode, threat and target come off the stack in this order, and all three are popped before
    // the first lookup can return early.
    const std::int32_t mode = s.PopInt();
    const std::int32_t threat = s.PopInt();
    const std::int32_t target = s.PopInt();
    std::uint32_t targetID = 0;
    if (!Lookup(s, form.target, target, targetID)) return NotFound(form.target, target, form.response);
    std::uint32_t threatID = 0;
    if (!Lookup(s, form.threat, threat, threatID)) return NotFound(form.threat, threat, form.response);
    gThreatPriorityIsUnit = form.threat != Kind::kActor;
    (gThreatPriorityIsUnit ? gThreatPriorityUnit : gThreatPriorityObject) = static_cast<std::int32_t>(threatID);
    // Only mode 0 means preferred; every other value, negative ones included, means avoided.
    gThreatPriorityPreferred = mode == 0;
    // The globals must be complete by this point, because the member function receives nothing but
    // an object id.
    ForEach(form.target, targetID, &SetThreatPriority);
    return true;
}

// Takes a target alone, with no threat or mode, and clears the priorities of each member whatever
// kind of threat had been set.
bool ResetThreats(VokScriptMgr& s, Kind kind, const char* response) {
    const std::int32_t target = s.PopInt();
    std::uint32_t id = 0;
    if (!Lookup(s, kind, target, id)) return NotFound(kind, target, response);
    ForEach(kind, id, &ResetThreatPriorities);
    return true;
}

// ---- captives, hostages and escorts

// The fire team's AI of a team script id, or null after the response's line or assertion.
FireTeamAI* TeamOf(VokScriptMgr& s, const char* response) {
    // Pops the team's script id, so a caller must not pop it again. Null means the problem has
    // been reported already and the caller just returns.
    const std::int32_t team = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(team, unit)) {
        KQChannelLine(0, "Scripting response ", response, " could not find team ", team);
        return nullptr;
    }
    FireTeamAI* ai = FireTeamAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    return ai;
}

// Calls visit for each member's AI that is available (in action, not terrified).
template <typename Visit>
void ForEachAvailable(FireTeamAI& team, Visit&& visit) {
    // Members without a human AI, or not accepting orders at this moment, are skipped and not
    // remembered. A response using this loop does not reach them later when they become available.
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        HumanAI* ai = HumanAI::Of(team.GetHumanAI(i));
        if (ai && ai->AcceptingOrders()) visit(*ai);
    }
}

// On: a behaviour of that kind heads each available member's script (one already there stays);
// off: one that heads it is taken off.
template <typename HeldBehavior>
bool HeldTeam(VokScriptMgr& s, bool on, const char* response, const char* trace) {
    // The behaviour type is a template parameter, so captives and hostages share these steps and
    // differ only in the class allocated and the type compared.
    FireTeamAI* team = TeamOf(s, response);
    if (!team) return true;
    const std::int32_t type = HeldBehavior::kType;
    ForEachAvailable(*team, [&](HumanAI& ai) {
        if (!on) {
            // Only the front behaviour is examined. A held behaviour lying beneath another one
            // stays, and so does one of the other type: switching hostages off does not release
            // captives.
            if (ai.IsTopBehavior(type)) ai.PopFront();
            return;
        }
        // Repeating the response leaves the running behaviour alone instead of restarting it.
        if (ai.IsTopBehavior(type)) return;
        HeldBehavior* behavior = HeldBehavior::Allocate();
        // Allocation comes before Clear so that a member for whom none is available keeps its
        // present script rather than ending up with an empty one.
        if (!behavior) return;
        // Must precede PushFront, or the new behaviour would be cleared along with the old ones.
        // What is dropped here is not saved, so switching off later does not bring it back.
        ai.Clear();
        ai.PushFront(behavior);
    });
    // The captive responses pass null and write no trace line; the hostage ones pass the words
    // that end the sentence.
    if (trace) KQChannelLine(0, "Script Trace: Made all members of ", team->GetName(), trace);
    return true;
}

bool WaitForEscort(VokScriptMgr& s, bool on) {
    FireTeamAI* team = TeamOf(s, on ? "WaitForKorrinEscortTeamOn" : "WaitForKorrinEscortTeamOff");
    if (!team) return true;
    ForEachAvailable(*team, [&](HumanAI& ai) {
        // Off clears the mark for each available member, while on leaves out those who have
        // already joined the escorting team, so a repeated on does not set them waiting again.
        if (!on) ai.SetWaitingForEscort(false);
        else if (!ai.HasJoinedKorrinTeam()) ai.SetWaitingForEscort(true);
    });
    KQChannelLine(0, "Script Trace: Made all members of ", team->GetName(),
                  on ? " wait for an escort" : " quit waiting for an escort");
    return true;
}

// ---- state messages

bool Torch(VokScriptMgr& s, bool on) {
    // The lookup pops the actor's script id and turns it into the game object id, which is what
    // both the trace line and the message carry.
    std::uint32_t object = 0;
    if (!s.LookupObject(s.PopInt(), object)) {
        KQChannelLine(0, on ? "Scripting response TorchActorOn was called for an unknown actor"
                            : "Scripting response TorchActorOff was called for an unknown actor");
        return true;
    }
    KQChannelLine(0, on ? "Script Trace: Torching actor " : "Script Trace: Not torching actor ", object);
    // The payload order is part of the message: the object id first, then the flag. One message
    // serves both on and off.
    SendToAll(kMsgID_TorchActorHead, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(object));
        msg->AddPayload(on);
    });
    return true;
}

bool SingleThreatModeOn(VokScriptMgr& s) {
    std::uint32_t object = 0;
    if (!s.LookupObject(s.PopInt(), object)) {
        KQChannelLine(0, "Scripting response SingleThreatModeOn was called for an unknown actor");
        return true;
    }
    KQChannelLine(0, "Script Trace: SingleTreatModeOn tracking ", object);
    // Here the flag leads and the id follows, the reverse of the torch message. The off form sends
    // the flag alone, so a receiver can tell from it whether an id comes next.
    SendToAll(kMsgID_TrackThreat, [&](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->AddPayload(static_cast<unsigned int>(object));
    });
    return true;
}

// Pops nothing, since the script passes no argument to this response; a pop here would take a
// value that belongs to something else.
bool SingleThreatModeOff(VokScriptMgr&) {
    KQChannelLine(0, "Script Trace: SingleTreatModeOff");
    SendToAll(kMsgID_TrackThreat, [](KQGameMessage* msg) { msg->AddPayload(false); });
    return true;
}

// Only the centre of the location matters, not its extent. With a sphere of radius 50, a laze
// point 12 metres from the centre is inside the sphere but beyond the 10 metres searched.
bool AILazeCompleted(VokScriptMgr& s) {
    const std::int32_t location = s.PopInt();
    ScriptLocation where;
    if (!s.GetLocation(location, where)) {
        KQChannelLine(0, "Script Error: Location ", location, " not found for response AILazeCompleted.");
        return true;
    }
    // Without a simulation manager there is nothing to delete from, and the step is skipped.
    if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->DeleteLazePointNear(where.GetCenter(), kLazeRadius);
    KQChannelLine(0, "Script Trace: AI Commanded Laze has completed. Laze Point has been removed.");
    return true;
}

// Ids follow from target and threat: 179 + 3 * target + threat, counting targets from company as 0
// and threats from platoon as 0. Team against actor is 179 + 6 + 2 = 187, which uses name 8,
// PrioritizeThreatTeamVsActor.
VokScriptResponseFn ThreatResponse(std::int32_t id) {
    // 179-190: company, platoon, team, actor targets, each against platoon, team, actor threats.
    static constexpr const char* kNames[12] = {
        "PrioritizeThreatCompanyVsPlatoon", "PrioritizeThreatCompanyVsTeam", "PrioritizeThreatCompanyVsActor",
        "PrioritizeThreatPlatoonVsPlatoon", "PrioritizeThreatPlatoonVsTeam", "PrioritizeThreatPlatoonVsActor",
        "PrioritizeThreatTeamVsPlatoon",    "PrioritizeThreatTeamVsTeam",    "PrioritizeThreatTeamVsActor",
        "PrioritizeThreatActorVsPlatoon",   "PrioritizeThreatActorVsTeam",   "PrioritizeThreatActorVsActor"};
    switch (id) {
// Each case needs a lambda of its own because the result is a plain function pointer, to which
// only a lambda without captures converts. The number and kinds are therefore written into it by
// the macro instead of being computed from id.
#define VOK_THREAT(n, target, threat)                                                              \
    case 179 + n:                                                                                  \
        return [](VokScriptMgr& s) { return PrioritizeThreat(s, {kNames[n], Kind::target, Kind::threat}); };
        VOK_THREAT(0, kCompany, kPlatoon) VOK_THREAT(1, kCompany, kTeam) VOK_THREAT(2, kCompany, kActor)
        VOK_THREAT(3, kPlatoon, kPlatoon) VOK_THREAT(4, kPlatoon, kTeam) VOK_THREAT(5, kPlatoon, kActor)
        VOK_THREAT(6, kTeam, kPlatoon) VOK_THREAT(7, kTeam, kTeam) VOK_THREAT(8, kTeam, kActor)
        VOK_THREAT(9, kActor, kPlatoon) VOK_THREAT(10, kActor, kTeam) VOK_THREAT(11, kActor, kActor)
#undef VOK_THREAT
    case 191: return [](VokScriptMgr& s) { return ResetThreats(s, Kind::kCompany, "PrioritizeThreatCompanyReset"); };
    case 192: return [](VokScriptMgr& s) { return ResetThreats(s, Kind::kPlatoon, "PrioritizeThreatPlatoonReset"); };
    case 193: return [](VokScriptMgr& s) { return ResetThreats(s, Kind::kTeam, "PrioritizeThreatTeamReset"); };
    case 194: return [](VokScriptMgr& s) { return ResetThreats(s, Kind::kActor, "PrioritizeThreatActorReset"); };
    // Null tells FindAIControlResponse that the id is not a threat response and that its own table
    // should be tried.
    default: return nullptr;
    }
}

}  // namespace

// Finds the function for a response id without running it, and gives null for an id that neither
// table holds. The threat ids, 179 to 194, do not overlap the cases below, so trying them first
// hides none of these.
VokScriptResponseFn FindAIControlResponse(std::int32_t id) {
    if (const VokScriptResponseFn threat = ThreatResponse(id)) return threat;
    switch (id) {
    // On and off forms share one function; the lambda fixes the flag, because a response function
    // receives nothing but the script manager.
    case 60: return [](VokScriptMgr& s) { return TeamAI(s, true); };
    case 61: return [](VokScriptMgr& s) { return TeamAI(s, false); };
    case 115: return [](VokScriptMgr& s) { return PlatoonAIEnabled(s, true); };
    case 116: return [](VokScriptMgr& s) { return PlatoonAIEnabled(s, false); };
    // The text passed along is the error line's beginning, to which Accuracy adds the script id,
    // so it has to end in a space.
    case 62: return [](VokScriptMgr& s) { return Accuracy(s, Kind::kActor, "Scripting response AccuracyModifierActor could not find actor "); };
    case 63: return [](VokScriptMgr& s) { return Accuracy(s, Kind::kTeam, "Scripting response AccuracyModifierTeam could not find team "); };
    case 64: return [](VokScriptMgr& s) { return Accuracy(s, Kind::kPlatoon, "Scripting response AccuracyModifierPlatoon could not find platoon "); };
    case 65: return [](VokScriptMgr& s) { return Accuracy(s, Kind::kCompany, "Scripting response AccuracyModifierCompany could not find company "); };
    case 85: return [](VokScriptMgr& s) { return HeldTeam<CaptiveBehavior>(s, true, "CaptiveTeamOn", nullptr); };
    case 86: return [](VokScriptMgr& s) { return HeldTeam<CaptiveBehavior>(s, false, "CaptiveTeamOff", nullptr); };
    case 89: return [](VokScriptMgr& s) { return HeldTeam<HostageBehavior>(s, true, "HostageTeamOn", " hostages"); };
    case 90: return [](VokScriptMgr& s) { return HeldTeam<HostageBehavior>(s, false, "HostageTeamOff", " non-hostages"); };
    case 230: return [](VokScriptMgr& s) { return WaitForEscort(s, true); };
    case 231: return [](VokScriptMgr& s) { return WaitForEscort(s, false); };
    case 148: return [](VokScriptMgr& s) { return Torch(s, true); };
    case 149: return [](VokScriptMgr& s) { return Torch(s, false); };
    // These three need no fixed extra argument and already have the required signature, so their
    // addresses are returned directly.
    case 152: return &SingleThreatModeOn;
    case 153: return &SingleThreatModeOff;
    case 229: return &AILazeCompleted;
    default: return nullptr;
    }
}
