/*
 * Keeps a fire team in formation on one moving object, either walking a soldier's trail or holding
 * places round a vehicle. On each run the behaviour resolves its stored object id, ends with the
 * members sent to cover if the target is gone or out of the fight, and otherwise hands over to a
 * shared helper that gives out formation orders. Those orders are given once and again only when a
 * member has run out of script, so a run usually changes nothing. The id is the link between runs,
 * and the name is needed only while no id is held.
 */
#include "behaviors/TeamFollowBehaviors.h"

#include "behaviors/TeamFightQueries.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"

using namespace team_fight;

namespace {

// The object of the id, or null when it is gone (or was never found).
VokSimController* Lookup(std::int32_t id) {
    // The sign test must come before the cast: -1 turned into an unsigned id would be a huge
    // number, not "none".
    return id < 0 ? nullptr : sim_lookup::GetVokSimController(static_cast<std::uint32_t>(id));
}

std::int32_t IDOf(const VokSimController* object) {
    return object ? static_cast<std::int32_t>(object->GetGameObjectID()) : -1;
}

// No member told yet, or an available member whose script ran empty: every available member
// gets a fresh formation behaviour on the target, his member index as his slot.
void TellMembers(FireTeamAI& team, bool& told, std::int32_t targetID, bool followTrail, float distance) {
    // Before the first telling the idle search is skipped and orders go out at once.
    if (told) {
        bool idle = false;
        for (std::uint32_t i = 0; i < team.GetNumMembers() && !idle; ++i) {
            IHumanAI* member = team.GetHumanAI(i);
            // An available member with nothing left to do is enough to tell the whole team again,
            // which keeps all members on the same target. Members who are not available are passed
            // over, or an empty script of theirs would cause new orders on every run.
            idle = IsAvailable(member) && member->GetAI().IsScriptEmpty();
        }
        if (!idle) return;
    }
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member)) continue;
        member->GetAI().Clear();
        MoveInFormationBehavior* formation = MoveInFormationBehavior::Allocate();
        // A member who gets no behaviour from the pool has already had his script cleared, so the
        // idle test above can find him on the next run and the orders are tried again.
        if (!formation) continue;
        formation->SetLeaderID(targetID);
        // The same distance is used in two ways: as extra tolerance behind the place when walking
        // a trail, as spacing when escorting.
        if (followTrail) {
            formation->SetFollowLeaderRoute(true);
            formation->SetExtraTolerance(distance);
        } else {
            formation->SetSpacing(distance);
        }
        // Slots follow the member index and are not closed up: with members 0 and 2 available and
        // 1 not, the slots given are 0 and 2.
        member->SetFormationSlot(i);
        member->GetAI().PushFront(formation);
    }
    told = true;
}

// Each available member runs for cover from his threat point (the contact nearest him,
// vehicles included; else the team's pending investigation; else his own place), then covers
// it; his progress point is where he stands.
void SendMembersToCover(FireTeamAI& team) {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member)) continue;
        member->GetAI().Clear();
        const KQVector3 here = LocationOf(member);
        // Starting from his own place guarantees a threat point even when the team has neither
        // contacts nor a pending investigation.
        KQVector3 threat = here;
        const FireTeamEnemy* nearest = HasContacts(team) ? NearestContact(team, here, true) : nullptr;
        if (nearest) {
            threat = nearest->mLocation;
        } else if (KQVector3 spot; team.GetPendingInvestigation(spot)) {
            threat = spot;
        }
        // The later order is pushed first: the run for cover goes on after it and so comes before
        // the covering.
        PushCoverArea(member, threat);
        PushRunForCover(member, threat, AIParam(AIParams::aipLongCoverSearch));
        member->SetProgressPoint(here);
    }
}

// The stream form both hold: the name (KQString binary form), the distance (float) and
// members told (byte); the target's id is found again after a read.
void WriteTargetFields(std::ostream& out, const KQString& name, float distance, bool told) {
    // This order is the stream layout; the reader below has to take the fields in the same
    // sequence.
    KQString::WriteBinary(out, name);
    VokPut<float>(out, distance);
    VokPut<std::uint8_t>(out, told ? 1 : 0);
}

bool ReadTargetFields(VokStreamReader& in, KQString& name, float& distance, std::int32_t& targetID, bool& told) {
    const KQString readName = in.Text();
    const float readDistance = in.Get<float>();
    const bool readTold = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    name = readName;
    distance = readDistance;
    // An object id held before the read is dropped, so the next run searches by name. The told
    // flag is kept, so members whose scripts still hold orders are not told again just because of
    // the read.
    targetID = -1;
    told = readTold;
    return true;
}

}  // namespace

// --- TeamFollowBehavior

void TeamFollowBehavior::Reset() {
    mName = KQString();
    mDistance = 1.0f;
    mTargetID = -1;
    mMembersTold = false;
    Behavior::Reset();
}

VokSimController* TeamFollowBehavior::FindTarget() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim) return nullptr;
    // A given name is final: if no controller has it the result is null, and the player's soldier
    // is not used instead.
    if (mName.Length() > 0) return sim->FindControllerByName(mName.CStr());
    const IVokStateMgr* states = IVokStateMgr::Get();
    // 255 stands for no active player, both when the state manager is absent and when it is the
    // answer that comes back.
    const std::uint8_t primary = states ? states->GetFirstActivePlayerNdx() : 255;
    return primary != 255 ? sim->GetPlayerHuman(primary) : nullptr;
}

void TeamFollowBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    const char* prefix = team->GetName().CStr();
    // The search happens only while no id is held. Once found, a target that later disappears
    // makes the lookup fail and ends the step, even if another object now carries the same name.
    if (mTargetID < 0) mTargetID = IDOf(FindTarget());
    const VokSimController* target = Lookup(mTargetID);
    if (!target) {
        KQASSERT_TEXT(false, "mTarget");
        Line(GetOwnerID(), prefix, " follow target not found: ", mName.CStr());
        completed = true;
        SendMembersToCover(*team);
        return;
    }
    // Tested on every run, so a target that dies during the walk ends the step just as one that
    // was dead when found.
    if (target->IsDead()) {
        Line(GetOwnerID(), prefix, " follow target dead, ending follow behavior.");
        completed = true;
        SendMembersToCover(*team);
        return;
    }
    // Reached only with a living target; the id is passed on, not the pointer, because the
    // members' behaviours outlast this run.
    TellMembers(*team, mMembersTold, mTargetID, true, mDistance);
}

void TeamFollowBehavior::WriteFields(std::ostream& out) const { WriteTargetFields(out, mName, mDistance, mMembersTold); }

bool TeamFollowBehavior::ReadFields(VokStreamReader& in) {
    return ReadTargetFields(in, mName, mDistance, mTargetID, mMembersTold);
}

// --- EscortVehicleBehavior

void EscortVehicleBehavior::Reset() {
    mName = KQString();
    mDistance = 1.0f;
    mTargetID = -1;
    mMembersTold = false;
    Behavior::Reset();
}

void EscortVehicleBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    const char* prefix = team->GetName().CStr();
    // The name search and the vehicle test belong together: an id is stored only for an object
    // that passed the test, so later runs need not ask for the type again.
    if (mTargetID < 0) {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        // An empty name finds nothing here and ends the escort below; there is no fallback to the
        // player as in the follow step.
        const VokSimController* found = sim && mName.Length() > 0 ? sim->FindControllerByName(mName.CStr()) : nullptr;
        // A null result goes past this test on purpose of order: it becomes id -1 and is reported
        // as not found, while an object of the wrong type gets its own message.
        if (found && !found->IsSimVehicle()) {
            Line(GetOwnerID(), prefix, " now see here!", mName.CStr(), " is not a vehicle ");
            completed = true;
            SendMembersToCover(*team);
            return;
        }
        mTargetID = IDOf(found);
    }
    const VokSimController* vehicle = Lookup(mTargetID);
    if (!vehicle) {
        KQASSERT_TEXT(false, "mTarget");
        Line(GetOwnerID(), prefix, " vehicle not found: ", mName.CStr());
        completed = true;
        SendMembersToCover(*team);
        return;
    }
    // A vehicle is judged by being out of action, where the follow step asks whether its soldier
    // is dead.
    if (vehicle->IsOutOfAction()) {
        Line(GetOwnerID(), prefix, " escort vehicle target dead, ending escort vehicle behavior.");
        completed = true;
        SendMembersToCover(*team);
        return;
    }
    TellMembers(*team, mMembersTold, mTargetID, false, mDistance);
}

void EscortVehicleBehavior::WriteFields(std::ostream& out) const { WriteTargetFields(out, mName, mDistance, mMembersTold); }

bool EscortVehicleBehavior::ReadFields(VokStreamReader& in) {
    return ReadTargetFields(in, mName, mDistance, mTargetID, mMembersTold);
}
