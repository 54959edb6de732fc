// The actor debug display: a soldier's motions, motion state and hands as debug text, for the
// soldier a name picks (the local player's without one), for the soldier the player aims at,
// or for the last one aimed at; three console commands switch its modes.
#include <string>

#include "core/console/KQConsole.h"
#include "human/motion/HumanMotion.h"
#include "simulation/controller/VokSimController.h"

namespace {

struct ActorDebugDisplay {
    bool byName = false;
    bool aimed = false;
    bool aimedKept = false;
    bool filterOn = false;
    std::string filter;
    std::uint32_t keptID = kNoAimedSoldier;
    static constexpr std::uint32_t kNoAimedSoldier = 0xFFFFFFFFu;
};

ActorDebugDisplay& Display() {
    static ActorDebugDisplay display;
    return display;
}

// "actordebug [name ...]": toggles the display by name; with a name it is on for that name.
void ActorDebugCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    ActorDebugDisplay& d = Display();
    d.aimed = d.aimedKept = false;
    d.byName = !d.byName;
    d.filterOn = argc > 1;
    d.filter.clear();
    for (std::int32_t i = 1; i < argc; ++i) {
        if (i > 1) d.filter += ' ';
        d.filter += argv[i];
    }
    if (d.filterOn) d.byName = true;
}

// "actordebugaimed": toggles the display of the soldier aimed at.
void ActorDebugAimedCommand(KQConsoleVariable*, std::int32_t, char**) {
    ActorDebugDisplay& d = Display();
    d.byName = d.aimedKept = false;
    d.aimed = !d.aimed;
}

// "actordebugkeep": toggles the display of the soldier aimed at, kept while none is.
void ActorDebugKeepCommand(KQConsoleVariable*, std::int32_t, char**) {
    ActorDebugDisplay& d = Display();
    d.byName = d.aimed = false;
    d.aimedKept = !d.aimedKept;
    d.keptID = ActorDebugDisplay::kNoAimedSoldier;
}

KQConsoleFunction gActorDebugFunction("actordebug", ActorDebugCommand, 0, false);
KQConsoleFunction gActorDebugAimedFunction("actordebugaimed", ActorDebugAimedCommand, 0, false);
KQConsoleFunction gActorDebugKeepFunction("actordebugkeep", ActorDebugKeepCommand, 0, false);

}  // namespace

bool HumanMotion::IsActorDebugShown() const {
    const ActorDebugDisplay& d = Display();
    if (!mSoldier || !mOwner) return false;
    if (d.byName) return d.filterOn ? d.filter == mSoldier->GetActorName().CStr() : mOwner->IsMotionLocalPlayer();
    if (!d.aimed && !d.aimedKept) return false;
    const std::uint32_t aimed = mOwner->GetMotionAimedAtSoldierID();
    if (d.aimedKept && aimed != ActorDebugDisplay::kNoAimedSoldier) Display().keptID = aimed;
    const std::uint32_t shown = d.aimedKept ? d.keptID : aimed;
    return shown != ActorDebugDisplay::kNoAimedSoldier && shown == mSoldier->GetGameObjectID();
}

void HumanMotion::UpdateActorDebugDisplay() {
    if (IsActorDebugShown()) ShowActorDebugText();
}

void HumanMotion::ResetActorDebugDisplay() { Display() = ActorDebugDisplay(); }
