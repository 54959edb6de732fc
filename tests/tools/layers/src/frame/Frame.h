#include "core/files/KQFile.h"
#include "state/IState.h"
#include "state/State.h"
