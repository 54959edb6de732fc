#include "core/debug/KQDebug.h"
