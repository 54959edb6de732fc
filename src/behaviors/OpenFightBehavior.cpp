/*
 * Runs a fire team's opening fight as a state machine that advances only while the team has
 * contacts. The members are first sent running for cover, then given an arc to watch, and once no
 * available member is still running the team moves by bounds at random intervals. Orders are given
 * by clearing a member's script and pushing behaviours on it, so an empty script is read back as a
 * finished order. The state and the next bound time are streamed.
 */
#include "behaviors/OpenFightBehavior.h"

#include "behaviors/TeamFightQueries.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"

using namespace team_fight;

namespace {

// Compared with squared distances, so the limit is 2: a contact 3 away gives 9 and counts as far,
// one 1.5 away gives 2.25 and does not.
constexpr float kBoundMoveDistanceSquared = 4.0f;

// The members in index order, each reported when missing; the available ones are handed on.
template <typename Each>
void ForAvailable(FireTeamAI& team, Each each) {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (IsAvailable(member)) each(member);
    }
}

}  // namespace

// The bound time needs no reset, since TakeCover sets it on the way into kBounding.
void OpenFightBehavior::Reset() {
    mFightState = kStart;
    Behavior::Reset();
}

void OpenFightBehavior::Tell(IHumanAI* member, const char* text) const {
    Line(GetOwnerID(), "telling ", NameOf(member), text);
}

// Completed stays false on every path, so the fight never ends itself; without contacts the state
// is kept and resumes when there are some again.
void OpenFightBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team || !HasContacts(*team)) return;
    switch (mFightState) {
    case kStart: StartFight(*team); break;
    case kTakeCoverUnseen:
    case kTakeCoverSpotted: TakeCover(*team); break;
    case kBounding: Bound(*team); break;
    default: KQASSERT_TEXT(false, "false"); break;
    }
}

void OpenFightBehavior::StartFight(FireTeamAI& team) {
    const bool spotted = ContactStatus(team) > 1;
    if (spotted) {
        Line(GetOwnerID(), team.GetName().CStr(), ": they're on us, get under some cover");
        mFightState = kTakeCoverSpotted;
    } else {
        Line(GetOwnerID(), team.GetName().CStr(), ": they haven't spotted us yet, let's get under cover and then open up");
        mFightState = kTakeCoverUnseen;
    }
    const float search = AIParam(AIParams::aipLongCoverSearch);
    ForAvailable(team, [&](IHumanAI* member) {
        // Cleared before the contact lookup: a member left without an order has an empty script,
        // which TakeCover picks up.
        member->GetAI().Clear();
        KQVector3 enemy;
        const bool found = NearestContactOf(team, member, enemy, false);
        KQASSERT_TEXT(found, "enemy");
        if (!found) return;
        PushRunForCover(member, enemy, search);
        Tell(member, " to run for cover");
    });
    // An unspotted team leaves here with its suppression lockout untouched.
    if (!spotted) return;
    if (!team.IsSuppressionLockedOut()) {
        if (team.Random().FloatRange(0.0f, 1.0f) < 0.8f) {
            if (const FireTeamEnemy* biggest = BiggestContact(team)) {
                IHumanAI* nearest = team.GetClosestMember(biggest->mLocation);
                if (nearest && nearest->IsLineOfFireClear(biggest->mLocation)) {
                    PushSuppress(nearest, biggest->mLocation, Now() + team.Random().FloatRange(3.0f, 7.0f));
                    Tell(nearest, " to suppress");
                }
            }
        }
    } else {
        Line(GetOwnerID(), team.GetName().CStr(), ": suppression was locked out, but not after this...");
    }
    // The lockout costs one spotted start its suppression and is then lifted.
    team.SetSuppressionLockedOut(false);
}

// An empty script counts as in cover, and so does any order but the run; with nobody available the
// answer is true.
bool OpenFightBehavior::AreMembersInCover(FireTeamAI& team) const {
    bool inCover = true;
    ForAvailable(team, [&](IHumanAI* member) {
        const AI& script = member->GetAI();
        if (script.IsScriptEmpty()) return;
        const HumanAI* human = HumanAI::Of(member);
        const bool running = human ? human->IsCurrentBehaviorRunningForCover()
                                   : script.IsTopBehavior(kRunForCoverBehaviorType);
        if (running) inCover = false;
    });
    return inCover;
}

void OpenFightBehavior::TakeCover(FireTeamAI& team) {
    ForAvailable(team, [&](IHumanAI* member) {
        if (!member->GetAI().IsScriptEmpty()) return;
        KQVector3 enemy;
        if (!NearestContactOf(team, member, enemy, true)) return;
        PushCoverArea(member, enemy);
        Tell(member, " to cover area");
    });
    if (AreMembersInCover(team)) {
        mFightState = kBounding;
        mNextBoundTime = Now() + team.Random().FloatRange(2.0f, 5.0f);
        return;
    }
    // Both cover states run the same steps, so this only records the sighting.
    if (mFightState == kTakeCoverUnseen && ContactStatus(team) > 1) mFightState = kTakeCoverSpotted;
}

void OpenFightBehavior::Bound(FireTeamAI& team) {
    const float now = Now();
    if (now < mNextBoundTime) return;
    mNextBoundTime = now + team.Random().FloatRange(1.0f, 2.0f);
    const bool allOut = team.GetMovementROE() == kMovementROEAdvanceAtAllCosts;
    // Carried from one member to the next within a round. With four idle members far from their
    // contacts, 0 moves, 1 covers, 2 moves and 3 covers; a last mover gets no partner.
    bool coverNext = false;
    KQVector3 covered;
    ForAvailable(team, [&](IHumanAI* member) {
        if (!IsIdleOrCovering(member)) return;
        AI& script = member->GetAI();
        if (coverNext) {
            coverNext = false;
            Line(GetOwnerID(), "having ", NameOf(member), " cover for him with suppression fire");
            script.Clear();
            PushCoverArea(member, covered);
            if (member->IsLineOfFireClear(covered)) PushSuppress(member, covered, now + team.Random().FloatRange(2.0f, 4.0f));
            return;
        }
        KQVector3 enemy;
        if (!NearestContactOf(team, member, enemy, true)) return;
        // A pinned member is not sent forward but still claims the next one's fire, unless the
        // team advances at all costs.
        const bool pinned = member->GetSuppressionLevel() == 3 && !allOut;
        coverNext = pinned || fireteam::DistanceSquared(LocationOf(member), enemy) > kBoundMoveDistanceSquared;
        const Behavior* head = script.TopBehavior();
        // The type check must come before the cast. A watch counts as outdated once the contact is
        // over 2 in plan from the point watched.
        const bool farCover = head && head->Type() == kCoverAreaBehaviorType &&
                              cover_behaviors::DistanceSquaredXY(
                                  static_cast<const CoverAreaBehavior*>(head)->GetCoverLocation(), enemy) >
                                  kBoundMoveDistanceSquared;
        // A member close to his contact whose watch still fits is left alone, so it isn't
        // restarted every round.
        if (coverNext || !head || farCover) {
            script.Clear();
            PushCoverArea(member, enemy);
            Tell(member, " to cover");
        }
        if (coverNext && !pinned) {
            PushProbe(member, enemy);
            Line(GetOwnerID(), "and also sending ", NameOf(member), " forward");
        }
        // The partner fires at this member's contact, not at his own nearest one.
        covered = enemy;
    });
}

void OpenFightBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mFightState);
    VokPut<float>(out, mNextBoundTime);
}

// Reads in the order written, and assigns only after both reads succeed, so a failed read leaves
// the behaviour unchanged.
bool OpenFightBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const float next = in.Get<float>();
    if (!in.Ok()) return false;
    mFightState = state;
    mNextBoundTime = next;
    return true;
}
