/*
 * Brings the team to its place, posts the members there and keeps them posted. The team move sits
 * on this behaviour's own script and holds back everything else until it is done. After that each
 * step checks for idle members, and Post gives all available members a new area cover when it
 * finds one. When a set duration runs out, the members' scripts are cleared and the behaviour
 * completes.
 */
#include "behaviors/TeamCoverBehavior.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/TeamMoves.h"
#include "core/debug/KQAssertText.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"

using fireteam::IsAvailable;

namespace {

float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// Tells a duration of 0, which means no time limit, from a real one.
bool IsNearZero(float value) { return std::fabs(value) < 1e-6f; }

}  // namespace

void TeamCoverBehavior::Reset() {
    mCoverLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mThreatDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mCoverHalfAngle = AIParam(AIParams::aipStandardCoverHalfAngle);
    mDuration = 0.0f;
    mStartTime = 0.0f;
    mPosted = false;
    mHasCoverLocation = false;
    mIgnoreRear = false;
    Behavior::Reset();
}

// Takes the first match in the controller list, not the nearest. The offset d runs from the cover
// location to the gun, so a positive dot product means the gun points outwards: 2 units east and
// facing east gives 2 and passes, facing west gives -2 and does not.
VokSimController* TeamCoverBehavior::FindGun() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim) return nullptr;
    for (VokSimController* c = sim->GetFirstController(); c;) {
        if (c->IsSimGun() && !c->IsDead() && !c->IsDisabled() && !c->GetNodeFlag()) {
            KQVector3 d = c->GetWorldPosition() - mCoverLocation;
            // Height is left out of both the distance and the facing test.
            d.z = 0.0f;
            const KQVector3 facing = c->GetFacingDirection();
            if (d.Dot(d) < kGunReach * kGunReach && facing.Dot(d) > 0.0f) return c;
        }
        IVokSimController* next = c->GetNextController();
        c = next ? next->GetVokSimController() : nullptr;
    }
    return nullptr;
}

void TeamCoverBehavior::Post(FireTeamAI& team) {
    IHumanAI* leader = team.GetFormationLeader();
    const VokSimController* leaderBody = leader ? leader->GetBody() : nullptr;
    const auto* leaderHuman = dynamic_cast<const ISimHuman*>(leaderBody);
    VokSimController* gun = nullptr;
    // A gun is looked for only when the formation leader is AI-controlled and not already manning
    // one.
    if (leaderBody && leaderBody->IsAIControlled() && !(leaderHuman && leaderHuman->IsManningGun())) gun = FindGun();
    mPosted = true;
    KQVector3 watched = mThreatDirection;
    // For unit vectors a dot product above 0.5 means less than 60 degrees apart. The whole team
    // then watches along the gun's facing instead of the threat direction.
    if (gun && mThreatDirection.Dot(gun->GetFacingDirection()) > 0.5f) {
        DruvoAccess& link = DruvoAccess::Get();
        link.GetTextStream() << team.GetName().CStr() << ": hey!  there's a stationary gun here, maybe we should use it...";
        link.FlushText(GetOwnerID());
        team.SetEngagementAllowed(false);
        watched = gun->GetFacingDirection();
    } else {
        // Forgets a gun that faces elsewhere, so that the loop below assigns none.
        gun = nullptr;
    }
    // Example: location (5, 5, 0) and direction (0, 1, 0) give the spot (5, 25, 0).
    const KQVector3 spot = mCoverLocation + watched * kSpotDistance;
    // Every posting restarts the time: posted at 100 with a duration of 30 and again at 120, the
    // team holds until after 150.
    mStartTime = Now();
    bool gunGiven = false;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member)) continue;
        member->GetAI().Clear();
        CoverAreaBehavior* cover = CoverAreaBehavior::Allocate();
        if (!cover) continue;
        cover->SetArea(spot, KQVector3(1.0f, 0.0f, 0.0f), mCoverHalfAngle);
        cover->SetNoLookAround(mIgnoreRear);
        // Without a duration no end time is passed on, and the members cover until their scripts
        // are cleared.
        if (!IsNearZero(mDuration)) cover->SetEndTime(mStartTime + mDuration);
        cover->SetAdjustStance(false);
        // Reached only with a cover behaviour in hand, so the gun goes to the first member who
        // really gets one, and to him alone.
        if (gun && !gunGiven) {
            cover->SetGunID(static_cast<std::int32_t>(gun->GetGameObjectID()));
            gunGiven = true;
        }
        member->GetAI().PushFront(cover);
    }
}

void TeamCoverBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    auto* team = ai ? ai->AsFireTeamAI() : nullptr;
    if (!team) return;
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        return;
    }
    const KQVector3 at = team->GetLocation();
    // Compared as squares, 36 for 6 units. The test runs again after the move has ended, so a team
    // that stopped too far away is sent once more.
    if (mHasCoverLocation && at.DistanceSquared(mCoverLocation) > kMoveFirstDistance * kMoveFirstDistance) {
        DruvoAccess& link = DruvoAccess::Get();
        link.GetTextStream() << "sending team to their point for cover";
        link.FlushText(GetOwnerID());
        if (TeamLocationBehavior* move = TeamLocationBehavior::Allocate()) {
            move->SetLocation(mCoverLocation);
            PushFront(move);
        }
        return;
    }
    // From here on the place is where the team actually stands; FindGun and Post measure from it,
    // so it must be set before them.
    mCoverLocation = at;
    // One idle member is enough to post everybody again, which clears the scripts of the available
    // members who were still covering.
    if (team->AreMemberScriptsEmpty() || team->HasIdleMemberBesides(nullptr)) mPosted = false;
    if (!mPosted) Post(*team);
    if (!IsNearZero(mDuration) && Now() - mStartTime > mDuration) {
        completed = true;
        // Clears all members, including any who were not available at the posting.
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            KQASSERT_TEXT(member, "humanAI");
            if (member) member->GetAI().Clear();
        }
    }
}

void TeamCoverBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mCoverLocation);
    VokPut<std::uint8_t>(out, mHasCoverLocation ? 1 : 0);
    VokPutVector(out, mThreatDirection);
    VokPut<float>(out, mCoverHalfAngle);
    VokPut<float>(out, mDuration);
    VokPut<float>(out, mStartTime);
    VokPut<std::uint8_t>(out, mPosted ? 1 : 0);
    VokPut<std::uint8_t>(out, mIgnoreRear ? 1 : 0);
}

bool TeamCoverBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const bool has = in.Get<std::uint8_t>() != 0;
    const KQVector3 direction = in.Vector();
    const float half = in.Get<float>();
    const float duration = in.Get<float>();
    const float start = in.Get<float>();
    const bool posted = in.Get<std::uint8_t>() != 0;
    const bool rear = in.Get<std::uint8_t>() != 0;
    // Checked before any field is assigned, so a failed read changes nothing.
    if (!in.Ok()) return false;
    mCoverLocation = location;
    mHasCoverLocation = has;
    mThreatDirection = direction;
    mCoverHalfAngle = half;
    mDuration = duration;
    mStartTime = start;
    mPosted = posted;
    mIgnoreRear = rear;
    return true;
}
