/*
 * Carries out three squad orders for a fire team: run for cover, protect a soldier, suppress a
 * location. Each ExecuteFireTeam is a small state machine that handles one state a run and
 * otherwise returns, so an order unfolds over several runs. The team's behaviour does no moving or
 * firing itself: it puts behaviours at the front of its members' scripts and on later runs looks
 * at those scripts, the clock or the target to decide when to go on. Setters belong between Reset
 * and the first run, and the state is streamed with the other fields so that a loaded order goes
 * on where it stood.
 */
#include "behaviors/OrderBehaviors.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"

using cover_behaviors::FireTeamOf;
using cover_behaviors::Line;
using cover_behaviors::Now;

namespace {

// Must stay equal to the default of mTargetID in the header, since the tests for "no target"
// compare against this value.
constexpr std::uint32_t kNoSoldier = 0xFFFFFFFFu;

// Exists, takes orders and his soldier is driven by the AI.
bool IsAIAvailable(const IHumanAI* member) { return fireteam::IsAvailable(member) && fireteam::IsAIDriven(member); }

// A member without a body or without a human interface counts as not incapacitated, so this test
// alone does not show that he can act; the caller pairs it with IsAIAvailable.
bool IsIncapacitated(const IHumanAI* member) {
    const VokSimController* body = fireteam::Body(member);
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    return human && human->IsIncapacitated();
}

// Each axis is tested by itself: (0, 0, 0.0000005) is near zero, (0, 0, 0.5) is not.
bool IsNearZero(const KQVector3& v) {
    constexpr float kTiny = 0.000001f;
    return std::fabs(v.x) <= kTiny && std::fabs(v.y) <= kTiny && std::fabs(v.z) <= kTiny;
}

// Uses the member without a null test, so call it only after he has passed the availability check.
const char* NameOf(IHumanAI* member) { return member->GetAI().GetName().CStr(); }

}  // namespace

// --- TeamTakeCoverBehavior

TeamTakeCoverBehavior::TeamTakeCoverBehavior() : mSearchRadius(AIParam(AIParams::aipShortCoverSearch)) {}

// The radius is read from the parameter again, so a value loaded by ReadFields does not pass on to
// the next user of this pooled object.
void TeamTakeCoverBehavior::Reset() {
    mCoverState = 0;
    mCheckLeader = false;
    mSearchRadius = AIParam(AIParams::aipShortCoverSearch);
    Behavior::Reset();
}

// Without the leader check the earliest end is the third run: start, send, wait. With it, a calm
// leader also gives three runs (start, check, wait) and an alert one four.
void TeamTakeCoverBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    enum : std::int32_t { kStart = 0, kCheckLeader = 1, kSendToCover = 2, kWait = 3 };
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    switch (mCoverState) {
    case kStart:
        mCoverState = mCheckLeader ? kCheckLeader : kSendToCover;
        return;
    case kCheckLeader: {
        // The platoon leader is member 0 of the platoon's fire team 0. Without this team's
        // member 0, the platoon or its leader, nobody is known to be calm: all take cover.
        mCoverState = kSendToCover;
        const VokSimController* first = fireteam::Body(team->GetHumanAI(0));
        const VokAIMgr* mgr = VokAIMgr::Get();
        PlatoonAI* platoon =
            first && mgr ? mgr->GetPlatoonAI(first->GetTeam(), team->GetPlatoonIndex()) : nullptr;
        KQASSERT_TEXT(platoon, "platoon");
        const FireTeamAI* lead = platoon ? platoon->GetFireTeamAI(0) : nullptr;
        const VokSimController* leader = lead ? fireteam::Body(lead->GetHumanAI(0)) : nullptr;
        // Both must be calm, the leader below alert level 1 and this team not alerted. Going
        // straight to kWait skips the run for cover: if nobody is running on the next run, the
        // team covers from where it stands.
        if (leader && leader->GetAlertLevel() < 1 && !team->IsAlerted()) mCoverState = kWait;
        return;
    }
    case kSendToCover:
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            if (!IsAIAvailable(member)) continue;
            // The watch point serves as the threat unless it is near zero. In that case a member
            // at (10, 0, 0) whose slot's cover direction is (0, 1, 0) gets the threat (10, 20, 0).
            KQVector3 threat = member->GetWatchPoint();
            // No threat known: the team's threat direction for his slot, 20 m out from him.
            if (IsNearZero(threat))
                threat = fireteam::LocationOf(member) + team->GetCoverDirection(member->GetFormationSlot()) * 20.0f;
            // The run goes on at the front of his script: it must start now. Behind what he
            // already holds it would wait for it, and a post (the sector his squad gives him
            // once it stands) never ends by itself, so he would never run. What he held takes
            // up again once he is in cover.
            if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
                run->SetThreatLocation(threat);
                run->SetSearchRadius(mSearchRadius);
                member->GetAI().PushFront(run);
            }
        }
        mCoverState = kWait;
        return;
    case kWait:
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            // The same filter as when sending, asked afresh: a member who has become unavailable
            // since then no longer holds up the team.
            if (!IsAIAvailable(member)) continue;
            const Behavior* head = member->GetAI().TopBehavior();
            // One runner is enough to keep the team waiting. Only the top of the script counts,
            // which is where the run was pushed.
            if (head && head->IsRunningForCover()) return;
        }
        completed = true;
        team->AppendTeamCover();
        return;
    default:
        KQASSERT_TEXT(false, "0");
        // A state outside the enum ends the order instead of leaving it in the script for good.
        completed = true;
        return;
    }
}

// The order here, not that of the member declarations, is the stream's layout; ReadFields must
// take the same fields in the same order and sizes.
void TeamTakeCoverBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mCheckLeader);
    VokPut<float>(out, mSearchRadius);
    VokPut<std::int32_t>(out, mCoverState);
}

// Everything is read into locals and copied only once the stream is known to be good, so a failed
// read leaves the behaviour as it was.
bool TeamTakeCoverBehavior::ReadFields(VokStreamReader& in) {
    const bool check = in.Get<bool>();
    const float radius = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mCheckLeader = check;
    mSearchRadius = radius;
    mCoverState = state;
    return true;
}

// --- TeamProtectFriendlyBehavior

void TeamProtectFriendlyBehavior::Reset() {
    // With no target the order cannot run: SetTargetID must follow before ExecuteFireTeam, which
    // asserts on it.
    mTargetID = kNoSoldier;
    mArrivalDistance = 1.0f;
    mMembersTold = false;
    mProtectState = 0;
    Behavior::Reset();
}

void TeamProtectFriendlyBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    enum : std::int32_t { kClaim = 0, kProtect = 1, kFinish = 2 };
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    // Tested ahead of the target lookup, because a missing or dead target is what often leads
    // here: the checks below would then return on each run and the order would never complete.
    if (mProtectState == kFinish) {
        completed = true;
        SendMembersToCover(*team);
        return;
    }
    KQASSERT_TEXT(mTargetID != kNoSoldier, "mTargetID != kGameObjectID_Invalid");
    const std::int32_t owner = team->GetOwnerID();
    const char* name = team->GetName().CStr();
    // Looked up on every run: the target's AI may go while the team protects him.
    const VokAIMgr* mgr = VokAIMgr::Get();
    IHumanAI* target = mgr ? mgr->GetHumanAIByID(mTargetID) : nullptr;
    if (!target) {
        Line(owner, name, " Protection target not found: ", mTargetID);
        mProtectState = kFinish;
        return;
    }
    // Only his death ends the protection: a soldier lying incapacitated is the one most in need
    // of it (and, his own team out of action, the one the order is most often given for).
    const VokSimController* body = target->GetBody();
    // A target without a body is treated like a dead one.
    if (!body || body->IsDead()) {
        Line(owner, name, " Protect Friendly target dead, ending Protect Friendly behavior.");
        mProtectState = kFinish;
        return;
    }
    switch (mProtectState) {
    case kClaim:
        // The second test lets a team that already holds the claim take it again instead of being
        // turned away by its own escort.
        if (!target->HasEscortOrMedic() || target->GetEscortTeam() == team) {
            target->SetEscortTeam(team);
            mProtectState = kProtect;
        } else {
            Line(owner, name, "This bloke is already being protected! < ID", mTargetID,
                 " >. This is not currently handled!!");
            mProtectState = kFinish;
        }
        return;
    case kProtect: {
        // After the first telling, the orders are given again only when some member has an empty
        // script. One idle member is enough, and then the whole team is told anew, not just he.
        if (mMembersTold) {
            bool idle = false;
            for (std::uint32_t i = 0; i < team->GetNumMembers() && !idle; ++i) {
                IHumanAI* member = team->GetHumanAI(i);
                idle = member && member->GetAI().IsScriptEmpty();
            }
            if (!idle) return;
        }
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            KQASSERT_TEXT(member, "humanAI");
            if (!member) continue;
            // Cleared first, so that the follow is all he has. If the pool has no follow to give,
            // his empty script makes him idle and the next run tries again.
            member->GetAI().Clear();
            MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate();
            if (!follow) continue;
            follow->SetLeaderID(static_cast<std::int32_t>(mTargetID));
            // How near his place he must come: the arrival radius of a path walked round an
            // obstacle (and, behind a vehicle, the extra distance); the follow slack stays as it is.
            follow->SetSpacing(mArrivalDistance);
            // The member's index becomes his slot, so no two members share a place in the
            // formation.
            member->SetFormationSlot(i);
            member->GetAI().PushFront(follow);
        }
        mMembersTold = true;
        return;
    }
    default:
        KQASSERT_TEXT(false, "0");
        mProtectState = kFinish;
        return;
    }
}

// Used when the protection ends, for whatever reason. Each member gets two behaviours, and since
// both are pushed to the front, the one pushed last, the run, is done first.
void TeamProtectFriendlyBehavior::SendMembersToCover(FireTeamAI& team) {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!fireteam::IsAvailable(member)) continue;
        member->GetAI().Clear();
        const KQVector3 here = fireteam::LocationOf(member);
        KQVector3 threat = here;
        // The count is tested first, so a team without contacts goes on to the pending
        // investigation with a null pointer here.
        const FireTeamEnemy* nearest = team.GetNumEnemies() ? team.FindClosestEnemy(here, true) : nullptr;
        if (nearest) threat = nearest->mLocation;
        else if (!team.GetPendingInvestigation(threat)) threat = here;
        // Pushed before the run so that it lies beneath it: he runs, then covers the area towards
        // the same threat. The other order would have him cover before running.
        if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
            cover->SetArea(threat, KQVector3(1.0f, 0.0f, 0.0f), AIParam(AIParams::aipStandardCoverHalfAngle));
            member->GetAI().PushFront(cover);
        }
        if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
            run->SetThreatLocation(threat);
            run->SetSearchRadius(AIParam(AIParams::aipLongCoverSearch));
            member->GetAI().PushFront(run);
        }
        member->SetProgressPoint(here);
    }
    // Only this team's own claim ends: another team's protection of him stays.
    const VokAIMgr* mgr = VokAIMgr::Get();
    IHumanAI* target = mgr && mTargetID != kNoSoldier ? mgr->GetHumanAIByID(mTargetID) : nullptr;
    if (target && target->GetEscortTeam() == &team) target->SetEscortTeam(nullptr);
}

void TeamProtectFriendlyBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mTargetID);
    VokPut<float>(out, mArrivalDistance);
    VokPut<std::uint8_t>(out, mMembersTold);
    VokPut<std::int32_t>(out, mProtectState);
}

// The told mark comes back with the state, so a loaded order does not clear the scripts of members
// who are still busy following.
bool TeamProtectFriendlyBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t target = in.Get<std::uint32_t>();
    const float distance = in.Get<float>();
    const bool told = in.Get<bool>();
    const std::int32_t state = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mTargetID = target;
    mArrivalDistance = distance;
    mMembersTold = told;
    mProtectState = state;
    return true;
}

// --- TeamSuppressBehavior

void TeamSuppressBehavior::SetTargetLocation(const KQVector3& location) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mTargetLocation = location;
    // A new location drops a point given earlier, so a caller that wants both must call
    // SetSuppressPoint after this.
    mHasSuppressPoint = false;
}

// Once given, the point takes the place of the target location for every member; the location
// itself is kept.
void TeamSuppressBehavior::SetSuppressPoint(const KQVector3& point) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mSuppressPoint = point;
    mHasSuppressPoint = true;
}

// The id is only handed to the members as their threat; it changes neither the location nor the
// point.
void TeamSuppressBehavior::SetTarget(std::uint32_t soldierID) {
    KQASSERT_TEXT(mSuppressState == 0, "mState == kUnInitialized");
    mTargetID = soldierID;
}

void TeamSuppressBehavior::Reset() {
    mTargetLocation = KQVector3(1.0f, 0.0f, 0.0f);
    mSuppressPoint = KQVector3(0.0f, 0.0f, 0.0f);
    mHasSuppressPoint = false;
    mTargetID = kNoSoldier;
    mSuppressState = 0;
    mReserved = 0;
    mEndTime = 0.0f;
    mGrenadeUsed = false;
    Behavior::Reset();
}

// The first run tells the members, the following ones wait for the end time or hold fire, and one
// more run after that hands over to the team's cover.
void TeamSuppressBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    enum : std::int32_t { kUnInitialized = 0, kSuppressing = 1, kFinishing = 2 };
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    switch (mSuppressState) {
    case kUnInitialized: {
        const float now = Now();
        // Drawn once for the team, not for each member, so all stop together. With limits of 5 and
        // 10 seconds, a draw of 7 at time 100 gives 107 for everyone.
        const float duration = team->Random().FloatRange(AIParam(AIParams::aipTeamSuppressTimeMin),
                                                  AIParam(AIParams::aipTeamSuppressTimeMax));
        mEndTime = now + duration;
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            if (!IsAIAvailable(member) || fireteam::IsDead(member) || IsIncapacitated(member)) continue;
            SuppressBehavior* suppress = SuppressBehavior::Allocate();
            if (!suppress) continue;
            // With a point, all fire at the same spot. Without one, each gets his own direction:
            // for the location (10, 0, 0), a member at the origin gets (1, 0, 0) and one at (10,
            // -10, 0) gets (0, 1, 0).
            if (mHasSuppressPoint) {
                suppress->SetTargetLocation(mSuppressPoint);
            } else {
                // A member standing on the location fires the way he faces.
                KQVector3 direction = mTargetLocation - fireteam::LocationOf(member);
                // The limit is on the squared length, so it stands for a distance of 0.000001;
                // normalising anything shorter would divide by almost nothing.
                if (direction.LengthSquared() > 1e-12f) direction.Normalize();
                else direction = member->GetBody()->GetFacingDirection();
                suppress->SetDirection(direction);
            }
            if (mTargetID != kNoSoldier) suppress->SetThreatID(mTargetID);
            suppress->SetEndTime(mEndTime);
            member->GetAI().PushFront(suppress);
            Line(team->GetOwnerID(), "telling ", NameOf(member), " to suppress");
        }
        // The state moves on even if no member could be told; the team then simply waits out the
        // time.
        mSuppressState = kSuppressing;
        return;
    }
    case kSuppressing:
        // An end time of -1 or less switches the clock off and leaves hold fire as the only way
        // out. The comparison is strict: with an end time of 107 the team still suppresses at
        // exactly 107.
        if ((mEndTime > -1.0f && Now() > mEndTime) || team->IsHoldFire()) mSuppressState = kFinishing;
        return;
    case kFinishing:
        team->AppendTeamCover();
        completed = true;
        return;
    default:
        KQASSERT_TEXT(false, "0");
        completed = true;
        return;
    }
}

void TeamSuppressBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mTargetLocation);
    VokPutVector(out, mSuppressPoint);
    VokPut<std::uint8_t>(out, mHasSuppressPoint);
    VokPut<std::int32_t>(out, mSuppressState);
    VokPut<std::uint8_t>(out, mReserved);
    VokPut<float>(out, mEndTime);
    VokPut<std::uint32_t>(out, mTargetID);
}

// Reads in the order of WriteFields. The target is checked against the simulation only after the
// stream has proved good.
bool TeamSuppressBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const KQVector3 point = in.Vector();
    const bool hasPoint = in.Get<bool>();
    const std::int32_t state = in.Get<std::int32_t>();
    const std::uint8_t reserved = in.Get<std::uint8_t>();
    const float end = in.Get<float>();
    const std::uint32_t target = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    mTargetLocation = location;
    mSuppressPoint = point;
    mHasSuppressPoint = hasPoint;
    mSuppressState = state;
    mReserved = reserved;
    mEndTime = end;
    // A target that names no soldier here is none.
    mTargetID = target != kNoSoldier && sim_lookup::GetSimHuman(target) ? target : kNoSoldier;
    return true;
}
