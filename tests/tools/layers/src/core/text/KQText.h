#include "core/streams/KQStream.h"
