/*
 * Ends a regroup in stages: the step first runs any script of its own, then asks the team's
 * platoon to merge one fire-team slot into another. Each call does the work of one state and
 * returns, so control comes back to the caller between stages. The state is streamed with the
 * data, so a step that is read back goes on from the stage it had reached.
 */
#include "behaviors/TeamRegroupBehavior.h"

#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// These numbers go to the stream as they stand and Reset writes a plain 0, so kStart has to stay
// 0.
enum RegroupState : std::int32_t { kStart = 0, kRunOwnScript = 1, kMerge = 2 };

}  // namespace

void TeamRegroupBehavior::Reset() {
    mRegroupState = 0;
    mDestination = KQVector3(0.0f, 0.0f, 0.0f);
    mMergeEE = 0;
    mMergeTo = 0;
    Behavior::Reset();
}

void TeamRegroupBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    switch (mRegroupState) {
    case kStart:
        mRegroupState = kRunOwnScript;
        return;
    case kRunOwnScript:
        // Emptiness is tested before running, so the call that uses up the script does not merge:
        // the next one moves to kMerge and the one after that merges.
        if (IsScriptEmpty()) mRegroupState = kMerge;
        else KQScript::Execute(ai);
        return;
    case kMerge: {
        const FireTeamAI* team = ai ? ai->AsFireTeamAI() : nullptr;
        const VokAIMgr* mgr = VokAIMgr::Get();
        PlatoonAI* platoon =
            team && mgr ? mgr->GetPlatoonAI(team->GetCompanyIndex(), team->GetPlatoonIndex()) : nullptr;
        KQASSERT_TEXT(platoon, "platoon");
        if (platoon) platoon->MergeFireTeams(mMergeTo, mMergeEE);
        // Completes even when no platoon was found, or the step would be run again in this state.
        completed = true;
        return;
    }
    default:
        KQASSERT_TEXT(false, "0");
        completed = true;
        return;
    }
}

void TeamRegroupBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mRegroupState);
    VokPutVector(out, mDestination);
    VokPut<std::int32_t>(out, mMergeEE);
    VokPut<std::int32_t>(out, mMergeTo);
}

bool TeamRegroupBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 destination = in.Vector();
    const std::int32_t mergeEE = in.Get<std::int32_t>();
    const std::int32_t mergeTo = in.Get<std::int32_t>();
    // Members change only after every read succeeded, so a short stream leaves the step as it was.
    if (!in.Ok()) return false;
    mRegroupState = state;
    mDestination = destination;
    mMergeEE = mergeEE;
    mMergeTo = mergeTo;
    return true;
}
