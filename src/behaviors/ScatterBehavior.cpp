/*
 * Hands every available AI-driven member who is not escorted or riding a fresh script on the first
 * step, then just watches the clock. Each script holds the run in front and the area cover behind
 * it. The members' scripts are not touched when the team's behaviour completes, so they carry on
 * after mEndTime.
 */
#include "behaviors/ScatterBehavior.h"

#include "ai/AIParams.h"
#include "ai/FireTeamMembers.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/RunFromExplosionBehavior.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"

using namespace cover_behaviors;

void ScatterBehavior::Reset() {
    mExplosiveLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mCoverFromLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mEndTime = 0.0f;
    mStarted = false;
    mRunFromExplosion = false;
    Behavior::Reset();
}

void ScatterBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    if (!mStarted) {
        // Set before the scripts are handed out and also saved, so a behaviour restored after its
        // start does not clear the members again.
        mStarted = true;
        Line(team->GetOwnerID(), team->GetName().CStr(), ": scattering");
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            KQASSERT_TEXT(member, "humanAI");
            const HumanAI* human = HumanAI::Of(member);
            if (!fireteam::IsAvailable(member) || !fireteam::IsAIDriven(member) || (human && human->IsEscortedOrRiding()))
                continue;
            AI& script = member->GetAI();
            script.Clear();
            // Pushed before the run on purpose: the run then goes in front of it, and the cover is
            // left when the run is over. If no run can be allocated, he covers at once.
            if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
                // The stance is the run's own: the cover keeps whatever stance it is left in.
                cover->SetArea(mCoverFromLocation, KQVector3(1.0f, 0.0f, 0.0f),
                               AIParam(AIParams::aipStandardCoverHalfAngle));
                cover->SetAdjustStance(false);
                script.PushFront(cover);
            }
            if (mRunFromExplosion) {
                if (RunFromExplosionBehavior* run = RunFromExplosionBehavior::Allocate()) {
                    run->SetExplosionLocation(mExplosiveLocation);
                    run->SetBlastRadius(kBlastRadius);
                    run->SetMinCoverDistance(kMinCoverDistance);
                    script.PushFront(run);
                }
            } else if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
                run->SetThreatLocation(mExplosiveLocation);
                script.PushFront(run);
            }
        }
    }
    // Tested on the first step too: with an end time already past, the members get their scripts
    // and the team completes in the same step.
    if (Now() > mEndTime) {
        Line(team->GetOwnerID(), team->GetName().CStr(), ": done scattering");
        completed = true;
    }
}

void ScatterBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mExplosiveLocation);
    VokPutVector(out, mCoverFromLocation);
    VokPut<float>(out, mEndTime);
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
}

bool ScatterBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 explosive = in.Vector();
    const KQVector3 coverFrom = in.Vector();
    const float end = in.Get<float>();
    const bool started = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    // SetScatter leaves the started flag alone, so it is restored separately.
    SetScatter(explosive, coverFrom, end);
    mStarted = started;
    return true;
}
