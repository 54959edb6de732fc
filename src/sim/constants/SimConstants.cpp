/*
 * Fills the service slot on demand; Destroy empties it and deletes what Set returns.
 */
#include "sim/constants/SimConstants.h"

SimConstants* SimConstants::Create() {
    return Fill<SimConstants>([] { return new SimConstants(); });
}

void SimConstants::Destroy() {
    delete Set(nullptr);
}
