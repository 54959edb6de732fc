// SimClassCreators: the creators the simulation manager registers with the class registry,
// one row a class in the registry's order. A row without a creator belongs to a class not
// built yet: it is skipped, and the class's own change fills it (one line).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/classes/IKQClassUtils.h"

struct SimClassCreatorRow {
    std::uint16_t mClassID;
    const char* mClassName;
    KQClassCreator mCreator;  // null: the class is not built yet
    bool mWire;               // a message record that travels between consoles
};

// The rows, in the order they are registered.
const SimClassCreatorRow* GetSimClassCreatorRows(std::size_t& count);
// Registers every row that has a creator.
void RegisterSimClassCreators(IKQClassUtils& classes);
