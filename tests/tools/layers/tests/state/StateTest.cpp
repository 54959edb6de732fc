#include "frame/Frame.h"
#include "state/State.h"
