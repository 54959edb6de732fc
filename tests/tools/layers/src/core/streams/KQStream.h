#include "core/text/KQText.h"
