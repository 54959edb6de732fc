#include "core/files/KQFile.h"
#include "platform/kernel/KernelDebug.h"
