#include "state/IState.h"
