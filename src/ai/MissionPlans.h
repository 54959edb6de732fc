// MissionPlans: a mission plan of the setup data turned into the behaviour script of a fire
// team or a vehicle AI: the script is emptied and each step becomes one pooled behaviour at
// its back (IBehaviorMaker), so the AI then works through the steps in order. Plans are given
// at force creation, at enemy respawn, by the mission scripts' plan responses and by a plan's
// own Restart step. A step whose points (zone corners, cover points, an orientation's place,
// route points) lie outside the world is skipped with a line naming the plan and the step.
// Nothing is kept between calls.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class AI;
class FireTeamAI;
class SetupFileData;

// The plan of that editor id for the fire team: its platoon's script must be empty (asserted),
// its own and its members' scripts are emptied, then the steps are appended. A plan id that no
// plan has ("planentry") leaves the emptied script empty.
void AssignFireTeamPlan(FireTeamAI& team, const SetupFileData& data, std::int32_t planID);
// The same for a vehicle's AI (only its own script); a route step records the vehicle AI's route.
void AssignVehiclePlan(AI& vehicle, const SetupFileData& data, std::int32_t planID);
// The plan again from the current mission's setup data (a plan's Restart step): the script,
// the running step with it, is replaced. Without a mission the script is emptied ("planentry").
void RestartFireTeamPlan(FireTeamAI& team, std::int32_t planID);
void RestartVehiclePlan(AI& vehicle, std::int32_t planID);
// A destroy step's target: -1 the local player's avatar (into gameID); else the first entry,
// actors, vehicles, effects and reference points in that order, whose script id is the
// target: an actor's or vehicle's controller by name (gameID), an effect's or reference
// point's position (location). False when it cannot be resolved.
bool ResolveDestroyTarget(std::int32_t targetID, const SetupFileData& data, std::int32_t& gameID, KQVector3& location);
