// The console commands of the simulation constants: each toggles one debugging flag and
// prints nothing. Without the record (no simulation manager) they do nothing.
#include "core/console/KQConsole.h"
#include "sim/constants/SimConstants.h"

namespace {

void CoverPointsCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (SimConstants* constants = SimConstants::Get())
        constants->SetShowingCoverPoints(!constants->IsShowingCoverPoints());
}

void LevelMapsCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (SimConstants* constants = SimConstants::Get())
        constants->SetShowingLevelMaps(!constants->IsShowingLevelMaps());
}

KQConsoleFunction gCoverPointsFunction("CoverPoints", CoverPointsCommand, 0, false);
KQConsoleFunction gLevelMapsFunction("LevelMaps", LevelMapsCommand, 0, false);

}  // namespace
