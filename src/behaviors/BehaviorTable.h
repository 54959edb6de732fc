// BehaviorTable: the 58 pooled behaviour classes as the AI manager takes them (name, type,
// stream class id, initial blocks, pool initialiser, stream creator), in the order their pools
// are built. The game manager installs it after it has made the AI manager.
#pragma once

#include "ai/BehaviorClasses.h"

class BehaviorTable {
public:
    static void Install();
    static const BehaviorClass* GetRows();
};
