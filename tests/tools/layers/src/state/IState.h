#include "frame/Frame.h"
#include "main/IMain.h"
#include "state/State.h"
