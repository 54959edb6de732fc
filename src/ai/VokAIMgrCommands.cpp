// The AI manager's console commands: "toggleAI" switches the AI's decisions off and on and says
// so; "aiinfo" and "airoe" toggle the debug labels over the soldiers; "report" lists the AI
// hierarchy with the fire teams' and soldiers' behaviours, "aimem" the behaviours in use.
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"

namespace {

void ToggleAICommand(KQConsoleVariable*, std::int32_t, char**) {
    VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return;
    mgr->ToggleAI();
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

KQConsoleFunction gToggleAIFunction("toggleAI", ToggleAICommand, 0, false);
KQConsoleFunction gAIInfoFunction("aiinfo", AIInfoCommand, 0, false);
KQConsoleFunction gAIROEFunction("airoe", AIROECommand, 0, false);
KQConsoleFunction gReportFunction("report", ReportCommand, 0, false);
KQConsoleFunction gAIMemFunction("aimem", AIMemCommand, 0, false);

}  // namespace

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
    KQChannelLine(0, "Behaviors in use = ", static_cast<std::int16_t>(Behavior::mInUse));
}
