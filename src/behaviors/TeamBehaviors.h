// The fire teams' behaviours: moving, engaging, patrolling, covering, holding, defending,
// following, escorting and the plan steps (animations, voices, restarts). Their bodies come
// with the behaviours themselves; here each is its class, type, stream class id and pool.
#pragma once

#include "behaviors/DefendVehicleBehavior.h"
#include "behaviors/DefendZoneBehavior.h"
#include "behaviors/OpenFightBehavior.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/ScatterBehavior.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamEngagementBehavior.h"
#include "behaviors/TeamEscortHumanBehavior.h"
#include "behaviors/TeamHoldBehavior.h"
#include "behaviors/TeamInvestigationBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamWingmanBehavior.h"
#include "behaviors/ZoneBehaviors.h"
