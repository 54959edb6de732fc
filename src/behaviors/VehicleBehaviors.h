// The vehicles' behaviours: driving a route, engaging and destroying targets, state changes,
// plan restarts, landing and unloading. Their bodies come with the behaviours themselves;
// here each is its class, type, stream class id and pool.
#pragma once

#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/VehicleEngageThreatBehavior.h"
#include "behaviors/VehicleStepBehaviors.h"
