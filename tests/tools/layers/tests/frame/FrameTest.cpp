#include "frame/Frame.h"
#include "tests/core/debug/DebugHelp.h"
#include "support/Helpers.h"
#include "state/IState.h"
