#include "sim/constants/SimConstants.h"

SimConstants* SimConstants::sInstance = nullptr;

SimConstants* SimConstants::Create() {
    if (!sInstance) sInstance = new SimConstants();
    return sInstance;
}

void SimConstants::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}
