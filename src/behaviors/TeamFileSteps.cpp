/*
 * Two plan steps for a fire team, each run over and over by the plan until it reports completed.
 * The motion step passes through three states on the leader's body: wait while he still plays an
 * earlier motion, order the whole team once, then wait again and release everybody. The voice step
 * reads only the game clock: its first run stores a start time and later runs compare against it.
 * Both keep their progress in fields that are streamed, so a step that is read back carries on
 * from the state it was written in.
 */
#include "behaviors/TeamFileSteps.h"

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "assets/anim/MotionNames.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/PlanStepBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"

namespace {

// Null for a null member and for one whose body is not a SimHuman, so callers need a single test.
SimHuman* BodyOf(const IHumanAI* member) { return member ? dynamic_cast<SimHuman*>(member->GetBody()) : nullptr; }

}  // namespace

// --- TeamAnimationBehavior

void TeamAnimationBehavior::Reset() {
    mMotionName = KQString(kDefaultMotion);
    mStarted = false;
    Behavior::Reset();
}

void TeamAnimationBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = cover_behaviors::FireTeamOf(ai);
    if (!team) return;
    IHumanAI* leader = team->GetFormationLeader();
    if (!leader) {
        completed = true;
        return;
    }
    const SimHuman* leaderBody = BodyOf(leader);
    // A leader without a SimHuman body counts as not busy; the step then starts at once and ends
    // on the following run.
    const bool busy = leaderBody && leaderBody->IsPlayingRequestedMotion();
    if (busy) return;
    const char* prefix = team->GetName().CStr();
    // Reached with the leader idle, so the started flag alone tells the two idle cases apart:
    // before the order, or after the motion has ended.
    if (mStarted) {
        cover_behaviors::Line(GetOwnerID(), prefix, ": done playing motion ", mMotionName.CStr());
        completed = true;
        // The holds pushed below last practically for ever, so this clearing is what gives the
        // members back to later orders.
        team->ClearMemberScripts();
        return;
    }
    cover_behaviors::Line(GetOwnerID(), prefix, ": playing motion ", mMotionName.CStr());
    const std::int32_t motion = GetMotionNameID(mMotionName.CStr());
    for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
        IHumanAI* member = team->GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!fireteam::IsAvailable(member)) continue;
        // An id outside the table names no motion: the member is held all the same.
        if (SimHuman* body = BodyOf(member); body && motion >= 0 && motion < kNumMotions)
            body->RequestMotionWithoutFlag(static_cast<std::uint32_t>(motion));
        member->SetFocusPaused(false);
        // Clearing comes before the push; the other way round it would throw away the hold as
        // well.
        member->GetAI().Clear();
        if (DelayBehavior* hold = DelayBehavior::Allocate()) {
            hold->SetDelay(kHoldDelay);
            member->GetAI().PushFront(hold);
        }
    }
    mStarted = true;
}

void TeamAnimationBehavior::WriteFields(std::ostream& out) const {
    KQString::WriteBinary(out, mMotionName);
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
}

bool TeamAnimationBehavior::ReadFields(VokStreamReader& in) {
    const KQString name = in.Text();
    const bool started = in.Get<std::uint8_t>() != 0;
    // All values go into locals first, so a stream that ends early leaves the behaviour as it was.
    if (!in.Ok()) return false;
    mMotionName = name;
    mStarted = started;
    return true;
}

// --- TeamVoiceBehavior

void TeamVoiceBehavior::Reset() {
    mDuration = kDuration;
    mStartTime = -1.0f;
    mVoiceFile = KQString();
    Behavior::Reset();
}

void TeamVoiceBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    (void)ai;
    addElement = nullptr;
    completed = false;
    const float now = cover_behaviors::Now();
    // Any negative start time means not started; a start at clock time 0 counts as started.
    if (mStartTime < 0.0f) {
        mStartTime = now;
        // The team's voice files have no player yet: the step says so once, as it starts,
        // and waits out its time as if the voice played.
        KQChannelLine(0, "TeamVoiceBehavior: voice ", mVoiceFile.CStr(), " not played");
        return;
    }
    // The comparison is strict: with a start at 40 s and a duration of 20 s the step still waits
    // at 60.0 s and is done at 60.1 s.
    completed = now - mStartTime > mDuration;
}

void TeamVoiceBehavior::WriteFields(std::ostream& out) const {
    VokPut<float>(out, mDuration);
    VokPut<float>(out, mStartTime);
    KQString::WriteBinary(out, mVoiceFile);
}

bool TeamVoiceBehavior::ReadFields(VokStreamReader& in) {
    const float duration = in.Get<float>();
    const float start = in.Get<float>();
    const KQString file = in.Text();
    if (!in.Ok()) return false;
    mDuration = duration;
    mStartTime = start;
    mVoiceFile = file;
    return true;
}
