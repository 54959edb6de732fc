// The AI manager's console commands: "toggleAI" switches the AI's decisions off and on and says
// so; "aiinfo" and "airoe" toggle the debug labels over the soldiers; "report" lists the AI
// hierarchy with the fire teams' and soldiers' behaviours, "aimem" the behaviours in use; the
// player's squad is steered by "runforcover", "behealed", "peekleft", "peekright",
// "findcover", "splitteam" and "mergeteam".
#include <cstdlib>

#include "ai/AIParams.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"
#include "world/cover/CoverPoint.h"

namespace {

constexpr float kDefaultCoverRadius = 5.0f;
// Sent as the healer's ID by behealed, where no soldier does the healing.
constexpr unsigned int kNoHealer = 0xFFFFFFFFu;

// The soldier of this console's current player, or null.
VokSimController* PlayerSoldier() {
    // Either manager can be absent, so both are tested before the local player's index is turned
    // into a soldier. The callers must cope with null.
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    return sim && state ? sim->GetPlayerHuman(state->GetFirstActivePlayerNdx()) : nullptr;
}

// Each member among the first active-count indices of the player's fire team other than the
// player himself; nothing without a player or a team.
template <typename Visit>
void ForPlayersTeammates(Visit visit) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    const VokSimController* soldier = PlayerSoldier();
    // The asserts below only report a missing AI or team. The plain tests decide whether the walk
    // goes on.
    if (!mgr || !soldier) return;
    const IHumanAI* player = mgr->GetHumanAI(soldier);
    KQASSERT_TEXT(player, "playerAI");
    // His AI's own team on this console, else the one his soldier reports.
    const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
    FireTeamAI* team = player ? player->GetFireTeam() : nullptr;
    // Reached only when the AI gave no team. The lookup needs the soldier's team, platoon and fire
    // team IDs together, since a fire team ID means something only within its platoon.
    if (!team && human) team = mgr->GetFireTeamAI(soldier->GetTeam(), human->GetPlatoonID(), human->GetFireTeamID());
    KQASSERT_TEXT(team, "pFireTeam");
    if (!team) return;
    const std::uint32_t count = team->GetNumActiveMembers();
    // Two limits apply: with an active count of 6 and 4 members, indices 0 to 3 are visited. The
    // active count is read once but the member count again on each pass, so a visit that shrinks
    // the team ends the loop early instead of indexing past the end.
    for (std::uint32_t m = 0; m < count && m < team->GetNumMembers(); ++m) {
        IHumanAI* member = team->GetHumanAI(m);
        KQASSERT_TEXT(member, "humanAI");
        // If the player has no AI, player is null and this comparison leaves nobody out. The team
        // then came from his soldier's IDs.
        if (member && member != player) visit(*member, *soldier);
    }
}

void RunForCoverCommand(KQConsoleVariable*, std::int32_t, char**) {
    const float radius = AIParam(AIParams::aipPlayerPlatoonLeash);
    // Fetched once for all teammates. The lambda may capture it and the radius by reference
    // because ForPlayersTeammates runs each visit before it returns.
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    ForPlayersTeammates([&](IHumanAI& member, const VokSimController& soldier) {
        // The threat is the player's eye point in the world.
        if (Behavior* run = maker ? maker->MakeRunForCover(soldier.GetViewPosition(), radius) : nullptr)
            member.GetAI().PushFront(run);
    });
}

void PeekLeftCommand(KQConsoleVariable*, std::int32_t, char**) {
    // The argument picks the side: true is left, and peekright passes false.
    ForPlayersTeammates([](IHumanAI& member, const VokSimController&) { member.Peek(true); });
}

void PeekRightCommand(KQConsoleVariable*, std::int32_t, char**) {
    ForPlayersTeammates([](IHumanAI& member, const VokSimController&) { member.Peek(false); });
}

// Walks the player's platoon slot by slot instead of using ForPlayersTeammates, so other fire
// teams are covered and the player is not left out. It changes no soldier directly but sends one
// healed message for each incapacitated one.
void BeHealedCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    const PlatoonAI* platoon = mgr ? mgr->GetPlayerPlatoonAI() : nullptr;
    if (!platoon) return;
    for (std::int32_t slot = PlatoonAI::kFTAlpha; slot < PlatoonAI::kFTNumHandled; ++slot) {
        const FireTeamAI* team = platoon->FindFireTeamAI(slot);
        // The team test sits in the loop condition, so a slot without a fire team is passed over
        // and the next slot is still tried.
        for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m) {
            const IHumanAI* member = team->GetHumanAI(m);
            const VokSimController* body = member ? member->GetBody() : nullptr;
            const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
            if (!human || !human->IsIncapacitated()) continue;
            const unsigned int id = body->GetGameObjectID();
            // The lambda fills the message in: first the healed soldier's ID, then the healer's.
            // Payloads are read by position, so this order must match what the message's handlers
            // expect.
            KQSendMessage(kMsgID_HumanHealed, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
                msg->AddPayload(id);
                msg->AddPayload(kNoHealer);
            });
        }
    }
}

void FindCoverCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // argc counts the command name too. "findcover 10 20 0" gives 4 and uses the default radius of
    // 5, while "findcover 10 20 0 8" gives 5 and searches within 8.
    if (argc < 4) {
        KQChannelLine(0, "format:  findcover x y z [radius]");
        return;
    }
    // strtof yields 0 for text that is not a number, so "findcover a 2 3" takes (0, 2, 3) as the
    // threat.
    const KQVector3 threat(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr));
    const float radius = argc > 4 ? std::strtof(argv[4], nullptr) : kDefaultCoverRadius;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const VokSimController* soldier = PlayerSoldier();
    KQASSERT_TEXT(soldier, "avatar");
    IHumanAI* ai = mgr && soldier ? mgr->GetHumanAI(soldier) : nullptr;
    KQASSERT_TEXT(ai, "humanAI");
    // ai can be set only when both mgr and soldier were, so this one test also covers their use
    // below.
    if (!ai) return;
    CoverPoint* found = nullptr;
    // found is the search's result. It starts null, and still being null afterwards means no cover
    // was found.
    mgr->FindCover(soldier->GetWorldPosition(), threat, radius, soldier->GetTeam(), false, found);
    const char* name = ai->GetAI().GetName().CStr();
    if (found) KQChannelLine(0, name, " found cover at ", found->GetLocation());
    else KQChannelLine(0, name, " found no cover within ", radius);
}

void SplitTeamCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    PlatoonAI* platoon = mgr ? mgr->GetPlayerPlatoonAI() : nullptr;
    const FireTeamAI* alpha = platoon ? platoon->GetFireTeamAI(PlatoonAI::kFTAlpha) : nullptr;
    const IHumanAI* player = alpha ? alpha->GetPlayerAI() : nullptr;
    // The player must be in the alpha team for a split. A player found here also proves that
    // platoon is not null, as he was reached through it.
    if (!player) return;
    const std::int32_t id = static_cast<std::int32_t>(player->GetControllerID());
    platoon->SplitFromBaseTeam(&id, PlatoonAI::kMaxNumSoldiersToSplit, PlatoonAI::kFTBravo);
}

void MergeTeamCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    PlatoonAI* platoon = mgr ? mgr->GetPlayerPlatoonAI() : nullptr;
    if (!platoon) return;
    // Stands for no commander, since the console gives this order and not a soldier. Regroup takes
    // the ID by pointer, hence the named constant.
    const std::int32_t none = -1;
    platoon->Regroup(&none, PlatoonAI::kFTBravo, PlatoonAI::kFTAlpha, false);
    // Charlie is merged only if it exists, whereas bravo is merged without asking. OnOrder
    // regroups in the same sequence, but with a real commander and a last argument of true.
    if (platoon->FindFireTeamAI(PlatoonAI::kFTCharlie)) platoon->Regroup(&none, PlatoonAI::kFTCharlie, PlatoonAI::kFTAlpha, false);
}

void ToggleAICommand(KQConsoleVariable*, std::int32_t, char**) {
    VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return;
    mgr->ToggleAI();
    // Read after the toggle, so the line reports the new state.
    KQChannelLine(0, mgr->IsAIEnabled() ? "AI is now ON!  heads up!" : "AI is now OFF!  smoke'em if ya got'em.");
}

void AIInfoCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->ToggleAIInfoDisplay();
}

void AIROECommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->ToggleROEDisplay();
}

void ReportCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (const VokAIMgr* mgr = VokAIMgr::Get()) mgr->Report();
}

void AIMemCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (const VokAIMgr* mgr = VokAIMgr::Get()) mgr->PrintBehaviorsInUse();
}

// These objects register the commands while the program's static objects are built. That is why
// each handler fetches the managers when it runs and copes with their absence.
KQConsoleFunction gToggleAIFunction("toggleAI", ToggleAICommand, 0, false);
KQConsoleFunction gAIInfoFunction("aiinfo", AIInfoCommand, 0, false);
KQConsoleFunction gAIROEFunction("airoe", AIROECommand, 0, false);
KQConsoleFunction gReportFunction("report", ReportCommand, 0, false);
KQConsoleFunction gAIMemFunction("aimem", AIMemCommand, 0, false);
KQConsoleFunction gRunForCoverFunction("runforcover", RunForCoverCommand, 0, false);
KQConsoleFunction gBeHealedFunction("behealed", BeHealedCommand, 0, false);
KQConsoleFunction gPeekLeftFunction("peekleft", PeekLeftCommand, 0, false);
KQConsoleFunction gPeekRightFunction("peekright", PeekRightCommand, 0, false);
KQConsoleFunction gFindCoverFunction("findcover", FindCoverCommand, 0, false);
KQConsoleFunction gSplitTeamFunction("splitteam", SplitTeamCommand, 0, false);
KQConsoleFunction gMergeTeamFunction("mergeteam", MergeTeamCommand, 0, false);

}  // namespace

// Goes down from company to platoon to fire team, printing a name as heading for the first two
// levels. Each team's own behaviours come before those of its members.
void VokAIMgr::Report() const {
    for (const CompanyAI* company : mCompanies) {
        if (!company) continue;
        KQChannelLine(0, company->GetName().CStr(), ": ");
        for (std::uint32_t p = 0; p < company->GetNumPlatoonAIs(); ++p) {
            const PlatoonAI* platoon = company->GetPlatoonAI(p);
            KQChannelLine(0, platoon->GetName().CStr(), ": ");
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
                const FireTeamAI* team = platoon->GetFireTeamAI(t);
                team->DumpBehaviors();
                for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) team->GetHumanAI(m)->GetAI().DumpBehaviors();
            }
        }
    }
}

void VokAIMgr::PrintBehaviorsInUse() const {
    // The count belongs to the Behavior class and not to this manager, so it is not split by
    // soldier or team.
    KQChannelLine(0, "Behaviors in use = ", static_cast<std::int16_t>(Behavior::mInUse));
}
