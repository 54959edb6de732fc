/*
 * Hands each living member his own destroy behaviour for the same target, then watches the heads
 * of their scripts until none is left there. The members do the firing; this step keeps no link to
 * the behaviours it pushed.
 */
#include "behaviors/DestroyTargetBehavior.h"

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/FiringBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"

void DestroyTargetBehavior::Reset() {
    mTargetID = -1;
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mMembersTold = false;
    Behavior::Reset();
}

void DestroyTargetBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = cover_behaviors::FireTeamOf(ai);
    if (!team) return;
    if (!mMembersTold) {
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            KQASSERT_TEXT(member, "humanAI");
            if (!member || fireteam::IsDead(member)) continue;
            HumanDestroyTargetBehavior* destroy = HumanDestroyTargetBehavior::Allocate();
            // A member for whom no behaviour could be allocated is passed over and not tried again
            // once another has been told.
            if (!destroy) continue;
            destroy->SetTargetID(mTargetID);
            destroy->SetTargetLocation(mTargetLocation);
            member->GetAI().PushFront(destroy);
            // Set inside the loop, so a run that told nobody leaves the flag down and the next run
            // tries again.
            mMembersTold = true;
        }
        return;
    }
    for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
        IHumanAI* member = team->GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        // A single member still at it keeps the step open.
        if (member && member->GetAI().IsTopBehavior(kHumanDestroyTargetBehaviorType)) return;
    }
    completed = true;
}

void DestroyTargetBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTargetID));
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint8_t>(out, mMembersTold ? 1 : 0);
}

bool DestroyTargetBehavior::ReadFields(VokStreamReader& in) {
    const auto target = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const KQVector3 location = in.Vector();
    const bool told = in.Get<std::uint8_t>() != 0;
    // Checked before any member is assigned, so a failed read changes nothing.
    if (!in.Ok()) return false;
    mTargetID = target;
    mTargetLocation = location;
    mMembersTold = told;
    return true;
}
