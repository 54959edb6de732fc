// The fire teams' behaviours: moving, engaging, patrolling, covering, holding, defending,
// following, escorting and the plan steps (animations, voices, restarts). Their bodies come
// with the behaviours themselves; here each is its class, type, stream class id and pool.
#pragma once

#include "behaviors/OrderBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/ScatterBehavior.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamInvestigationBehavior.h"
#include "behaviors/TeamMoves.h"

VOK_PLAIN_BEHAVIOR(TeamEngagementBehavior, kTeamEngagementBehaviorType, 90, 2);
VOK_PLAIN_BEHAVIOR(TeamWingmanBehavior, kTeamWingmanBehaviorType, 106, 1);
VOK_PLAIN_BEHAVIOR(TeamHoldBehavior, kTeamHoldBehaviorType, 107, 1);
VOK_PLAIN_BEHAVIOR(DefendZoneBehavior, kDefendZoneBehaviorType, 131, 1);
VOK_PLAIN_BEHAVIOR(DefendVehicleBehavior, kDefendVehicleBehaviorType, 132, 1);
VOK_PLAIN_BEHAVIOR(OpenFightBehavior, kOpenFightBehaviorType, 125, 2);
