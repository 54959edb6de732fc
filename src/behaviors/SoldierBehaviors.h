// The soldiers' behaviours: moving, fighting, taking cover, riding, healing, demolitions and
// the other single-soldier actions. Their bodies come with the behaviours themselves; here
// each is its class, type, stream class id and pool.
#pragma once

#include "behaviors/ActionBehaviors.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/RunFromExplosionBehavior.h"

